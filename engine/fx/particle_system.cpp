#include "engine/fx/particle_system.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"

#include <algorithm>
#include <cmath>

namespace gallop {

float Curve::sample(float t) const {
  if (keys.empty()) return 0.0f;
  if (!(t > keys.front().x)) return keys.front().y; // also catches NaN
  if (t >= keys.back().x) return keys.back().y;
  // First key at or after t; keys are few (tens), so a linear walk is fine.
  size_t i = 1;
  while (i < keys.size() && keys[i].x < t)
    ++i;
  const Vec2& a = keys[i - 1];
  const Vec2& b = keys[i];
  float span = b.x - a.x;
  if (!(span > 0.0f)) return b.y;
  return a.y + (b.y - a.y) * ((t - a.x) / span);
}

float MinMaxCurve::evaluate(float t, float r) const {
  switch (mode) {
  case Mode::Constant: return constantMax;
  case Mode::RandomBetweenConstants: return constantMin + (constantMax - constantMin) * r;
  case Mode::Curve: return curve.sample(t) * multiplier;
  }
  return 0.0f;
}

size_t ParticleSystem::cap() const {
  return maxParticles > 0 ? static_cast<size_t>(maxParticles) : 0;
}

void ParticleSystem::prepare() { particles_.reserve(std::min<size_t>(cap(), 10000)); }

void ParticleSystem::awake() {
  // A copy made by instantiate starts empty, and the buffer is sized once so that
  // emitting does not allocate frame by frame.
  particles_.clear();
  emitDebt_ = 0.0f;
  particles_.reserve(std::min<size_t>(cap(), 10000));
}

void ParticleSystem::clear() {
  particles_.clear();
  emitDebt_ = 0.0f;
}

int ParticleSystem::emit(int count) {
  size_t room = cap() > particles_.size() ? cap() - particles_.size() : 0;
  size_t n = std::min(room, static_cast<size_t>(std::max(count, 0)));
  if (n == 0) return 0;
  const SceneObject& o = object();
  Mat4 toWorld = o.worldMatrix();
  Vec3 forward = o.forward();
  Random& rnd = world().random;
  for (size_t i = 0; i < n; ++i) {
    Particle p;
    Vec3 local{rnd.range(-emitBox.x, emitBox.x), rnd.range(-emitBox.y, emitBox.y),
               rnd.range(-emitBox.z, emitBox.z)};
    p.position = Vec3(toWorld * Vec4(local, 1.0f));
    p.velocity = forward * startSpeed;
    p.lifetime = startLifetime;
    p.size = startSize;
    p.color = startColor;
    if (!colorChoices.empty()) {
      const int last = static_cast<int>(colorChoices.size()) - 1;
      p.color = colorChoices[static_cast<size_t>(rnd.range(0, last))];
    }
    for (float& r : p.randomAxis)
      r = rnd.range(0.0f, 1.0f);
    particles_.push_back(p);
  }
  return static_cast<int>(n);
}

void ParticleSystem::update() {
  float dt = world().time.deltaTime;
  if (!(dt > 0.0f)) return;

  // Age and retire.
  std::erase_if(particles_, [dt](Particle& p) {
    p.age += dt;
    return !(p.age < p.lifetime);
  });

  // Move.
  Quat rot = object().rotation();
  for (Particle& p : particles_) {
    p.velocity.y -= gravity * dt;
    Vec3 step = p.velocity;
    if (velocityOverLifetime) {
      float t = p.lifetime > 0.0f ? p.age / p.lifetime : 1.0f;
      Vec3 extra{velocityX.evaluate(t, p.randomAxis[0]), velocityY.evaluate(t, p.randomAxis[1]),
                 velocityZ.evaluate(t, p.randomAxis[2])};
      step += localSpace ? rot * extra : extra;
    }
    p.position += step * dt;
  }

  // Emit. A full buffer drops the emissions it had no room for instead of saving them up
  // for a burst once particles die.
  float rate = emissionRate > 0.0f && std::isfinite(emissionRate) ? emissionRate : 0.0f;
  emitDebt_ += rate * dt;
  float whole = std::floor(emitDebt_);
  emitDebt_ -= whole;
  int wanted = static_cast<int>(std::min(whole, 1.0e6f));
  emit(wanted);
}

} // namespace gallop
