// Rival horses: sensing, take-off, the two legs of a jump, finishing, registration,
// boosters, the finish trigger and the landing on the ground.
//
// Fixture: rival 1 at the origin facing -z, its apex marker at (0, 3, -8), landing marker
// at (0, 0, -14), run target at (0, 0, -500). The markers stand still unless a test adds
// the pace markers. Obstacles are bare objects tagged "Enemy"; the ones a test does not
// care about stand far off to the side.

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "engine/runtime/engine.h"
#include "game/rivals/pace_markers.h"
#include "game/rivals/rival_horses.h"
#include "game/state/keys.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace gallop::game {
namespace {

constexpr float Dt = 1.0f / 60.0f;
constexpr Vec3 FarAway{1000.0f, 0.0f, 0.0f};

struct RivalFixture {
  Engine e;
  std::unique_ptr<Scene> scene;
  SceneObject* horse = nullptr;
  SceneObject* apex = nullptr;
  SceneObject* landing = nullptr;
  SceneObject* target = nullptr;
  Movement1* rival = nullptr;
  Animator* anim = nullptr;

  explicit RivalFixture(int buildIndex = 2) {
    scene = std::make_unique<Scene>("track", buildIndex);
    horse = &scene->create("Horse1");
    horse->setHeading(180.0f);
    anim = &horse->add<Animator>();
    anim->clips = {
        {"horse_Idle", 2.0f, true}, {"horse_galloping", 0.6f, true}, {"horse_jump", 0.8f, false}};
    horse->add<Body>();
    auto& body = horse->add<Collider>();
    body.center = {0.0f, 1.9f, 0.0f};
    body.size = {1.4f, 1.8f, 2.4f};
    rival = &horse->add<Movement1>();
    apex = &point("PointUp1", {0.0f, 3.0f, -8.0f});
    landing = &point("PointDown1", {0.0f, 0.0f, -14.0f});
    target = &point("Point5", {0.0f, 0.0f, -500.0f});
    point("Point5up", {0.0f, 3.0f, -500.0f});
  }

