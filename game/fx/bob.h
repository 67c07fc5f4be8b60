#pragma once
// Bob: floats its scene object up and down about where it was placed, and pulses the glow
// of the object's ModelRenderer, both on game time (they stand still while paused). Each
// object starts at its own phase, taken from where it stands, so that a row of them does
// not move in step.

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace gallop::game {

class Bob : public ComponentOf<Bob> {
public:
  float height = 0.12f;    // metres above and below the rest height
  float speed = 2.2f;      // radians per second of the bob
  float glowBase = 1.1f;   // glow gain at rest
  float glowPulse = 0.15f; // glow gain swing
  float glowSpeed = 6.0f;  // radians per second of the pulse

  void start() override;
  void update() override;

private:
  Vec3 rest_{0.0f}; // local position when it started
  float phase_ = 0.0f;
};

} // namespace gallop::game
