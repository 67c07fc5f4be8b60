#pragma once
// Canvas: the root of a screen of UI. Its subtree is laid out in reference units of a
// 1280×720 screen and scaled to the real screen.
//
// Scale rule: scale = min(screenWidth / 1280, screenHeight / 720) pixels per reference
// unit. On landscape phones (16:9 up to 21:9) that is screenHeight / 720, so the full
// reference height always fits and wider screens get more horizontal room: anchors at
// the sides spread apart while sizes stay the same. On screens narrower than 16:9
// (tablets, 4:3) the width rules instead, so the 1280 reference width never falls off.
//
// Put a Canvas on a root object. A canvas further down still covers the whole screen and
// is drawn as a canvas of its own, not as part of the one above it.

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_draw_list.h"

#include <vector>

namespace gallop {

class World;

class Canvas : public ComponentOf<Canvas> {
public:
  static constexpr float ReferenceWidth = 1280.0f; // reference units across
  static constexpr float ReferenceHeight = 720.0f; // reference units down

  int sortOrder = 0; // canvases with a higher order draw on top and get pointers first

  Canvas();
  Canvas(const Canvas& other);
  ~Canvas() override;

  // Pixels per reference unit for the engine's current screen.
  float scale() const;
  // Pixels per reference unit for a screen of width × height pixels (0 for an empty one).
  static float scaleFor(int width, int height);
  // The screen in reference units (1280×720 on 16:9, 1600×720 on 20:9).
  Vec2 referenceSize() const;
  // The whole screen in pixels: the rectangle the canvas's children are laid out in.
  UiRect screenRect() const;

  // Fills `out` (cleared first) with the active canvases of the engine's active and
  // persistent scenes, back to front: by sortOrder, then the active scene before the
  // persistent one, then hierarchy order. Does not allocate once `out` has grown.
  static void collect(World& e, std::vector<Canvas*>& out);

  // Calls f(object, pixelRect, scale) for every live, active object below the canvas (not
  // the canvas object itself), parents before children, children in order, so later
  // calls lie on top. An object without a RectTransform fills its parent's rectangle.
  // Subtrees that carry a Canvas of their own are skipped.
  template <class F> void forEachNode(F&& f) const {
    float s = scale();
    UiRect r = screenRect();
    for (auto& ch : object().children())
      visit(*ch, r, s, f);
  }

private:
  template <class F> static void visit(SceneObject& o, const UiRect& parent, float s, F& f) {
    if (!o.activeSelf() || !o.alive() || o.get<Canvas>()) return;
    const RectTransform* rt = o.get<RectTransform>();
    UiRect r = rt ? rt->rectIn(parent, s) : parent;
    f(o, r, s);
    for (auto& ch : o.children())
      visit(*ch, r, s, f);
  }
};

} // namespace gallop
