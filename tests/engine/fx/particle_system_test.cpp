#include "engine/core/scene.h"
#include "engine/fx/particle_system.h"
#include "engine/runtime/engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

using namespace gallop;

namespace {

constexpr float Dt = 1.0f / 60.0f;

struct EmitterFixture {
  Engine e;
  SceneObject* obj = nullptr;
  ParticleSystem* ps = nullptr;
  EmitterFixture() {
    auto s = std::make_unique<Scene>("fixture", 0);
    obj = &s->create("Dust");
    ps = &obj->add<ParticleSystem>();
    e.scenes.setActive(std::move(s));
  }
  void run(int frames) {
    for (int i = 0; i < frames; ++i)
      e.step(Dt);
  }
  int count() const { return static_cast<int>(ps->particles().size()); }
};

} // namespace

TEST(Curve, SamplesLinearlyAndClampsAtTheEnds) {
  Curve c{{{0.0f, 0.0f}, {0.5f, 10.0f}, {1.0f, 4.0f}}};
  struct Case {
    float t, expected;
  } cases[] = {{-1, 0}, {0, 0}, {0.25f, 5}, {0.5f, 10}, {0.75f, 7}, {1, 4}, {2, 4}};
  for (const auto& k : cases)
    EXPECT_FLOAT_EQ(c.sample(k.t), k.expected) << "t=" << k.t;
  EXPECT_FLOAT_EQ(c.sample(std::numeric_limits<float>::quiet_NaN()), 0.0f);
  EXPECT_FLOAT_EQ(Curve{}.sample(0.5f), 0.0f);
  Curve single{{{0.3f, 7.0f}}};
  EXPECT_FLOAT_EQ(single.sample(0.9f), 7.0f);
  // Two keys at the same time: a step, never a division by zero.
  Curve step{{{0.0f, 1.0f}, {0.5f, 1.0f}, {0.5f, 3.0f}, {1.0f, 3.0f}}};
  EXPECT_FLOAT_EQ(step.sample(0.75f), 3.0f);
  EXPECT_TRUE(std::isfinite(step.sample(0.5f)));
}

TEST(ParticleSystem, EmitsAtItsRateCarryingFractions) {
  struct Case {
    float rate;
    int frames;
    int expected;
  } cases[] = {
      {100, 60, 100},              // one second of dust
      {30, 1, 0},                  // half a particle is carried over...
      {30, 2, 1},                  // ...and completes in the next frame
      {0.5f, 120, 1},              // one every two seconds
      {0, 60, 0},     {-5, 60, 0}, // a bad rate emits nothing
  };
  for (const auto& c : cases) {
    EmitterFixture f;
    f.ps->emissionRate = c.rate;
    f.ps->startLifetime = 10.0f;
    f.run(c.frames);
    EXPECT_NEAR(f.count(), c.expected, 1) << "rate " << c.rate << " over " << c.frames;
  }
}

TEST(ParticleSystem, RespectsTheCapAndRetiresParticlesAtTheirLifetime) {
  EmitterFixture f;
  f.ps->emissionRate = 1000.0f;
  f.ps->maxParticles = 50;
  f.ps->startLifetime = 0.5f;
  for (int i = 0; i < 120; ++i) {
    f.run(1);
    ASSERT_LE(f.count(), 50);
  }
  EXPECT_EQ(f.count(), 50);

  // Steady state: rate × lifetime alive; switching emission off empties the system.
  f.ps->maxParticles = 500;
  f.ps->emissionRate = 60.0f;
  f.run(120);
  EXPECT_NEAR(f.count(), 30, 1);
  f.ps->emissionRate = 0.0f;
  f.run(31);
  EXPECT_EQ(f.count(), 0);

  f.ps->maxParticles = -3;
  f.ps->emissionRate = 100.0f;
  f.run(10);
  EXPECT_EQ(f.count(), 0) << "a negative cap allows none";
}

