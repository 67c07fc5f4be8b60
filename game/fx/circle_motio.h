#pragma once
// CircleMotio: shapes the particle emitter of its own object, once before the first frame,
// so that its particles circle while they drift forward: a random forward speed between 10
// and `Zvalue`, and sideways and vertical velocities of 10 × sin and 10 × cos of one turn
// over the particle's life, as curves of `resolution` keys.

#include "engine/core/component.h"

namespace gallop::game {

class CircleMotio : public ComponentOf<CircleMotio> {
public:
  // The circle's constant, taken as written so the curves match to the last bit.
  static constexpr float Pi = 3.1415927f;

  // --- settings (set by the scene builder) ----------------------------------------------
  int frequency = 2;        // kept for the scene data; nothing reads it
  float resolution = 20.0f; // keys of each circle curve; 1 or less makes a single key at 0
  float amplitude = 1.0f;   // kept for the scene data; nothing reads it
  float Zvalue = 0.0f;      // upper end of the random forward speed (the lower end is 10)

  // Sets up the emitter's velocity over lifetime; does nothing without an emitter.
  void CreateCircle();

  // Makes room for the curves' keys ahead of the first frame.
  void prepare() override;
  // Shapes the emitter before the first frame.
  void start() override { CreateCircle(); }
};

} // namespace gallop::game
