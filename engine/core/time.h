#pragma once
// Time: the frame clock that the host advances once per frame.

namespace gallop {

struct Time {
  // A stall never produces a step longer than this (seconds).
  static constexpr float MaxFrame = 1.0f / 3.0f;

  float timeScale = 1.0f;         // multiplier for scaled time; 0 pauses, default 1
  float deltaTime = 0.0f;         // scaled seconds of this frame (unscaled × timeScale)
  float unscaledDeltaTime = 0.0f; // real seconds of this frame, clamped to MaxFrame
  double time = 0.0;              // scaled seconds since start
  double unscaledTime = 0.0;      // real seconds since start
  long frameCount = 0;            // frames begun since start

  // Begins a frame of `realSeconds`; clamps it and applies the time scale.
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
