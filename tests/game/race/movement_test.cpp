/*
 * Drives the player's horse through the hand-built race scene and checks its speed, jumps,
 * steering, contacts, camera and sounds. A test changes the scene or the horse's fields, or
 * presses a button, then runs frames and reads the result back. Frames of zero length are used for
 * exact thresholds, since they evaluate states without moving the horse; real frames are used
 * where distance or flight matters. Contacts and requests may show their effect only in a later
 * frame, so the order of steps and checks counts.
 */
#include "tests/game/race/race_fixture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace gallop;
using namespace gallop::game;
using namespace gallop::game::test;

namespace {

// Runs frames until `done` holds (at most `limit` frames); returns the frames run.
template <class F> int stepUntil(RaceFixture& f, F done, int limit = 600) {
  int n = 0;
  // Reaching the limit is not reported as a failure, so callers check the awaited state again
  // afterwards. The condition is tested first: if it already holds, no frame runs and the result
  // is 0.
  while (!done() && n < limit) {
    f.step();
    ++n;
  }
  return n;
}

} // namespace

TEST(Movement, StartsRunningAtTenAndGallopsTowardItsTarget) {
  RaceFixture f;
  EXPECT_EQ(Movement::Instance.get(), f.r.mv);
  EXPECT_EQ(f.e.time.timeScale, 1.0f);
  EXPECT_FLOAT_EQ(f.r.mv->speed, 10.0f);
  // Six frames of 1/60 s at speed 10 cover 1.0 unit, toward -z.
  f.step(6);
  EXPECT_NEAR(f.r.horse->position().z, -1.0f, 1e-4f);
  EXPECT_EQ(f.r.horse->get<Animator>()->currentClip(), "horse_galloping");
}

TEST(Movement, BoostSpeedFollowsTheRoundedTimer) {
  struct Case {
    float timer;
    float speed;
  };
  // 4.5 still counts as boosted because it rounds to the even 4, while 4.51 rounds to 5 and ends
  // the boost.
  const Case cases[] = {{0.0f, 20.0f}, {4.5f, 20.0f}, {4.51f, 10.0f}, {5.0f, 10.0f}, {6.0f, 10.0f}};
  RaceFixture f;
  for (const Case& c : cases) {
    f.r.mv->timer = c.timer;
    // A zero-length frame keeps passing time from shifting the timer off the value under test.
    f.settle();
    EXPECT_FLOAT_EQ(f.r.mv->speed, c.speed) << c.timer;
  }
}

// All distance tests are strict: exactly 10 from the run target and exactly 1 from a
// marker do not count.
TEST(Movement, FinishAndMarkerThresholdsAreStrict) {
  {
    RaceFixture f;
    // The horse stays at z 0 through the zero-length frames, so this puts the target exactly 10
    // away.
    f.r.point1->setPosition({HorseX, 0.0f, -10.0f});
    f.settle();
    EXPECT_EQ(f.r.mv->move, Movement::Running);
    EXPECT_FALSE(f.r.mv->OnSuccess);
    f.r.point1->setPosition({HorseX, 0.0f, -9.99f});
    f.settle();
    EXPECT_EQ(f.r.mv->move, Movement::Finished);
    EXPECT_TRUE(f.r.mv->OnSuccess);
    EXPECT_EQ(f.r.horse->get<Animator>()->currentClip(), "horse_Idle");
  }
  {
    RaceFixture f;
    f.r.gm->Button_Jump();
    // Straight above the horse, so the height alone is the distance: exactly 1 here, 0.99 below.
    f.r.pointUp->setPosition({HorseX, 1.0f, 0.0f});
    f.settle();
    EXPECT_EQ(f.r.mv->move, Movement::Rising);
    f.r.pointUp->setPosition({HorseX, 0.99f, 0.0f});
    f.settle();
    EXPECT_EQ(f.r.mv->move, Movement::Descending);
  }
}

// A whole jump: rise to the apex marker, descend to the landing marker; each reached
// marker is put 13.5 further down the track at its height, and the horse lands on the
// ground (it reaches the landing marker up to a unit above it).
TEST(Movement, JumpFliesBothLegsAndRearmsTheMarkers) {
  RaceFixture f;
  f.r.gm->Button_Jump();
  stepUntil(f, [&] { return f.r.mv->move != Movement::Rising; });
  ASSERT_EQ(f.r.mv->move, Movement::Descending);
  // No pace markers are attached in this scene, so the whole shift comes from the jump: -10 - 13.5
  // = -23.5, and for the landing marker -16 - 13.5 = -29.5.
  EXPECT_EQ(f.r.pointUp->position(), Vec3(HorseX, 3.0f, -23.5f));
  EXPECT_FLOAT_EQ(f.r.mv->speed, 17.0f);
  EXPECT_EQ(f.r.horse->get<Animator>()->currentClip(), "horse_jump");

  stepUntil(f, [&] { return !f.r.mv->Onjump; });
  EXPECT_EQ(f.r.mv->move, Movement::Running);
  EXPECT_EQ(f.r.pointDown->position(), Vec3(HorseX, 0.0f, -29.5f));
  EXPECT_EQ(f.r.horse->position().y, 0.0f);
  EXPECT_EQ(f.r.mv->jumpCount, 1);

  f.step(30);
  EXPECT_EQ(f.r.horse->position().y, 0.0f) << "gallops along the ground after landing";
  EXPECT_EQ(f.r.mv->jumpCount, 1);
}

