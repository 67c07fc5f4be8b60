// The fixed step: whatever the display rate the game steps 60 times a second, a stall
// slows it down, input reaches exactly one step, and drawing blends the last two steps.

#include "tests/engine/ui/ui_fixture.h"

#include "engine/runtime/fixed_step.h"

#include <gtest/gtest.h>

#include <cmath>

namespace gallop {
namespace {

using test::UiFixture;

TEST(FixedStep, SixtyStepsASecondAtEveryDisplayRate) {
  for (int rate : {24, 30, 50, 60, 75, 120, 144, 240}) {
    SCOPED_TRACE(rate);
    FixedStep clock;
    int steps = 0, most = 0;
    for (int frame = 0; frame < 3 * rate; ++frame) {
      const int n = clock.advance(1.0 / rate);
      steps += n;
      most = std::max(most, n);
      EXPECT_GE(clock.fraction(), 0.0f);
      EXPECT_LT(clock.fraction(), 1.0f);
    }
    EXPECT_EQ(steps, 180) << "three seconds";
    EXPECT_EQ(most, static_cast<int>(std::ceil(60.0 / rate)));
  }
  FixedStep clock;
  EXPECT_EQ(clock.advance(1.0 / 144), 0);
  EXPECT_NEAR(clock.fraction(), 60.0f / 144.0f, 1e-5f);
  EXPECT_EQ(clock.advance(-1.0), 0) << "time never runs backwards";
}

TEST(FixedStep, AStallRunsAFewStepsAndDropsTheRest) {
  FixedStep clock; // at most 4 a frame
  EXPECT_EQ(clock.advance(2.0), 4);
  EXPECT_EQ(clock.fraction(), 0.0f);
  EXPECT_EQ(clock.advance(1.0 / 60), 1) << "no backlog carried into the next frame";
  FixedStep unlimited;
  unlimited.maxSteps = 0;
  EXPECT_EQ(unlimited.advance(2.0), 120);
}

// Counts, in each step, the jump key presses it sees and the frame time it is given.
struct StepSpy : ComponentOf<StepSpy> {
  int steps = 0;
  int presses = 0;
  float lastDelta = -1.0f;
  void update() override {
    ++steps;
    if (engine().input.wasPressed(Key::Space)) ++presses;
    lastDelta = engine().time.deltaTime;
  }
};

struct FrameFixture : UiFixture {
  StepSpy* spy = &canvas->add<StepSpy>();
  int clicks = 0;
  Button& button = UiFixture::button(*canvas, "B", {640, 360}, {200, 100}, clicks);
  // Runs `n` displayed frames of a display at `rate` Hz; returns the steps they ran.
  int frames(int rate, int n = 1) {
    int steps = 0;
    for (int i = 0; i < n; ++i)
      steps += e.runFrame(1.0 / rate);
    return steps;
  }
};

TEST(FixedStep, APressReachesExactlyOneStepAtAnyRate) {
  for (int rate : {30, 60, 144, 15}) {
    SCOPED_TRACE(rate);
    FrameFixture f;
    f.frames(rate, 6); // settle: every component started
    f.e.input.keyDown(Key::Space);
    f.frames(rate, rate); // a second of frames, some with no step, some with several
    f.e.input.keyUp(Key::Space);
    f.frames(rate, rate);
    EXPECT_EQ(f.spy->presses, 1);
  }
}

TEST(FixedStep, ATapBetweenStepsIsOneClick) {
  struct Case {
    const char* what;
    bool upInALaterFrame;
  } cases[] = {{"down and up in one frame", false}, {"down and up in two frames", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FrameFixture f;
    f.frames(240, 10);
    // A 240 Hz display steps every fourth frame: line up just after a step, so the next
    // three frames run none.
    while (f.e.runFrame(1.0 / 240) == 0) {
    }
    f.e.input.pointerDown(-1, {640, 360});
    if (c.upInALaterFrame) {
      EXPECT_EQ(f.frames(240), 0);
      EXPECT_EQ(f.clicks, 0);
    }
    f.e.input.pointerUp(-1, {640, 360});
    EXPECT_EQ(f.frames(240), 0) << "no step yet, so no click yet";
    EXPECT_EQ(f.clicks, 0);
    f.frames(240, 10);
    EXPECT_EQ(f.clicks, 1);
  }
}

TEST(FixedStep, ComponentsSeeASixtiethTimesTheTimeScale) {
  FrameFixture f;
  f.frames(144, 10);
  for (auto [rate, scale] : {std::pair{30, 0.5f}, std::pair{144, 1.0f}, std::pair{30, 0.0f}}) {
    f.e.time.timeScale = scale;
    f.frames(rate, 10);
    EXPECT_FLOAT_EQ(f.spy->lastDelta, scale / 60.0f) << rate << " Hz, scale " << scale;
  }
}

TEST(FixedStep, DrawingBlendsTheLastTwoStepsOfWhatMoved) {
  Engine e;
  auto s = std::make_unique<Scene>("s", 1);
  SceneObject& mover = s->create("Mover");
  SceneObject& still = s->create("Still");
  still.setPosition({5, 0, 0});
  SceneObject& rider = mover.addChild("Rider");
  rider.setLocalPosition({0, 2, 0});
  e.scenes.setActive(std::move(s));
  e.step(Time::StepSeconds);

  // A step moves the mover (and so its rider) from x 0 to 1; a new object appears at x 9.
  struct Move : ComponentOf<Move> {
    SceneObject* made = nullptr;
    void update() override {
      object().setPosition(object().position() + Vec3(1, 0, 0));
      if (!made) {
        made = &world().scenes.active().create("Made");
        made->setPosition({9, 0, 0});
      }
    }
  };
  Move& move = mover.add<Move>();
  e.runFrame(Time::StepSeconds * 1.25); // one step, a quarter of the next one carried
  ASSERT_EQ(mover.position().x, 1.0f);
  const float a = e.time.interpolation;
  EXPECT_NEAR(a, 0.25f, 1e-4f);
  EXPECT_NEAR(mover.interpolatedPosition(a).x, 0.25f, 1e-5f);
  EXPECT_NEAR(rider.interpolatedPosition(a).x, 0.25f, 1e-5f) << "children follow";
  EXPECT_NEAR(rider.interpolatedPosition(a).y, 2.0f, 1e-5f);
  EXPECT_EQ(still.interpolatedPosition(a), still.position());
  EXPECT_EQ(move.made->interpolatedPosition(a), Vec3(9, 0, 0)) << "a new object is no move";
  EXPECT_EQ(mover.interpolatedPosition(1.0f), mover.position());

  move.setEnabled(false);
  e.runFrame(Time::StepSeconds);
  EXPECT_EQ(mover.interpolatedPosition(e.time.interpolation), mover.position())
      << "stood still in the latest step";

  // Hidden, moved far away and shown again within one step: it appears there, no streak.
  struct Reappear : ComponentOf<Reappear> {
    SceneObject* target = nullptr;
    void update() override {
      target->setActive(false);
      target->setPosition({100, 0, 0});
      target->setActive(true);
      setEnabled(false);
    }
  };
  still.add<Reappear>().target = move.made;
  e.runFrame(Time::StepSeconds * 1.5);
  EXPECT_EQ(move.made->interpolatedPosition(e.time.interpolation), Vec3(100, 0, 0));
}

} // namespace
} // namespace gallop
