/*
 * Resolves a name to a point on screen and plays one finger there through the engine's pointer
 * input. Both kinds of press look the name up, put the finger down at the match's centre and note
 * the frame; moveTo then drags it, and release lifts it at its last position in a later frame.
 * That state lasts between calls, and a new press is refused until the finger is up.
 */
#include "game/autopilot/pointer_taps.h"

#include "engine/adservice/ad_overlay.h"
#include "engine/runtime/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

#include <vector>

namespace gallop::game {

namespace {

// Folds only ASCII A to Z; other bytes, such as those of accented UTF-8 letters, must match
// exactly.
bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool isControl(const SceneObject& o) {
  return o.get<Button>() || o.get<Toggle>() || o.get<InputField>();
}

// True when a visible label on the control or below it reads `name`.
bool labelled(const SceneObject& o, std::string_view name) {
  // Checked at each level of the descent, so an inactive parent hides the labels below it.
  if (!o.activeSelf()) return false;
  if (const Text* t = o.get<Text>(); t && t->enabled() && sameIgnoringCase(t->text, name))
    return true;
  // Stops at nested controls, so a label counts for its nearest control and not for one that
  // encloses it.
  for (const auto& child : o.children())
    if (!isControl(*child) && labelled(*child, name)) return true;
  return false;
}

} // namespace

bool PointerTaps::find(std::string_view name, Vec2& centre) {
  // An advert on screen takes every tap; its close button answers to AdvertCloseName.
  if (sameIgnoringCase(name, AdvertCloseName)) {
    const auto* ad = dynamic_cast<const AdOverlay*>(activeScreenOverlay(engine()));
    // Covers both no overlay and an overlay of another kind; the canvases are not searched for
    // this name.
    if (!ad) return false;
    const UiRect r = ad->closeButton();
    centre = {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
    return true;
  }
  std::vector<Canvas*> canvases;
  Canvas::collect(engine(), canvases);
  bool found = false;
  // Canvases come back to front and nodes parents first, so the last match lies on top.
  for (Canvas* canvas : canvases)
    canvas->forEachNode([&](SceneObject& o, const UiRect& r, float) {
      if (!isControl(o)) return;
      if (o.name() != name && !labelled(o, name)) return;
      centre = {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
      found = true;
    });
  return found;
}

// Unlike find, matches the object name only, with no label search and no advert case.
bool PointerTaps::findObject(std::string_view name, Vec2& centre) {
  std::vector<Canvas*> canvases;
  Canvas::collect(engine(), canvases);
  bool found = false;
  for (Canvas* canvas : canvases)
    canvas->forEachNode([&](SceneObject& o, const UiRect& r, float) {
      if (o.name() != name) return;
      centre = {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
      found = true;
    });
  return found;
}

bool PointerTaps::pressObject(std::string_view name) {
  if (down_) return false;
  Vec2 centre;
  if (!findObject(name, centre)) return false;
  engine().input.pointerDown(FingerId, centre, true);
  down_ = true;
  downFrame_ = engine().time.frameCount;
  at_ = centre;
  return true;
}

void PointerTaps::moveTo(Vec2 pixels) {
  if (!down_) return;
  engine().input.pointerMove(FingerId, pixels);
  at_ = pixels;
}

bool PointerTaps::press(std::string_view name) {
  if (down_) return false;
  Vec2 centre;
  if (!find(name, centre)) return false;
  engine().input.pointerDown(FingerId, centre, true);
  down_ = true;
  downFrame_ = engine().time.frameCount;
  at_ = centre;
  return true;
}

bool PointerTaps::release() {
  // A finger put down in frame 10 stays down until frame 11 at the earliest, so press and lift
  // never share a frame.
  if (!down_ || engine().time.frameCount <= downFrame_) return false;
  engine().input.pointerUp(FingerId, at_);
  down_ = false;
  return true;
}

} // namespace gallop::game
