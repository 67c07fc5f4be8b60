#pragma once
// Time: the game's clock. The game runs in fixed steps of StepSeconds whatever the display
// rate; each step advances the clock once.

namespace gallop {

struct Time {
  // Steps of the game per second, and the length of one.
  static constexpr int StepRate = 60;
  static constexpr float StepSeconds = 1.0f / static_cast<float>(StepRate);
  // A step is never longer than this (seconds).
  static constexpr float MaxFrame = 1.0f / 3.0f;

  float timeScale = 1.0f;         // multiplier for scaled time; 0 pauses, default 1
  float deltaTime = 0.0f;         // scaled seconds of this step (unscaled × timeScale)
  float unscaledDeltaTime = 0.0f; // unscaled seconds of this step, clamped to MaxFrame
  double time = 0.0;              // scaled seconds since start
  double unscaledTime = 0.0;      // unscaled seconds since start
  long frameCount = 0;            // steps begun since start
  float interpolation = 1.0f;     // where the drawn picture lies between the last two steps:
                                  // 0 the one before the latest, 1 the latest (default)

  // Begins a step of `realSeconds`; clamps it and applies the time scale.
  void advance(float realSeconds) {
    if (realSeconds < 0.0f) realSeconds = 0.0f;
    unscaledDeltaTime = realSeconds > MaxFrame ? MaxFrame : realSeconds;
    deltaTime = unscaledDeltaTime * timeScale;
    time += deltaTime;
    unscaledTime += unscaledDeltaTime;
    ++frameCount;
  }
};

} // namespace gallop