TEST(Movement, FinishInFlightStopsInTheAir) {
  RaceFixture f;
  // From 12 away the horse comes within 10 after little more than two units, long before it nears
  // the apex marker about 10.4 away, so the finish falls in the rise.
  f.r.point1->setPosition({HorseX, 0.0f, -12.0f});
  f.r.gm->Button_Jump();
  stepUntil(f, [&] { return f.r.mv->move == Movement::Finished; });
  ASSERT_EQ(f.r.mv->move, Movement::Finished);
  const Vec3 stopped = f.r.horse->position();
  EXPECT_GT(stopped.y, 0.0f);
  f.step(30);
  EXPECT_EQ(f.r.horse->position(), stopped);
  // The jump flag stays set because the landing marker was never reached.
  EXPECT_TRUE(f.r.mv->Onjump);
  EXPECT_EQ(f.r.mv->move, Movement::Finished);
}

// Steering: a pending request moves the horse and its four points by 0.2; the bound is
// tested before the step, so the horse can end up 0.2 beyond it.
TEST(Movement, SteeringWithinTheLaneBounds) {
  struct Case {
    const char* name;
    int buildIndex;
    float x;
    bool left, right; // button requests in the same frame
    float expected;
  };
  // Left raises x and right lowers it. With both requested at 307, left is refused and right then
  // gives 306.8; the opposite order would end at 307 again.
  const Case cases[] = {
      {"left at the bound", 2, 307.0f, true, false, 307.0f},
      {"left just inside overshoots", 2, 306.9f, true, false, 307.1f},
      {"right at the bound", 2, 250.0f, false, true, 250.0f},
      {"right just inside overshoots", 2, 250.1f, false, true, 249.9f},
      {"both buttons: left, then right", 2, 307.0f, true, true, 306.8f},
      {"mountain bounds", 3, 806.9f, true, false, 807.1f},
      {"snow bounds", 4, 200.1f, false, true, 199.9f},
      {"no track: left only below 0", 7, 0.0f, true, false, 0.0f},
      {"no track: right only above 0", 7, 0.0f, false, true, 0.0f},
      {"no track: left from below 0", 7, -1.0f, true, false, -0.8f},
  };
  for (const Case& c : cases) {
    // The scene name is the same in each case, so the bounds can only follow the build index.
    RaceFixture f(c.buildIndex, "track");
    std::vector<SceneObject*> moved = {f.r.horse, f.r.point1, f.r.pointUp, f.r.pointDown,
                                       f.r.point1up};
    // Steering shifts each object relative to its own place, so they need a common start to share
    // one expected x.
    for (SceneObject* o : moved)
      o->setPosition({c.x, o->position().y, o->position().z});
    f.r.mv->Onleft = c.left;
    f.r.mv->Onright = c.right;
    f.settle();
    for (SceneObject* o : moved)
      EXPECT_NEAR(o->position().x, c.expected, 1e-3f) << c.name;
    // A request is used up even when the bound refuses the step.
    EXPECT_FALSE(f.r.mv->Onleft);
    EXPECT_FALSE(f.r.mv->Onright);
  }
}

TEST(Movement, HeldArrowsStepEveryFrameAndLeftWinsWhenBothAreHeld) {
  RaceFixture f;
  f.e.input.keyDown(Key::Left);
  f.e.input.keyDown(Key::Right);
  f.settle();
  f.settle();
  // Two frames of 0.2 to the left; had both keys acted, the steps would have cancelled out. The
  // frames have zero length, so the step does not scale with frame time.
  EXPECT_NEAR(f.r.horse->position().x, HorseX + 0.4f, 1e-3f);
  f.e.input.keyUp(Key::Left);
  f.settle();
  EXPECT_NEAR(f.r.horse->position().x, HorseX + 0.2f, 1e-3f);
}

