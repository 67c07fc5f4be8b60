// The follow camera (CameraFollow) and the right-button approach (ZoomInOut).
//
// Fixture: a scene with a target object and a camera object; the frame is 1/60 s.

#include "engine/runtime/engine.h"
#include "game/cameras/camera_follow.h"
#include "game/cameras/zoom_in_out.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace gallop::game {
namespace {

constexpr float Dt = 1.0f / 60.0f;

// The scene owns both objects and moves into the engine as a unique_ptr, so the raw pointers stay
// good for as long as that scene lives.
struct CameraFixture {
  Engine e;
  SceneObject* target = nullptr;
  SceneObject* cam = nullptr;
  CameraFixture() {
    auto s = std::make_unique<Scene>("cameras", 2);
    target = &s->create("Target");
    cam = &s->create("Camera");
    e.scenes.setActive(std::move(s));
  }
  // The camera's distance from the target along the ground.
  float groundDistance() const {
    Vec3 d = cam->position() - target->position();
    return std::hypot(d.x, d.z);
  }
};

TEST(LerpAngle, MovesAlongTheShorterArcAndClampsT) {
  // The expected angles are not wrapped: the result is the start plus a share of the shortest
  // turn. From 350 to 10 is a turn of +20, so half of it gives 360, not 0; from -170 to 170 is
  // -20, giving -190. An exact half turn goes upwards, 90 to -90 by way of 180, and a t of 2 or -1
  // acts as 1 or 0.
  struct Case {
    float from, to, t, expected;
  } cases[] = {
      {0, 350, 0.5f, -5}, {350, 10, 0.5f, 360}, {10, 350, 1, -10}, {-170, 170, 1, -190},
      {0, 90, 2, 90},     {0, 90, -1, 0},       {0, 720, 1, 0},    {90, -90, 0.5f, 180},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(lerpAngle(c.from, c.to, c.t), c.expected, 1e-4f)
        << c.from << " -> " << c.to << " by " << c.t;
}

TEST(CameraFollow, TurnsToward350ThroughTheShortArcAndSettlesBehindTheTarget) {
  CameraFixture f;
  auto& follow = f.cam->add<CameraFollow>();
  follow.target.reset(f.target);
  f.target->setPosition({5, 2, -40});
  f.target->setHeading(350.0f);
  f.cam->setPosition({5, 2, -50}); // heading 0: facing +z, toward the target
  f.e.step(Dt);
  // One frame: 3 × 1/60 of the 10-degree arc, toward negative angles.
  EXPECT_NEAR(f.cam->heading(), -10.0f * 3.0f * Dt, 1e-3f);
  EXPECT_NEAR(f.groundDistance(), 10.0f, 1e-3f) << "always at `distance` along the ground";
  // Each frame leaves 95% of the remaining arc, so after 600 frames nothing measurable is left.
  // The heading settles at -10 rather than 350 because the interpolated angle is not wrapped.
  for (int i = 0; i < 600; ++i)
    f.e.step(Dt);
  EXPECT_NEAR(f.cam->heading(), -10.0f, 1e-2f);
  EXPECT_NEAR(f.cam->position().y, 2.0f + 5.0f, 1e-2f);
  // The comparison is in three dimensions, so the pitch counts too: from 5 up and 10 back, a level
  // camera would reach only cos 26.6° = 0.89.
  const Vec3 toTarget = glm::normalize(f.target->position() - f.cam->position());
  EXPECT_NEAR(glm::dot(f.cam->forward(), toTarget), 1.0f, 1e-4f) << "faces the target";
}

TEST(CameraFollow, AtTimeScaleZeroHoldsHeadingAndHeightButKeepsItsPlace) {
  CameraFixture f;
  auto& follow = f.cam->add<CameraFollow>();
  follow.target.reset(f.target);
  f.target->setHeading(90.0f);
  f.cam->setPosition({0, 1, -10});
  // Turning and rising scale with the frame's time and stand still at 0, but the placing behind
  // the target must still run, or the camera would be left behind when the target moves.
  f.e.time.timeScale = 0.0f;
  f.e.step(Dt);
  const float heading = f.cam->heading();
  const Vec3 offset = f.cam->position() - f.target->position();
  EXPECT_NEAR(heading, 0.0f, 1e-4f);
  EXPECT_NEAR(f.cam->position().y, 1.0f, 1e-4f);
  f.target->setPosition({30, 0, -200}); // the target moves on while the game is frozen
  for (int i = 0; i < 30; ++i)
    f.e.step(Dt);
  EXPECT_NEAR(f.cam->heading(), heading, 1e-4f);
  const Vec3 now = f.cam->position() - f.target->position();
  EXPECT_NEAR(glm::length(now - offset), 0.0f, 1e-3f);
}

TEST(CameraFollow, WithoutTargetStaysPut) {
  CameraFixture f;
  f.cam->add<CameraFollow>();
  f.cam->setPosition({1, 2, 3});
  f.e.step(Dt);
  EXPECT_EQ(f.cam->position(), Vec3(1, 2, 3));
}

// The target stays at the origin and the camera starts on the +z axis, so the camera's z is its
// distance, and a negative z means it has passed the target.
struct ZoomFixture : CameraFixture {
  ZoomInOut* zoom = nullptr;
  explicit ZoomFixture(float startDistance, float movespeed = 35.0f) {
    zoom = &cam->add<ZoomInOut>();
    zoom->targetobject.reset(target);
    zoom->movespeed = movespeed;
    cam->setPosition({0, 0, startDistance});
  }
  // One frame, with a right-button press when `press` is true.
  void frame(bool press = false) {
    // beginFrame has to come first: it ends the previous frame's presses and would end the new one
    // if called after it. Down and up both fall before the step, so a click shorter than a frame
    // must still count.
    e.input.beginFrame();
    if (press) {
      e.input.pointerDown(-2, {10, 10}, false, true);
      e.input.pointerUp(-2, {10, 10});
    }
    e.step(Dt);
  }
};

TEST(ZoomInOut, ApproachStopsWithinTheMinimumDistanceAndNeverPassesTheTarget) {
  // At 35 units a second a frame moves 0.583, so from 100 the approach ends after 163 frames at
  // about 4.92. At 600 a frame moves 10, more than the 5.5 left, and the step is cut to end on the
  // target.
  struct Case {
    float start, movespeed;
    float lo, hi; // where the approach ends: the distance to the target
  } cases[] = {
      {100.0f, 35.0f, 5.0f - 35.0f * Dt, 5.0f}, // the first frame within 5
      {5.5f, 600.0f, 0.0f, 0.0f},               // one step is longer: lands on the target
      {4.0f, 35.0f, 4.0f, 4.0f},                // already within 5: nothing moves
  };
  for (const auto& c : cases) {
    ZoomFixture f(c.start, c.movespeed);
    f.frame(true);
    int frames = 0;
    while (f.zoom->approaching() && frames++ < 1000) {
      EXPECT_GE(f.cam->position().z, 0.0f) << "passed the target, start " << c.start;
      f.frame();
    }
    EXPECT_FALSE(f.zoom->approaching());
    const float d = f.cam->position().z;
    EXPECT_GE(d, c.lo - 1e-4f) << "start " << c.start;
    EXPECT_LE(d, c.hi + 1e-4f) << "start " << c.start;
  }
}

TEST(ZoomInOut, PressAt4UnitsEndsInTheSameFrame) {
  ZoomFixture f(4.0f);
  f.frame(true);
  EXPECT_FALSE(f.zoom->approaching());
  EXPECT_EQ(f.cam->position(), Vec3(0, 0, 4));
}

TEST(ZoomInOut, SecondPressStopsWhereItIsAndThirdGoesOn) {
  ZoomFixture f(100.0f);
  f.frame(true);
  f.frame();
  f.frame(true);
  const float stopped = f.cam->position().z;
  EXPECT_LT(stopped, 100.0f);
  EXPECT_FALSE(f.zoom->approaching());
  f.frame();
  EXPECT_EQ(f.cam->position().z, stopped);
  // The third press moves the camera within its own frame, so no extra step is needed before the
  // check.
  f.frame(true);
  EXPECT_LT(f.cam->position().z, stopped);
}

TEST(ZoomInOut, FollowsScaledTime) {
  ZoomFixture f(100.0f);
  f.e.time.timeScale = 0.0f;
  // The press is taken although time stands still; only the step, speed times a zero frame time,
  // comes to nothing.
  f.frame(true);
  f.frame();
  EXPECT_TRUE(f.zoom->approaching());
  EXPECT_EQ(f.cam->position().z, 100.0f);
}

TEST(ZoomInOut, WithoutTargetIgnoresThePress) {
  ZoomFixture f(100.0f);
  f.zoom->targetobject.reset();
  f.frame(true);
  EXPECT_FALSE(f.zoom->approaching());
  EXPECT_EQ(f.cam->position().z, 100.0f);
}

} // namespace
} // namespace gallop::game
