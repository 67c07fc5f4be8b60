#include "engine/runtime/fixed_step.h"

#include "engine/core/time.h"

namespace gallop {

namespace {

constexpr double Step = 1.0 / Time::StepRate;
// Display periods such as 1/144 s do not add up exactly in binary: a step is due once the
// carried time is within this much of it, so 144 frames of 1/144 s make exactly 60 steps.
constexpr double Slack = 1e-9;

} // namespace

int FixedStep::advance(double realSeconds) {
  if (realSeconds > 0.0) carried_ += realSeconds;
  int steps = 0;
  while (carried_ + Slack >= Step) {
    carried_ -= Step;
    if (++steps == maxSteps) {
      if (carried_ + Slack >= Step) carried_ = 0.0; // a stall: the rest is dropped
      break;
    }
  }
  if (carried_ < 0.0) carried_ = 0.0;
  return steps;
}

float FixedStep::fraction() const { return static_cast<float>(carried_ / Step); }

} // namespace gallop
