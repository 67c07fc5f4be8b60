#pragma once
// EventSystem: routes pointers to the UI, once per frame, from its update. Add one to
// each scene with UI, on the scene's first object, so it runs before the components that
// act on clicks in the same frame. When several are active (a scene's and the persistent
// scene's) the first one to run is the router and the others stand by.
//
// Routing, for each pointer separately (the mouse and every finger; the secondary mouse
// button is ignored):
//   press    the topmost element under the pointer is hit: canvases with a higher
//            sortOrder first, then later in hierarchy order. Elements are Images and
//            Texts with raycastTarget, Buttons, Toggles, InputFields, Sliders and drag
//            receivers, on live, active objects. From the hit object up to its canvas, the
//            first Button/Toggle/InputField/Slider takes the click and the first
//            DragReceiver takes drags. A non-interactable element still blocks.
//   held     the pressed element shows its pressed look while the pointer is over it.
//   release  a click when the topmost element under the pointer is still the pressed one.
//   drag     after the pointer moves dragThreshold pixels: onBeginDrag (with the press
//            point), onDrag on every move, onEndDrag at release. A drag that does not go
//            to the pressed element itself cancels its click (a carousel of buttons).
// A press that hits no InputField ends the editing of the focused one. While an advert
// overlay is on screen, no pointer reaches the UI.

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

#include <functional>
#include <vector>

namespace gallop {

class Canvas;
class SceneObject;
class World;

// Receives drags that start on its object (or on an object below it).
class DragReceiver {
public:
  virtual ~DragReceiver() = default;
  // Pointer positions in window pixels.
  virtual void onBeginDrag(Vec2 /*pressPixels*/) {}
  virtual void onDrag(Vec2 /*pixels*/) {}
  virtual void onEndDrag(Vec2 /*pixels*/) {}
};

// DragEvents: a drag receiver made of callbacks, for scene builders; it can also move a
// RectTransform with the pointer (the content of a scroll area).
class RectTransform;
class DragEvents : public ComponentOf<DragEvents>, public DragReceiver {
public:
  std::vector<std::function<void(Vec2)>> onBeginDragged; // press point, window pixels
  std::vector<std::function<void(Vec2)>> onDragged;      // pointer, window pixels
  std::vector<std::function<void(Vec2)>> onEndDragged;   // release point, window pixels
  Handle<RectTransform> moveTarget; // none: moves nothing; else follows the pointer
  bool moveX = true;                // move the target across
  bool moveY = false;               // move the target up and down

  void onBeginDrag(Vec2 pixels) override;
  void onDrag(Vec2 pixels) override;
  void onEndDrag(Vec2 pixels) override;

private:
  Vec2 last_{0.0f};
};

class EventSystem : public ComponentOf<EventSystem> {
public:
  float dragThreshold = 10.0f; // pixels a pointer moves before a drag begins

  // The router of this frame (the active EventSystem that ran first), or nullptr.
  static EventSystem* current();

  // What a pointer at a pixel hits. `object` is the topmost element (nullptr for none);
  // `click` its Button/Toggle/InputField/Slider, `drag` its drag receiver (or Slider).
  struct Hit {
    SceneObject* object = nullptr;
    Component* click = nullptr;
    Component* drag = nullptr;
  };
  Hit raycast(Vec2 pixels);
  // True when a pointer at this pixel would land on some UI element.
  bool isOverUi(Vec2 pixels) { return raycast(pixels).object != nullptr; }

  // Routes this frame's pointers (update calls it; tests may call it directly).
  void process();
  void update() override;

private:
  struct Tracked {
    long id = 0;
    Handle<Component> click;
    Handle<Component> drag;
    Vec2 pressAt{0.0f};
    Vec2 last{0.0f};
    bool dragging = false;
    bool slider = false; // pressed on an interactable slider: it follows the pointer
  };
  Tracked* find(long id);
  void press(const Vec2& at, long id);
  void move(Tracked& t, Vec2 at);
  void release(Tracked& t, Vec2 at, bool clickAllowed);
  void cancelAll();

  std::vector<Tracked> tracked_;
  std::vector<Canvas*> canvases_;
  std::vector<Handle<Component>> clicks_;
};

} // namespace gallop
