#include "game/autopilot/scripted_taps.h"

#include "engine/core/log.h"
#include "engine/runtime/engine.h"
#include "engine/ui/input_field.h"

#include <algorithm>

namespace gallop::game {

void ScriptedTaps::awake() {
  std::stable_sort(steps.begin(), steps.end(),
                   [](const Step& a, const Step& b) { return a.at < b.at; });
}

void ScriptedTaps::update() {
  Engine& e = engine();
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
    ++next_;
    if (taps_.press(s.text)) {
      ++tapped;
      return;
    }
    ++missed;
    Log::warning("taps: no visible control named or labelled (" + s.text + ")");
  }
}

} // namespace gallop::game
