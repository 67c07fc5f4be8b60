// The visual effects: the dust (HitGround with Particles), the particle circle
// (CircleMotio), the radial fill (CircleProgress), the spin (VanRotate), the drift
// (ObjectMove) and the debug marker (DrawGizmos).

#include "engine/core/debug_draw.h"
#include "engine/fx/material.h"
#include "engine/fx/particle_system.h"
#include "engine/fx/vehicle_controller.h"
#include "engine/fx/wheel_collider.h"
#include "engine/physics/physics.h"
#include "engine/runtime/engine.h"
#include "game/fx/circle_motio.h"
#include "game/fx/circle_progress.h"
#include "game/fx/debug_overlay.h"
#include "game/fx/draw_gizmos.h"
#include "game/fx/hit_ground.h"
#include "game/fx/object_move.h"
#include "game/fx/particles.h"
#include "game/fx/van_rotate.h"
#include "game/standings/waypoints_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace gallop::game {
namespace {

constexpr float Dt = 1.0f / 60.0f;
// A frame whose moves and speeds are exact in binary floats, so 5 is exactly 5.
constexpr float ExactDt = 0.25f;

// Moves its object toward -z at `speed` metres per second of scaled time.
class Mover : public ComponentOf<Mover> {
public:
  float speed = 0.0f;
  void update() override {
    Vec3 p = object().position();
    p.z -= speed * engine().time.deltaTime;
    object().setPosition(p);
  }
};

// A vehicle (mover, controller, body, and a wheel child with HitGround) and a dust emitter.
struct DustFixture {
  Engine e;
  SceneObject* car = nullptr;
  SceneObject* wheel = nullptr;
  Mover* mover = nullptr;
  ParticleSystem* dust = nullptr;
  Particles* particles = nullptr;
  // Each flag leaves out one link of the chain from wheel contact to dust: the controller that
  // gives the speed, the collider that tells ground from air, or the reference from Particles to
  // the car.
  explicit DustFixture(bool withVehicle = true, bool withWheel = true, bool linkCar = true) {
    auto s = std::make_unique<Scene>("dust", 2);
    car = &s->create("Horse");
    mover = &car->add<Mover>();
    if (withVehicle) car->add<VehicleController>();
    car->add<Body>();
    wheel = &car->addChild("Hooves");
    wheel->add<HitGround>();
    if (withWheel) wheel->add<WheelCollider>().center = {0, 0.5f, 0};
    SceneObject& emitter = s->create("Dust");
    dust = &emitter.add<ParticleSystem>();
    dust->emissionRate = 42.0f; // an idle emitter keeps this
    particles = &emitter.add<Particles>();
    if (linkCar) particles->playerCar.reset(car);
    e.scenes.setActive(std::move(s));
  }
};

TEST(Dust, SpeedThresholdsOnTheGround) {
  // Below 5 the rate is set to 0 and above 5 to 100; at exactly 5 neither happens and the 42
  // remains. With ExactDt a speed of 5 moves 1.25 a frame, which floats hold exactly, so the
  // measured speed is 5 too and the middle case can be tested at all.
  struct Case {
    float speed;
    float rate;
  } cases[] = {{4.9f, 0.0f}, {5.0f, 42.0f}, {5.1f, 100.0f}, {20.0f, 100.0f}, {0.0f, 0.0f}};
  for (const auto& c : cases) {
    DustFixture f;
    f.mover->speed = c.speed;
    f.e.step(ExactDt); // the controller reports 0 in its first frame: no dust
    ASSERT_EQ(f.dust->emissionRate, 0.0f);
    f.dust->emissionRate = 42.0f; // a sentinel: "left as it was" keeps it
    f.e.step(ExactDt);
    f.e.step(ExactDt);
    EXPECT_TRUE(HitGround::DustBlow);
    EXPECT_EQ(f.dust->emissionRate, c.rate) << "speed " << c.speed;
    EXPECT_EQ(f.particles->emitting(), c.rate > 0.0f);
  }
}

TEST(Dust, AWheelInTheAirStopsItAtOnce) {
  DustFixture f;
  // The speed is far above the threshold of 5 throughout, so it is the loss of wheel contact that
  // has to turn the dust off.
  f.mover->speed = 20.0f;
  f.e.step(Dt);
  f.e.step(Dt);
  ASSERT_EQ(f.dust->emissionRate, 100.0f);
  f.car->setPosition(f.car->position() + Vec3(0, 3, 0)); // take-off
  f.e.step(Dt);
  EXPECT_FALSE(HitGround::DustBlow);
  EXPECT_EQ(f.dust->emissionRate, 0.0f);
  f.car->setPosition(f.car->position() - Vec3(0, 3, 0)); // landing
  f.e.step(Dt);
  EXPECT_EQ(f.dust->emissionRate, 100.0f);
}

TEST(Dust, FindsTheScenesVehicleWhenPlayerCarIsEmpty) {
  DustFixture f(true, true, false);
  f.mover->speed = 20.0f;
  f.e.step(Dt);
  f.e.step(Dt);
  EXPECT_EQ(f.particles->playerCar.get(), f.car);
  EXPECT_EQ(f.dust->emissionRate, 100.0f);
}

// Without the components they look up, both stay idle and nothing fails.
TEST(Dust, MissingComponentsLeaveItIdle) {
  {
    SCOPED_TRACE("no vehicle controller, playerCar empty");
    DustFixture f(false, true, false);
    f.mover->speed = 20.0f;
    for (int i = 0; i < 3; ++i)
      f.e.step(Dt);
    // The car exists and moves, but without a VehicleController the search does not pick it, and
    // with no car Particles writes no rate.
    EXPECT_EQ(f.particles->playerCar.get(), nullptr);
    EXPECT_EQ(f.dust->emissionRate, 42.0f);
  }
  {
    SCOPED_TRACE("playerCar without a vehicle controller");
    DustFixture f(false, true, true);
    f.mover->speed = 20.0f;
    for (int i = 0; i < 3; ++i)
      f.e.step(Dt);
    EXPECT_EQ(f.dust->emissionRate, 42.0f);
  }
  {
    SCOPED_TRACE("HitGround without a wheel collider leaves the flag alone");
    DustFixture f(true, false, true);
    // The first step uses up start(), which clears the flag. Only after it can a true value show
    // that update() leaves the flag alone.
    f.e.step(Dt);
    HitGround::DustBlow = true;
    f.e.step(Dt);
    EXPECT_TRUE(HitGround::DustBlow);
  }
  {
    SCOPED_TRACE("Particles without its own emitter");
    // DustFixture always gives the emitter a ParticleSystem, so this scene is built by hand. There
    // is no value to compare: the two steps just have to run through without a crash.
    Engine e;
    auto s = std::make_unique<Scene>("dust", 2);
    SceneObject& car = s->create("Car");
    car.add<VehicleController>();
    s->create("Dust").add<Particles>().playerCar.reset(&car);
    e.scenes.setActive(std::move(s));
    e.step(Dt);
    e.step(Dt);
  }
}

TEST(Dust, StartResetsTheSharedFlag) {
  // DustBlow is static and outlives scenes and engines, so a value from an earlier run would carry
  // over into the next one if start() did not clear it.
  HitGround::DustBlow = true;
  DustFixture f(true, false, true); // a wheel-less HitGround: start resets, update leaves it
  f.e.step(Dt);
  EXPECT_FALSE(HitGround::DustBlow);
}

// The VanRotate, ObjectMove and DrawGizmos tests borrow this object too; its ParticleSystem
// matters only to the CircleMotio tests.
struct EmitterFixture {
  Engine e;
  SceneObject* obj = nullptr;
  ParticleSystem* ps = nullptr;
  EmitterFixture() {
    auto s = std::make_unique<Scene>("fx", 2);
    obj = &s->create("Emitter");
    ps = &obj->add<ParticleSystem>();
    e.scenes.setActive(std::move(s));
  }
};

TEST(CircleMotio, CurvesRunOneTurnFromTZeroToOne) {
  EmitterFixture f;
  auto& circle = f.obj->add<CircleMotio>();
  // Zvalue becomes the upper bound of the random z speed, above a lower bound of 10 that the test
  // does not set.
  circle.Zvalue = 25.0f;
  f.e.step(Dt);
  const ParticleSystem& ps = *f.ps;
  EXPECT_TRUE(ps.velocityOverLifetime);
  EXPECT_TRUE(ps.localSpace);
  EXPECT_EQ(ps.startSpeed, 0.0f);
  EXPECT_EQ(ps.velocityZ.mode, MinMaxCurve::Mode::RandomBetweenConstants);
  EXPECT_EQ(ps.velocityZ.constantMin, 10.0f);
  EXPECT_EQ(ps.velocityZ.constantMax, 25.0f);
  const auto& xs = ps.velocityX.curve.keys;
  const auto& ys = ps.velocityY.curve.keys;
  ASSERT_EQ(xs.size(), 20u);
  ASSERT_EQ(ys.size(), 20u);
  EXPECT_EQ(ps.velocityX.multiplier, 10.0f);
  // Each key pairs a time with a value: x starts like a sine at 0 and y like a cosine at 1, and
  // both are back at their starting value at time 1.
  EXPECT_EQ(xs.front(), Vec2(0, 0));
  EXPECT_EQ(ys.front(), Vec2(0, 1));
  EXPECT_EQ(xs.back().x, 1.0f);
  EXPECT_NEAR(xs.back().y, 0.0f, 1e-6f);
  EXPECT_NEAR(ys.back().y, 1.0f, 1e-6f);
  // A quarter of the way round the velocity points along +x at full speed (curve × 10).
  EXPECT_NEAR(ps.velocityX.evaluate(0.25f, 0), 10.0f, 0.2f);
  // With twenty evenly spaced keys, 0.25 falls at 4.75 intervals, between two keys. The value
  // there is interpolated rather than taken from the circle itself, hence the wide tolerances.
  EXPECT_NEAR(ps.velocityY.evaluate(0.25f, 0), 0.0f, 0.5f);
}

TEST(CircleMotio, ResolutionOfOneOrLessMakesOneKeyAtZero) {
  // A single key spans no interval, so there is no turn to divide into steps. Comparing the keys
  // exactly also catches a NaN, since NaN equals nothing.
  for (float resolution : {1.0f, 0.0f, -3.0f}) {
    EmitterFixture f;
    f.obj->add<CircleMotio>().resolution = resolution;
    f.e.step(Dt);
    ASSERT_EQ(f.ps->velocityX.curve.keys.size(), 1u) << resolution;
    EXPECT_EQ(f.ps->velocityX.curve.keys[0], Vec2(0, 0));
    EXPECT_EQ(f.ps->velocityY.curve.keys[0], Vec2(0, 1));
  }
}

// The time to complete is set before the first step, so the fill starts with the test's value. The
// material belongs to the ring's own MaterialComponent, where the tests read the level back.
struct FillFixture {
  Engine e;
  SceneObject* obj = nullptr;
  CircleProgress* fill = nullptr;
  Material* material = nullptr;
  explicit FillFixture(int seconds) {
    auto s = std::make_unique<Scene>("fx", 2);
    obj = &s->create("Ring");
    material = &obj->add<MaterialComponent>().material;
    fill = &obj->add<CircleProgress>();
    fill->timeToComplete = seconds;
    e.scenes.setActive(std::move(s));
  }
};

TEST(CircleProgress, ThreeSecondsAt60FpsSetsAbout180LevelsEndingAtOrJustAboveOne) {
  // Each frame adds Dt / 3 = 1/180. Rounding in the running sum can bring it to 1 a frame early or
  // late, hence 180 give or take one.
  FillFixture f(3);
  int levels = 0;
  float last = 0.0f;
  for (int i = 0; i < 400 && !f.fill->done(); ++i) {
    f.e.step(Dt);
    // If the level were not set, the fallback of -1 would fail the check against the last level.
    const float level = f.material->getFloat(CircleProgress::Cutoff, -1.0f);
    EXPECT_GT(level, last);
    last = level;
    ++levels;
  }
  EXPECT_TRUE(f.fill->done());
  EXPECT_NEAR(levels, 180, 1);
  EXPECT_GE(last, 1.0f);
  EXPECT_LT(last, 1.0f + 1.5f / 180.0f) << "unclamped, but only one step past";
  for (int i = 0; i < 10; ++i)
    f.e.step(Dt);
  EXPECT_EQ(f.material->getFloat(CircleProgress::Cutoff), last) << "the routine has ended";
}

TEST(CircleProgress, HoldsAtTimeScaleZero) {
  FillFixture f(3);
  // These 60 frames fill a third. The 600 frozen ones are ten seconds, more than enough to finish
  // if real time counted; the last 130 cover the 120 still missing with ten to spare.
  for (int i = 0; i < 60; ++i)
    f.e.step(Dt);
  const float held = f.fill->level();
  f.e.time.timeScale = 0.0f;
  for (int i = 0; i < 600; ++i)
    f.e.step(Dt);
  EXPECT_EQ(f.fill->level(), held);
  EXPECT_FALSE(f.fill->done());
  f.e.time.timeScale = 1.0f;
  for (int i = 0; i < 130; ++i)
    f.e.step(Dt);
  EXPECT_TRUE(f.fill->done());
}

TEST(CircleProgress, ZeroOrLessSecondsFillsAtOnce) {
  // Dividing by 0 seconds gives no usable step and -2 would count backwards, so both skip the
  // gradual fill and land on exactly 1 in the first frame.
  for (int seconds : {0, -2}) {
    FillFixture f(seconds);
    f.e.step(Dt);
    EXPECT_TRUE(f.fill->done()) << seconds;
    EXPECT_EQ(f.material->getFloat(CircleProgress::Cutoff), 1.0f);
  }
}

TEST(VanRotate, OneDegreePerFrameWhateverTheTimeScale) {
  EmitterFixture f;
  f.obj->add<VanRotate>();
  // The turn is counted in frames, not seconds: 30 frames take the heading from 10 to 40, and 30
  // more at time scale zero take it to 70.
  f.obj->setHeading(10.0f);
  for (int i = 0; i < 30; ++i)
    f.e.step(Dt);
  EXPECT_NEAR(f.obj->heading(), 40.0f, 1e-3f);
  f.e.time.timeScale = 0.0f;
  for (int i = 0; i < 30; ++i)
    f.e.step(Dt);
  EXPECT_NEAR(f.obj->heading(), 70.0f, 1e-3f);
}

TEST(ObjectMove, DriftsTowardMinusZAtItsSpeedAndHoldsWhenPaused) {
  struct Case {
    float speed, seconds, moved;
  } cases[] = {{0.05f, 1.0f, 0.05f}, {3.0f, 2.0f, 6.0f}, {0.0f, 1.0f, 0.0f}};
  for (const auto& c : cases) {
    EmitterFixture f;
    // timeToReachTarget acts as a speed in units per second: 3 for 2 seconds moves 6.
    f.obj->add<ObjectMove>().timeToReachTarget = c.speed;
    f.obj->setPosition({4, 1, -10});
    const int frames = static_cast<int>(c.seconds * 60.0f + 0.5f);
    for (int i = 0; i < frames; ++i)
      f.e.step(Dt);
    EXPECT_NEAR(f.obj->position().z, -10.0f - c.moved, 1e-4f) << c.speed;
    EXPECT_EQ(f.obj->position().x, 4.0f);
    EXPECT_EQ(f.obj->position().y, 1.0f);
  }
  EmitterFixture f;
  f.obj->add<ObjectMove>().timeToReachTarget = 3.0f;
  f.e.time.timeScale = 0.0f;
  for (int i = 0; i < 60; ++i)
    f.e.step(Dt);
  EXPECT_EQ(f.obj->position().z, 0.0f);
}

TEST(DrawGizmos, ARedSphereOfRadiusOneInTheOverlayOnly) {
  EmitterFixture f;
  f.obj->add<DrawGizmos>();
  f.obj->setPosition({1, 2, 3});
  f.e.step(Dt);
  DebugDraw draw;
  collectGizmos(f.obj->scene(), draw);
  ASSERT_EQ(draw.spheres().size(), 1u);
  const auto& s = draw.spheres()[0];
  EXPECT_EQ(s.center, Vec3(1, 2, 3));
  EXPECT_EQ(s.radius, 1.0f);
  EXPECT_EQ(s.color, Vec4(1, 0, 0, 1));
  EXPECT_TRUE(s.solid);
  f.obj->setActive(false);
  // The list still holds the sphere from the first call, so the check below also needs
  // collectGizmos to start from an empty one.
  collectGizmos(f.obj->scene(), draw);
  EXPECT_TRUE(draw.spheres().empty()) << "an inactive marker draws nothing";
}

} // namespace
} // namespace gallop::game

