/*
 * Supplies on-screen arrows and answers whether the player is steering left or right. The
 * constructors enter each instance in LiveList and the destructor takes it out, so active() and
 * touchArrows() can go through the live ones without searching scenes. A steering query works out
 * the keys and pad first, then steeringHeld() lets the state of the touch arrows confirm, block or
 * pass on that answer. Pointers are read afresh on each query; no held state is stored.
 */
#include "engine/ui/touch_controls.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/live_list.h"
#include "engine/ui/rect_transform.h"

namespace gallop {

TouchControls::TouchControls() { LiveList<TouchControls>::add(this); }
// Written by hand because a defaulted copy would never enter LiveList, leaving the new instance
// invisible to steering.
TouchControls::TouchControls(const TouchControls& other)
    : ComponentOf<TouchControls>(other), leftArrow(other.leftArrow), rightArrow(other.rightArrow),
      arrowSize(other.arrowSize), margin(other.margin) {
  LiveList<TouchControls>::add(this);
}
TouchControls::~TouchControls() { LiveList<TouchControls>::remove(this); }

void TouchControls::awake() {
  if (leftArrow && rightArrow) return;
  SceneObject& self = object();
  bool underCanvas = false;
  // The walk starts at this object itself, so a Canvas beside this component counts as well as one
  // further up.
  for (const SceneObject* o = &self; o && !underCanvas; o = o->parent())
    underCanvas = o->get<Canvas>() != nullptr;
  if (!underCanvas) self.add<Canvas>().sortOrder = 10;
  // Bottom-left corner, side by side; y runs down, so the offset up is negative.
  auto make = [&](const char* name, const char* sprite, float x) -> SceneObject& {
    SceneObject& arrow = self.addChild(name);
    arrow.add<RectTransform>().set(Vec2(0.0f, 1.0f), Vec2(0.0f, 1.0f), Vec2(0.0f, 1.0f),
                                   Vec2(x, -margin), Vec2(arrowSize));
    Image& img = arrow.add<Image>();
    img.sprite = sprite;
    img.color = Vec4(1.0f, 1.0f, 1.0f, 0.8f);
    return arrow;
  };
  if (!leftArrow) leftArrow.reset(&make("ArrowLeft", "arrow_left", margin));
  // Offset by the left arrow and two margins: with margin 40 and size 150 the left arrow spans 40
  // to 190 and this one starts at 230.
  if (!rightArrow) rightArrow.reset(&make("ArrowRight", "arrow_right", 2.0f * margin + arrowSize));
}

bool TouchControls::held(const Handle<SceneObject>& arrow) const {
  if (!isActiveAndEnabled()) return false;
  const SceneObject* a = arrow.get();
  if (!a || !a->activeInHierarchy()) return false;
  const auto& pointers = Input::active().pointers;
  if (pointers.empty()) return false;
  UiRect r = uiFrameOf(*a).rect;
  // One matching pointer is enough, wherever the others are; secondary pointers don't count.
  for (const Pointer& p : pointers)
    if (p.held && !p.secondary && uiContains(r, p.position)) return true;
  return false;
}

bool TouchControls::leftHeld() const { return held(leftArrow); }
bool TouchControls::rightHeld() const { return held(rightArrow); }

TouchControls* TouchControls::active() {
  World& e = world();
  Scene* activeScene = &e.scenes.active();
  Scene* persistent = &e.scenes.persistent();
  for (TouchControls* tc : LiveList<TouchControls>::all()) {
    if (!tc->isActiveAndEnabled()) continue;
    Scene* s = &tc->object().scene();
    // Instances in any other loaded scene are passed over, even when active.
    if (s == activeScene || s == persistent) return tc;
  }
  return nullptr;
}

namespace {

// What the touch controls in play say about one arrow: none exist, they exist but none is
// shown, or one is shown and its arrow is (or is not) held by a pointer.
enum class Arrows { Absent, Hidden, Shown, Held };

Arrows touchArrows(bool left) {
  World& e = world();
  Scene* activeScene = &e.scenes.active();
  Scene* persistent = &e.scenes.persistent();
  Arrows seen = Arrows::Absent;
  for (TouchControls* tc : LiveList<TouchControls>::all()) {
    Scene* s = &tc->object().scene();
    if (s != activeScene && s != persistent) continue;
    if (!tc->isActiveAndEnabled()) {
      // Hidden replaces only Absent, so a hidden instance can't undo a Shown found earlier, while
      // a later shown one still overwrites Hidden. The result doesn't depend on the list's order.
      if (seen == Arrows::Absent) seen = Arrows::Hidden;
      continue;
    }
    if (left ? tc->leftHeld() : tc->rightHeld()) return Arrows::Held;
    seen = Arrows::Shown;
  }
  return seen;
}

bool steeringHeld(bool left, bool keyOrPad) {
  switch (touchArrows(left)) {
  case Arrows::Held: return true;
  case Arrows::Hidden: return false; // the keys stand for the arrows: hidden, they do nothing
  // Absent and Shown end up here: visible arrows that nobody holds leave the keys and pad working.
  default: return keyOrPad;
  }
}

} // namespace

bool steeringLeftHeld() {
  const Input& in = Input::active();
  // The comparison includes the threshold, so a stick at exactly -0.5 steers left; the right side
  // mirrors this at 0.5.
  return steeringHeld(true, in.isHeld(Key::Left) || in.isHeld(Key::A) ||
                                in.padIsHeld(PadButton::DpadLeft) ||
                                in.padLeftX <= -StickSteerThreshold);
}

bool steeringRightHeld() {
  const Input& in = Input::active();
  return steeringHeld(false, in.isHeld(Key::Right) || in.isHeld(Key::D) ||
                                 in.padIsHeld(PadButton::DpadRight) ||
                                 in.padLeftX >= StickSteerThreshold);
}

} // namespace gallop