TEST(Movement, ZoomSetsTheChaseCameraAndTheImages) {
  struct Case {
    bool zoom;
    float distance, height, offset;
  };
  const Case cases[] = {{true, 20.0f, 20.0f, 4.0f}, {false, 30.0f, 30.0f, 0.75f}};
  RaceFixture f;
  for (const Case& c : cases) {
    f.r.mv->Onzoom = c.zoom;
    f.settle();
    EXPECT_EQ(f.r.chase->distance, c.distance);
    EXPECT_EQ(f.r.chase->height, c.height);
    EXPECT_EQ(f.r.chase->heightOffset, c.offset);
    EXPECT_EQ(f.r.imagePlus->activeSelf(), !c.zoom);
    EXPECT_EQ(f.r.imageMinus->activeSelf(), c.zoom);
  }
}

TEST(Movement, ContactsWithBoosterObstacleAndFinish) {
  RaceFixture f;
  Scene& s = f.e.scenes.active();
  auto place = [&](const char* name, const char* tag, float z, bool trigger) {
    SceneObject& o = s.create(name);
    o.setTag(tag);
    o.setPosition({HorseX, 0.0f, z});
    Collider& c = o.add<Collider>();
    c.size = {4.0f, 2.0f, 0.5f};
    c.center = {0.0f, 1.0f, 0.0f};
    c.isTrigger = trigger;
    return &o;
  };
  SceneObject* booster = place("Booster", "Boost", -3.0f, false);
  SceneObject* finish = place("Finish", "Win", -6.0f, true);
  SceneObject* obstacle = place("Rock", "Enemy", -12.0f, false);
  // The raw pointer dangles once the booster is freed, whereas the handle then tests false.
  Handle<SceneObject> boosterHandle(booster);

  stepUntil(
      f, [&] { return f.r.mv->boosterCount > 0; }, 120);
  EXPECT_FALSE(boosterHandle) << "the booster is gone for every horse";
  EXPECT_EQ(f.r.mv->timer, 0.0f);
  EXPECT_EQ(f.r.mv->boosterCount, 1);
  // The contact only resets the timer; the speed is derived from it in the following step.
  f.step();
  EXPECT_FLOAT_EQ(f.r.mv->speed, 20.0f);

  stepUntil(
      f, [&] { return f.r.mv->Onreach; }, 120);
  EXPECT_TRUE(f.r.mv->Onreach);
  EXPECT_EQ(f.r.mv->move, Movement::Running) << "the finish trigger does not stop the horse";
  (void)finish;

  stepUntil(
      f, [&] { return f.r.mv->OnLose; }, 120);
  ASSERT_TRUE(f.r.mv->OnLose);
  EXPECT_EQ(f.e.time.timeScale, 1.0f) << "the race freezes only at the next step";
  f.step();
  EXPECT_EQ(f.e.time.timeScale, 0.0f);
  EXPECT_TRUE(obstacle->alive());
}

// The jump sound starts once per take-off, not every frame of the rise.
TEST(Movement, JumpSoundStartsOncePerRise) {
  RaceFixture f;
  // Discards a restart left over from setup, so that the loop counts only those of the jump.
  f.r.jumpSource->takeRestart();
  int restarts = 0;
  f.r.gm->Button_Jump();
  // At the flight speed of 17, 20 frames cover about 5.7 units, too few to reach the apex marker,
  // so the loop stays within the rise.
  for (int i = 0; i < 20; ++i) {
    f.step();
    restarts += f.r.jumpSource->takeRestart() ? 1 : 0;
  }
  ASSERT_EQ(f.r.mv->move, Movement::Rising);
  EXPECT_EQ(restarts, 1);
  EXPECT_TRUE(f.r.jumpSource->isPlaying());
  EXPECT_EQ(f.r.mv->jumpCount, 1);
}

// Paused or lost, the step keeps running at frame time 0 but leaves the running and jump
// sounds off.
TEST(Movement, SoundsStayOffWhileFrozen) {
  for (bool rising : {false, true}) {
    RaceFixture f;
    if (rising) {
      f.r.gm->Button_Jump();
      f.step(3);
    }
    // The running sound is on even during the rise, so its silence below is the work of the pause.
    EXPECT_TRUE(f.r.soundRun->activeSelf());
    f.r.gm->Button_Paused();
    f.step(5);
    EXPECT_FALSE(f.r.soundRun->activeSelf()) << rising;
    EXPECT_FALSE(f.r.soundJump->activeSelf()) << rising;
    EXPECT_EQ(f.r.mv->jumpCount, rising ? 1 : 0);
  }
}

TEST(Movement, SoundSwitchOffKeepsTheRaceSilent) {
  // The fixture stores the sound setting of 0 before it builds and starts the race, so the first
  // frame already sees it.
  RaceFixture f(2, "sand", 0);
  f.r.gm->Button_Jump();
  f.step(5);
  EXPECT_FALSE(f.r.soundRun->activeSelf());
  EXPECT_FALSE(f.r.soundJump->activeSelf());
  EXPECT_EQ(f.r.mv->jumpCount, 1) << "a silent take-off still counts";
}
