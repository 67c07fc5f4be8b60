#include "game/fx/circle_motio.h"

#include "engine/core/scene_object.h"
#include "engine/fx/particle_system.h"

#include <cmath>

namespace gallop::game {

void CircleMotio::prepare() {
  ParticleSystem* ps = object().get<ParticleSystem>();
  if (!ps) return;
  // CreateCircle makes one key per whole step below the resolution (at least one).
  size_t keys = 1;
  if (resolution > 1.0f)
    for (int i = 0; static_cast<float>(i) < resolution; ++i)
      keys = static_cast<size_t>(i) + 1;
  ps->velocityX.curve.keys.reserve(keys);
  ps->velocityY.curve.keys.reserve(keys);
}

void CircleMotio::CreateCircle() {
  ParticleSystem* ps = object().get<ParticleSystem>();
  if (!ps) return;
  ps->velocityOverLifetime = true;
  ps->localSpace = true;
  ps->startSpeed = 0.0f;

  ps->velocityZ.mode = MinMaxCurve::Mode::RandomBetweenConstants;
  ps->velocityZ.constantMin = 10.0f;
  ps->velocityZ.constantMax = Zvalue;

  MinMaxCurve& x = ps->velocityX;
  MinMaxCurve& y = ps->velocityY;
  for (MinMaxCurve* c : {&x, &y}) {
    c->mode = MinMaxCurve::Mode::Curve;
    c->multiplier = 10.0f;
    c->curve.keys.clear();
  }
  // A resolution of 1 or less would divide by zero or less for the key times: one key at
  // the start of life gives the same circle's opening velocity instead.
  if (resolution <= 1.0f) {
    x.curve.keys.push_back({0.0f, 0.0f});
    y.curve.keys.push_back({0.0f, 1.0f});
    return;
  }
  for (int i = 0; static_cast<float>(i) < resolution; ++i) {
    const float t = static_cast<float>(i) / (resolution - 1.0f);
    x.curve.keys.push_back({t, std::sin(2.0f * Pi * t)});
    y.curve.keys.push_back({t, std::cos(2.0f * Pi * t)});
  }
}

} // namespace gallop::game
