#pragma once
// FixedStep: turns the real time between displayed frames into whole game steps of
// Time::StepSeconds. Time short of a step carries over to the next frame; as a fraction of
// a step it says how far the picture lies between the last two steps. A frame runs at most
// maxSteps: after a stall the rest of the time is dropped, so the game slows down instead
// of spiralling into ever longer catch-ups. It knows nothing of wall clocks or vsync: the
// host measures the time and paces the frames.

namespace gallop {

class FixedStep {
public:
  int maxSteps = 4; // steps one displayed frame may run at most (4: real time down to
                    // 15 fps); 0 or less: no limit, as for simulated frames

  // Adds `realSeconds` (negative counts as 0) and returns the steps now due, at most maxSteps.
  int advance(double realSeconds);
  // The time carried toward the next step, as a fraction of a step (0 to just below 1).
  float fraction() const;
  // Forgets the carried time.
  void reset() { carried_ = 0.0; }

private:
  double carried_ = 0.0; // seconds toward the next step
};

} // namespace gallop
