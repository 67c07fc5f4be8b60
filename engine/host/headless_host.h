#pragma once
// HeadlessHost: runs the frame loop with no window and no audio device, for tests and the
// game's --headless mode. It simulates a display of `fps` frames per game second: each frame
// runs the fixed 60-a-second steps that its 1/fps seconds call for, so the game plays the
// same at every rate; only the number of frames differs.

#include <functional>

namespace gallop {

class Engine;

struct HeadlessOptions {
  int fps = 60;          // simulated display rate, frames per second of game time
  long frames = -1;      // stop after this many displayed frames (-1: no limit)
  double seconds = -1.0; // stop after this many seconds of unscaled time (-1: no limit)
};

class HeadlessHost {
public:
  // Runs frames until a limit is reached or the engine asks to quit; returns frames run.
  // `afterFrame` (optional) runs after every frame, e.g. for an autopilot or a probe.
  long run(Engine& engine, const HeadlessOptions& options,
           const std::function<void(Engine&)>& afterFrame = {});
};

} // namespace gallop