  SceneObject& point(const char* name, Vec3 p) {
    SceneObject& o = scene->create(name);
    o.setPosition(p);
    return o;
  }
  // An obstacle tagged "Enemy"; with `solid` it also carries a box the size of a small one.
  SceneObject& obstacle(Vec3 p, bool solid = false) {
    SceneObject& o = scene->create("Obstacle");
    o.setTag("Enemy");
    o.setPosition(p);
    if (solid) {
      auto& c = o.add<Collider>();
      c.center = {0.0f, 0.75f, 0.0f};
      c.size = {6.0f, 1.5f, 2.0f};
    }
    return o;
  }
  // `count` obstacles far off to the side.
  void farObstacles(int count) {
    for (int i = 0; i < count; ++i)
      obstacle(FarAway + Vec3(0.0f, 0.0f, static_cast<float>(i)));
  }
  void paceMarkers() {
    apex->add<upcode1>();
    landing->add<downcode1>();
  }
  void activate() { e.scenes.setActive(std::move(scene)); }
  void frames(int n, float dt = Dt) {
    for (int i = 0; i < n; ++i)
      e.step(dt);
  }
};

TEST(RivalHorse, TakeOffNeedsAnObstacleStrictlyCloserThanTen) {
  struct Case {
    float distance;
    int state;
  };
  for (Case c : {Case{10.0f, RivalHorse::Running}, Case{9.99f, RivalHorse::Rising}}) {
    SCOPED_TRACE(c.distance);
    RivalFixture f;
    f.obstacle({0.0f, 0.0f, -c.distance});
    f.farObstacles(5);
    f.activate();
    // At time scale 0 nothing moves, but the state still changes.
    f.e.time.timeScale = 0.0f;
    f.frames(3);
    EXPECT_EQ(f.rival->state(), c.state);
    EXPECT_EQ(f.rival->airborne(), c.state == RivalHorse::Rising);
    EXPECT_EQ(f.rival->jumpCount, c.state == RivalHorse::Rising ? 1 : 0);
    EXPECT_EQ(f.horse->position(), Vec3(0.0f));
    EXPECT_EQ(f.apex->position(), Vec3(0.0f, 3.0f, -8.0f));
  }
}

TEST(RivalHorse, SensesTheTracksSlotsAndLeavesTheRestAtHundred) {
  struct Case {
    int buildIndex;
    int slots;
  };
  for (Case c : {Case{2, 6}, Case{3, 9}, Case{4, 12}, Case{7, 6}}) {
    SCOPED_TRACE(c.buildIndex);
    RivalFixture f(c.buildIndex);
    for (int k = 1; k <= 12; ++k)
      f.obstacle({0.0f, 0.0f, 20.0f + static_cast<float>(k)});
    f.activate();
    f.frames(1);
    for (int k = 1; k <= 12; ++k)
      EXPECT_FLOAT_EQ(f.rival->obstacleDistance(k),
                      k <= c.slots ? 20.0f + static_cast<float>(k) : 100.0f)
          << "slot " << k;
  }
}

TEST(RivalHorse, Movement5NamesItsSlotsFromZero) {
  Engine e;
  auto scene = std::make_unique<Scene>("snow", 4);
  SceneObject& horse = scene->create("Horse5");
  auto& rival = horse.add<Movement5>();
  for (const char* n : {"PointUp5", "PointDown5", "Point6"})
    scene->create(n);
  for (int k = 1; k <= 12; ++k) {
    SceneObject& o = scene->create("Obstacle");
    o.setTag("Enemy");
    o.setPosition({0.0f, 0.0f, 30.0f + static_cast<float>(k)});
  }
  e.scenes.setActive(std::move(scene));
  e.step(Dt);
  EXPECT_FLOAT_EQ(rival.DistanceObj0, 31.0f);
  EXPECT_FLOAT_EQ(rival.DistanceObj11, 42.0f);
  EXPECT_FLOAT_EQ(rival.speed, 13.0f);
}

TEST(RivalHorse, StandsStillWhileTheTrackHasTooFewObstacles) {
  RivalFixture f(3); // mountain: nine slots
  // A close obstacle would start a jump at once if the step went that far.
  f.obstacle({0.0f, 0.0f, -5.0f});
  f.obstacle({0.0f, 0.0f, 30.0f});
  f.obstacle({0.0f, 0.0f, 40.0f});
  f.activate();
  f.frames(10);
  EXPECT_EQ(f.horse->position(), Vec3(0.0f));
  EXPECT_EQ(f.rival->state(), RivalHorse::Running);
  EXPECT_FLOAT_EQ(f.rival->obstacleDistance(1), 5.0f); // slots before the gap are fresh
  EXPECT_FLOAT_EQ(f.rival->obstacleDistance(3), 40.0f);
  EXPECT_FLOAT_EQ(f.rival->obstacleDistance(4), 0.0f); // never reached
  EXPECT_FLOAT_EQ(f.rival->obstacleDistance(10), 100.0f);
  EXPECT_FLOAT_EQ(f.rival->Distance, 0.0f); // measuring skipped too

  // Once the ninth obstacle exists the step runs in full: the close one starts a jump.
  for (int i = 0; i < 6; ++i)
    f.e.instantiate(*f.e.find("Obstacle"), FarAway, Quat(1, 0, 0, 0));
  f.frames(1);
  EXPECT_EQ(f.rival->state(), RivalHorse::Rising);
  EXPECT_FLOAT_EQ(f.rival->Distance, 500.0f);
  EXPECT_LT(f.horse->position().z, 0.0f);
}

// A rival in the air at `height` (put there before the first step) with an obstacle that
// makes it take off at once, so that the marker tests of that step apply to a flying rival.
TEST(RivalHorse, MarkersCountAsReachedStrictlyInsideTwoAndAHalf) {
  struct Case {
    float apexDistance;    // straight above the rival
    float landingDistance; // straight ahead on the ground
    int state;
    bool apexMoved;
    bool landingMoved;
  };
  const Case cases[] = {
      {2.5f, 14.0f, RivalHorse::Rising, false, false},
      {2.49f, 14.0f, RivalHorse::Descending, true, false},
      {8.0f, 2.5f, RivalHorse::Rising, false, false},
      {8.0f, 2.49f, RivalHorse::Running, false, true},
      // Both in one frame: both markers move and the rival ends running.
      {2.49f, 2.49f, RivalHorse::Running, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.apexDistance << " / " << c.landingDistance);
    RivalFixture f;
    f.apex->setPosition({0.0f, c.apexDistance, 0.0f});
    f.landing->setPosition({0.0f, 0.0f, -c.landingDistance});
    f.obstacle({0.0f, 0.0f, -5.0f});
    f.farObstacles(5);
    f.activate();
    f.e.time.timeScale = 0.0f;
    f.frames(1);
    EXPECT_EQ(f.rival->state(), c.state);
    EXPECT_EQ(f.rival->airborne(), c.state != RivalHorse::Running);
    EXPECT_EQ(f.apex->position(),
              c.apexMoved ? Vec3(0.0f, 3.0f, -11.5f) : Vec3(0.0f, c.apexDistance, 0.0f));
    EXPECT_EQ(f.landing->position(),
              Vec3(0.0f, 0.0f, -c.landingDistance - (c.landingMoved ? 11.5f : 0.0f)));
  }
}

TEST(RivalHorse, JumpsAnObstacleAndLandsRunningWithTheRightClips) {
  RivalFixture f;
  f.paceMarkers();
  f.obstacle({0.0f, 0.0f, -20.0f});
  f.farObstacles(5);
  f.activate();

  bool sawRise = false, sawDescent = false;
  int frame = 0;
  for (; frame < 600 && !(sawDescent && f.rival->state() == RivalHorse::Running); ++frame) {
    f.frames(1);
    switch (f.rival->state()) {
    case RivalHorse::Rising:
      sawRise = true;
      EXPECT_EQ(f.anim->currentClip(), "horse_jump");
      EXPECT_FLOAT_EQ(f.rival->speed, 22.0f);
      break;
    case RivalHorse::Descending:
      sawDescent = true;
      EXPECT_EQ(f.anim->currentClip(), "horse_galloping");
      EXPECT_FLOAT_EQ(f.rival->speed, 22.0f);
      break;
    default: break;
    }
  }
  ASSERT_TRUE(sawRise && sawDescent);
  EXPECT_EQ(f.rival->jumpCount, 1);
  EXPECT_FALSE(f.rival->airborne());
  EXPECT_EQ(f.anim->currentClip(), "horse_galloping");
  EXPECT_LT(f.horse->position().z, -22.0f); // came down beyond the obstacle
  EXPECT_EQ(f.horse->position().y, 0.0f);
  EXPECT_FLOAT_EQ(f.rival->speed, 12.0f);
}

TEST(RivalHorse, LandingPutsTheRivalOnTheGround) {
  // In the air 1.6 above the ground, the landing marker 2.4 away: reached, although the
  // rival is still well above the ground.
  RivalFixture f;
  f.horse->setPosition({0.0f, 1.6f, 0.0f});
  f.landing->setPosition({0.0f, 0.0f, -1.8f}); // distance sqrt(1.6² + 1.8²) ≈ 2.41
  f.obstacle({0.0f, 0.0f, -5.0f});
  f.farObstacles(5);
  f.activate();
  f.frames(1);
  EXPECT_EQ(f.rival->state(), RivalHorse::Running);
  EXPECT_EQ(f.horse->position().y, 0.0f);
  f.e.find("Obstacle")->setPosition(FarAway); // no second jump
  f.frames(30);
  EXPECT_EQ(f.horse->position().y, 0.0f);
  EXPECT_NEAR(f.horse->position().z, -12.0f * 31.0f / 60.0f, 1e-3f);
}

TEST(RivalHorse, FinishingInFlightStopsItWhereItIs) {
  RivalFixture f;
  f.target->setPosition({0.0f, 0.0f, -15.0f});
  f.obstacle({0.0f, 0.0f, -5.0f});
  f.farObstacles(5);
  f.activate();
  f.frames(20);
  ASSERT_EQ(f.rival->state(), RivalHorse::Finished);
  EXPECT_TRUE(f.rival->airborne());
  EXPECT_EQ(f.anim->currentClip(), "horse_Idle");
  const Vec3 stopped = f.horse->position();
  EXPECT_GT(stopped.y, 0.5f);
  EXPECT_LT(f.rival->Distance, 10.0f);
  f.frames(60);
  EXPECT_EQ(f.horse->position(), stopped);
  EXPECT_EQ(f.rival->state(), RivalHorse::Finished);
}

TEST(RivalHorse, StopsTenShortOfItsRunTarget) {
  RivalFixture f;
  f.target->setPosition({0.0f, 0.0f, -30.0f});
  f.farObstacles(6);
  f.activate();
  f.frames(240);
  EXPECT_EQ(f.rival->state(), RivalHorse::Finished);
  EXPECT_NEAR(f.horse->position().z, -20.0f, 0.21f); // 12 units/s: 0.2 per frame
  EXPECT_LT(f.rival->distanceToTarget(), 10.0f);
}

TEST(RivalHorse, EachRivalClassKeepsItsOwnRegistration) {
  RivalFixture f;
  f.farObstacles(6);
  SceneObject& other = f.scene->create("Horse2");
  auto& two = other.add<Movement2>();
  for (const char* n : {"Point4", "PointUp2", "PointDown2"})
    f.scene->create(n);
  f.activate();
  f.frames(1);
  EXPECT_EQ(Movement1::Instance.get(), f.rival);
  EXPECT_EQ(Movement2::Instance.get(), &two);
  EXPECT_TRUE(other.alive());
}

TEST(RivalHorse, RegistrationLapsesWithItsScene) {
  {
    RivalFixture f;
    f.activate();
    f.frames(1);
    ASSERT_TRUE(Movement1::Instance);
  }
  EXPECT_FALSE(Movement1::Instance);
}

TEST(RivalHorse, RemovesABoosterItTouchesAndKeepsItsSpeed) {
  RivalFixture f;
  f.farObstacles(6);
  SceneObject& booster = f.scene->create("Booster");
  booster.setTag("Boost");
  booster.setPosition({0.0f, 3.0f, -4.0f});
  auto& ball = booster.add<Collider>();
  ball.shape = Collider::Shape::Sphere;
  ball.radius = 0.8f;
  Handle<SceneObject> boosterHandle(&booster); // the booster is freed once destroyed
  f.activate();
  f.frames(30);
  EXPECT_FALSE(boosterHandle);
  EXPECT_EQ(f.e.findWithTag("Boost"), nullptr);
  EXPECT_EQ(f.rival->boosterCount, 1);
  EXPECT_FLOAT_EQ(f.rival->speed, 12.0f);
}

TEST(RivalHorse, EveryEntryIntoTheFinishTriggerSetsOnreach) {
  RivalFixture f;
  f.farObstacles(6);
  SceneObject& finish = f.scene->create("Finish");
  finish.setTag("Win");
  finish.setPosition({0.0f, 0.0f, -3.0f});
  auto& trigger = finish.add<Collider>();
  trigger.isTrigger = true;
  trigger.size = {20.0f, 8.0f, 1.0f};
  f.activate();
  f.frames(30);
  EXPECT_TRUE(f.rival->Onreach);
  EXPECT_EQ(f.rival->state(), RivalHorse::Running); // it runs on
  f.rival->Onreach = false;                         // as the results board does
  finish.setPosition({0.0f, 0.0f, -12.0f});
  f.frames(60);
  EXPECT_TRUE(f.rival->Onreach);
}

TEST(RivalHorse, TakesItsNameFromTheStoreOrTheDefault) {
  {
    RivalFixture f;
    f.activate();
    f.frames(1);
    EXPECT_EQ(f.rival->MyName, "player 1");
  }
  RivalFixture f;
  f.e.prefs().setString(keys::playerName(1), "Dobbin");
  f.activate();
  f.frames(1);
  EXPECT_EQ(f.rival->MyName, "Dobbin");
}

TEST(RivalHorse, MissingPointsAreReportedAndTheRivalStandsStill) {
  LogCapture log;
  RivalFixture f;
  f.landing->setName("Elsewhere");
  f.farObstacles(6);
  f.activate();
  f.frames(10);
  EXPECT_TRUE(log.contains("\"PointDown1\""));
  EXPECT_EQ(f.horse->position(), Vec3(0.0f));
}

} // namespace
} // namespace gallop::game
