#pragma once
// ParticleSystem: CPU-simulated particles, drawn as billboards by the renderer.
//
// Each frame (scaled time; a paused game freezes the particles): particles age and die at
// their lifetime, fall under gravity and move by their velocity plus the velocity over
// lifetime; then new particles are emitted at `emissionRate`, carrying fractions of a
// particle over to the next frame, up to `maxParticles` alive at once.

#include "engine/core/component.h"
#include "engine/core/math.h"

#include <vector>

namespace gallop {

// A curve of (time, value) keys, sampled with linear interpolation and clamped at the ends.
struct Curve {
  std::vector<Vec2> keys; // (time 0..1, value), in time order
  // The value at time t; 0 for a curve without keys.
  float sample(float t) const;
};

// One axis of velocity over lifetime: a constant, a random constant between two values, or
// a curve.
struct MinMaxCurve {
  enum class Mode { Constant, RandomBetweenConstants, Curve };
  Mode mode = Mode::Constant;
  float constantMin = 0.0f; // lower end for RandomBetweenConstants
  float constantMax = 0.0f; // the value for Constant; upper end for RandomBetweenConstants
  Curve curve;              // sampled over the particle's normalised age, for Curve
  float multiplier = 1.0f;  // scales the curve's values

  // The value for a particle of normalised age t (0..1) and random draw r (0..1).
  float evaluate(float t, float r) const;
};

struct Particle {
  Vec3 position{0.0f}; // world
  Vec3 velocity{0.0f}; // world, metres per second
  float age = 0.0f;    // seconds
  float lifetime = 1.0f;
  float size = 0.2f; // metres
  Vec4 color{1.0f};
  float randomAxis[3] = {0, 0, 0}; // per-particle random draws for the random modes
};

class ParticleSystem : public ComponentOf<ParticleSystem> {
public:
  float emissionRate = 10.0f;        // particles per second
  float startSpeed = 1.0f;           // metres per second along the emitter's forward axis
  float startLifetime = 2.0f;        // seconds
  float startSize = 0.2f;            // metres
  Vec4 startColor{1.0f};             // RGBA
  std::vector<Vec4> colorChoices;    // when set, each particle takes one of these instead
  Vec3 emitBox{0.0f};                // half-extents of the emission box, local metres
  float gravity = 0.0f;              // metres per second squared downward
  int maxParticles = 500;            // cap on live particles
  bool velocityOverLifetime = false; // apply the three axes below
  bool localSpace = true;            // velocity over lifetime in the emitter's local space
  MinMaxCurve velocityX, velocityY, velocityZ;

  const std::vector<Particle>& particles() const { return particles_; }
  // Emits up to `count` particles at once (the cap still holds); returns how many.
  int emit(int count);
  // Removes every live particle.
  void clear();

  // Sizes the buffer ahead of the first frame (awake sizes it for a system added later).
  void prepare() override;
  void awake() override;
  void update() override;

private:
  // Live-particle cap with a bad setting read as none.
  size_t cap() const;

  std::vector<Particle> particles_;
  float emitDebt_ = 0.0f;
};

} // namespace gallop
