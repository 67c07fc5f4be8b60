/*
 * Plays a time-ordered list of steps with one finger. Each update advances a swipe first, then
 * lifts a held finger, and only then takes due steps; lifting before the swipe check would cut a
 * drag short. Several typing steps can run in one frame, but a successful press ends the update.
 */
#include "game/autopilot/scripted_taps.h"

#include "engine/core/log.h"
#include "engine/runtime/engine.h"
#include "engine/ui/input_field.h"

#include <algorithm>

namespace gallop::game {

void ScriptedTaps::awake() {
  // Stable, so steps with equal times keep their given order, such as a tap on a field followed by
  // its text.
  std::stable_sort(steps.begin(), steps.end(),
                   [](const Step& a, const Step& b) { return a.at < b.at; });
}

namespace {

constexpr int SwipeFrames = 30;     // frames the finger moves (half a second)
constexpr float SwipeShare = 0.33f; // of the screen's width, leftward

} // namespace

bool ScriptedTaps::swiping() {
  if (swipeFrame_ < 0) return false;
  Engine& e = engine();
  if (++swipeFrame_ <= SwipeFrames) {
    const float t = static_cast<float>(swipeFrame_) / SwipeFrames;
    // On a 1200-pixel-wide screen, step 15 has t = 0.5 and puts the finger 198 pixels left of its
    // start.
    taps_.moveTo(swipeFrom_ - Vec2(SwipeShare * static_cast<float>(e.screenWidth) * t, 0.0f));
    return true;
  }
  swipeFrame_ = -1;
  taps_.release();
  return true;
}

void ScriptedTaps::update() {
  Engine& e = engine();
  if (swiping()) return;
  if (taps_.release()) return; // the lift is this frame's tap event; the next tap waits
  while (next_ < steps.size() && steps[next_].at <= e.time.unscaledTime + 1e-9) {
    const Step& s = steps[next_];
    if (s.typing) {
      if (!InputField::focusedField())
        Log::warning("taps: text typed with no field focused (" + s.text + ")");
      e.input.text += s.text;
      ++typed;
      ++next_;
      continue;
    }
    if (taps_.holding()) return;
    // Advanced before the press, so a name that matches nothing is counted as missed and not
    // retried.
    ++next_;
    if (s.swipe && taps_.pressObject(s.text)) {
      swipeFrame_ = 0;
      swipeFrom_ = taps_.position();
      ++tapped;
      return;
    }
    if (!s.swipe && taps_.press(s.text)) {
      ++tapped;
      return;
    }
    ++missed;
    Log::warning("taps: no visible control named or labelled (" + s.text + ")");
  }
}

} // namespace gallop::game
