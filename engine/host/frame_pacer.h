#pragma once
// FramePacer: the windowed loop's clock. It measures the real time between frames, and
// where the driver gives no vsync (and always on the offscreen driver, whose swaps never
// wait) it sleeps out the rest of each refresh interval, so a frame never runs faster than
// the screen shows and no window spins. Every pacing decision of the windowed host lives here.

#include <chrono>

namespace gallop {

class FramePacer {
public:
  using Clock = std::chrono::steady_clock;

  // Chooses the pacing for a window that asked for vsync (`vsyncWanted`) once its context
  // exists, and starts the clock.
  void begin(bool vsyncWanted);
  // Starts a frame: returns the real seconds since the previous frame began.
  float beginFrame();
  // When the current frame began.
  Clock::time_point frameStart() const { return frameStart_; }
  // Ends a frame: a minimised window idles, a paced one sleeps out its refresh interval.
  void endFrame(bool minimised);
  // Forgets the time since the last frame began (a one-off wait that is not game time).
  void restartClock() { last_ = Clock::now(); }
  // The refresh interval slept out per frame, ms (0 when unpaced).
  double paceMs() const { return paceMs_; }

private:
  Clock::time_point last_ = Clock::now();
  Clock::time_point frameStart_ = last_;
  double paceMs_ = 0.0;
};

} // namespace gallop