TEST(ParticleSystem, MovesAlongTheEmittersForwardAndFreezesWhilePaused) {
  EmitterFixture f;
  f.obj->setPosition({10, 1, 0});
  f.obj->setHeading(90.0f); // forward is +x
  f.ps->emissionRate = 0.0f;
  f.ps->startSpeed = 6.0f;
  f.run(1);
  ASSERT_EQ(f.ps->emit(1), 1);
  f.run(30);
  ASSERT_EQ(f.count(), 1);
  Vec3 p = f.ps->particles()[0].position;
  EXPECT_NEAR(p.x, 13.0f, 1e-3f);
  EXPECT_NEAR(p.y, 1.0f, 1e-4f);
  EXPECT_NEAR(p.z, 0.0f, 1e-4f);

  f.e.time.timeScale = 0.0f;
  f.ps->emissionRate = 100.0f;
  f.run(30);
  ASSERT_EQ(f.count(), 1);
  EXPECT_EQ(f.ps->particles()[0].position, p);
  EXPECT_FLOAT_EQ(f.ps->particles()[0].age, 0.5f);
}

TEST(ParticleSystem, VelocityOverLifetimeInLocalSpace) {
  // The particle-circle setup: forward speed random between 10 and 0, sideways and up from
  // sine and cosine curves with multiplier 10, on an emitter turned to face +x.
  EmitterFixture f;
  f.obj->setHeading(90.0f); // local z is world +x, local x is world -z
  ParticleSystem& ps = *f.ps;
  ps.startSpeed = 0.0f;
  ps.startLifetime = 1.0f;
  ps.emissionRate = 120.0f;
  ps.velocityOverLifetime = true;
  ps.velocityZ.mode = MinMaxCurve::Mode::RandomBetweenConstants;
  ps.velocityZ.constantMin = 10.0f;
  ps.velocityZ.constantMax = 0.0f;
  const int resolution = 20;
  for (auto* axis : {&ps.velocityX, &ps.velocityY}) {
    axis->mode = MinMaxCurve::Mode::Curve;
    axis->multiplier = 10.0f;
  }
  for (int i = 0; i < resolution; ++i) {
    float t = float(i) / float(resolution - 1);
    ps.velocityX.curve.keys.push_back({t, std::sin(2.0f * 3.1415927f * t)});
    ps.velocityY.curve.keys.push_back({t, std::cos(2.0f * 3.1415927f * t)});
  }
  f.run(30);

  // Velocity of each particle over one frame, keyed by its random draw (unique per particle).
  std::map<float, Vec3> before;
  for (const Particle& p : ps.particles())
    before[p.randomAxis[2]] = p.position;
  f.run(1);
  int seen = 0;
  float lo = 100.0f, hi = -100.0f;
  for (const Particle& p : ps.particles()) {
    auto it = before.find(p.randomAxis[2]);
    if (it == before.end()) continue; // newly emitted
    Vec3 v = (p.position - it->second) / Dt;
    ++seen;
    lo = std::min(lo, v.x);
    hi = std::max(hi, v.x);
    EXPECT_GE(v.x, -1e-3f);
    EXPECT_LE(v.x, 10.0f + 1e-3f);
    // The circle lies in the emitter's x-y plane: world y and z here, magnitude 10 (a little
    // less between the curve keys).
    float circle = std::sqrt(v.y * v.y + v.z * v.z);
    EXPECT_NEAR(circle, 10.0f, 0.2f);
    // Local x (sin) is world -z: the sign must follow the particle's age.
    float t = p.age / p.lifetime;
    EXPECT_NEAR(-v.z, 10.0f * std::sin(2.0f * 3.1415927f * t), 0.8f);
  }
  EXPECT_GT(seen, 20);
  EXPECT_LT(lo, 3.0f) << "draws spread over the range";
  EXPECT_GT(hi, 7.0f);
}