namespace gallop::game {
namespace {

TEST(DebugOverlay, F3FlipsTheOverlayWhichDrawsMarkersWaypointsAndColliders) {
  Engine e;
  auto s = std::make_unique<Scene>("fx", 2);
  SceneObject& target = s->create("Point1");
  target.setPosition({0, 0, -50});
  SceneObject& chain = s->create("Waypoints");
  auto& waypoints = chain.add<WaypointsManager>();
  for (int i = 0; i < 3; ++i)
    chain.addChild("W" + std::to_string(i)).setPosition({0, 0, -10.0f * static_cast<float>(i)});
  SceneObject& box = s->create("Box");
  box.add<Collider>().isTrigger = true;
  auto& overlay = s->create("DebugOverlay").add<DebugOverlay>();
  overlay.runTargets.emplace_back(&target);
  overlay.waypoints.reset(&waypoints);
  e.scenes.setActive(std::move(s));

  // The switch is static and shared by the whole process, so the test sets it before relying on
  // it; the second press at the end leaves it off again.
  DebugDraw::setOverlay(false);
  e.step(Dt);
  EXPECT_FALSE(DebugDraw::overlay()) << "off by default";
  e.input.beginFrame();
  e.input.keyDown(Key::F3);
  e.step(Dt);
  EXPECT_TRUE(DebugDraw::overlay());
  e.input.beginFrame(); // held, not pressed again: no flip
  e.step(Dt);
  EXPECT_TRUE(DebugDraw::overlay());

  DebugDraw draw;
  collectGizmos(e.scenes.active(), draw);
  // The run target and three waypoints as spheres; two chain links and a box's 12 edges.
  EXPECT_EQ(draw.spheres().size(), 4u);
  // Index 0 relies on run targets being collected before the waypoints.
  EXPECT_EQ(draw.spheres()[0].center, Vec3(0, 0, -50));
  EXPECT_EQ(draw.lines().size(), 2u + 12u);

  // F3 has to go up first for the next keyDown to count as a new press.
  e.input.keyUp(Key::F3);
  e.input.beginFrame();
  e.input.keyDown(Key::F3);
  e.step(Dt);
  EXPECT_FALSE(DebugDraw::overlay());
}

} // namespace
} // namespace gallop::game
