#pragma once
// ParticleSystem: CPU-simulated particles, drawn as billboards by the renderer.

#include "engine/core/component.h"
#include "engine/core/math.h"

#include <vector>

namespace gallop {

// A curve of (time, value) keys, sampled with linear interpolation and clamped at the ends.
struct Curve {
  std::vector<Vec2> keys; // (time 0..1, value), in time order
  float sample(float t) const;
};

// One axis of velocity over lifetime: a random constant between two values, or a curve.
struct MinMaxCurve {
  enum class Mode { Constant, RandomBetweenConstants, Curve };
  Mode mode = Mode::Constant;
  float constantMin = 0.0f;
  float constantMax = 0.0f;
  Curve curve;
  float multiplier = 1.0f;
};

struct Particle {
  Vec3 position{0.0f};  // world
  Vec3 velocity{0.0f};  // world, metres per second
  float age = 0.0f;     // seconds
  float lifetime = 1.0f;
  float size = 0.2f;    // metres
  Vec4 color{1.0f};
  float randomAxis[3] = {0, 0, 0}; // per-particle random draws for the random modes
};

class ParticleSystem : public ComponentOf<ParticleSystem> {
public:
  float emissionRate = 10.0f;   // particles per second
  float startSpeed = 1.0f;      // metres per second along the emitter's forward axis
  float startLifetime = 2.0f;   // seconds
  float startSize = 0.2f;       // metres
  Vec4 startColor{1.0f};        // RGBA
  Vec3 emitBox{0.0f};           // half-extents of the emission box, local metres
  float gravity = 0.0f;         // metres per second squared downward
  int maxParticles = 500;       // cap on live particles
  bool velocityOverLifetime = false; // apply the three axes below
  bool localSpace = true;            // velocity over lifetime in the emitter's local space
  MinMaxCurve velocityX, velocityY, velocityZ;

  const std::vector<Particle>& particles() const { return particles_; }
  void update() override;

private:
  std::vector<Particle> particles_;
  float emitDebt_ = 0.0f;
};

} // namespace gallop
