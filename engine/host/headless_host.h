#pragma once
// HeadlessHost: runs the frame loop at a fixed step with no window and no audio device.
// Tests and the game's --headless mode use it.

#include <functional>

namespace gallop {

class Engine;

struct HeadlessOptions {
  int fps = 60;          // fixed steps per second of game time
  long frames = -1;      // stop after this many frames (-1: no limit)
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
