/*
 * Checks wheel ground contact, vehicle speed and named material values on small hand-built scenes.
 * The wheel tests place objects and query the contact directly, without stepping, so the answer
 * must follow the current positions. The speed test moves the car between steps and reads the
 * speed measured by the following frame.
 */
#include "engine/core/scene.h"
#include "engine/fx/material.h"
#include "engine/fx/vehicle_controller.h"
#include "engine/fx/wheel_collider.h"
#include "engine/physics/physics.h"
#include "engine/runtime/engine.h"

#include <gtest/gtest.h>

using namespace gallop;

namespace {

constexpr float Dt = 1.0f / 60.0f;

} // namespace

TEST(WheelCollider, GroundedWithinSuspensionOfTheGround) {
  // The gap under the wheel is y - 0.5 and may be at most 0.3. At 0.8 it is exactly 0.3 and still
  // counts; at 0.81 it does not. A wheel sunk to y = 0 keeps contact, but one at -1, wholly below
  // the ground, has none.
  struct Case {
    float y; // wheel centre height; radius 0.5, suspension 0.3
    bool grounded;
  } cases[] = {{0.5f, true}, {0.2f, true}, {0.8f, true}, {0.81f, false},
               {5, false},   {0.0f, true}, {-1, false}};
  Engine e;
  auto s = std::make_unique<Scene>("fixture", 0);
  auto& wheelObj = s->create("Wheel");
  auto& wheel = wheelObj.add<WheelCollider>();
  e.scenes.setActive(std::move(s));
  for (const auto& c : cases) {
    wheelObj.setPosition({3, c.y, 4});
    GroundHit hit;
    EXPECT_EQ(wheel.getGroundHit(hit), c.grounded) << "y=" << c.y;
    EXPECT_EQ(wheel.isGrounded(), c.grounded) << "y=" << c.y;
    if (c.grounded) {
      EXPECT_EQ(hit.point, Vec3(3, 0, 4));
      // A null collider with a true result means the ground plane at y = 0.
      EXPECT_EQ(hit.collider, nullptr);
    }
  }
  // A height the table shows as grounded, so only the inactive state can explain the result.
  wheelObj.setPosition({3, 0.5f, 4});
  wheelObj.setActive(false);
  EXPECT_FALSE(wheel.isGrounded()) << "an inactive wheel reports no contact";
}

TEST(WheelCollider, StandsOnSolidCollidersButNotOnItsOwnVehicle) {
  Engine e;
  auto s = std::make_unique<Scene>("fixture", 0);
  auto& platform = s->create("Platform");
  platform.setPosition({0, 1, 0});
  auto& box = platform.add<Collider>();
  box.size = {10, 2, 10}; // top at y = 2
  auto& ghost = s->create("Trigger").add<Collider>();
  // Reaches up to y = 10 and encloses the wheel, so it would disturb the result if triggers
  // counted as ground.
  ghost.size = {10, 20, 10};
  ghost.isTrigger = true;
  auto& car = s->create("Car");
  car.setPosition({0, 2.9f, 0});
  auto& chassis = car.add<Collider>(); // a slab just under the axles, always within reach
  // Spans y 1.9 to 2.3 while the wheel's bottom is at 2.1. Its top is higher than the platform's,
  // so it would win if the wheel's own vehicle were not left out.
  chassis.center = {0, -0.8f, 0};
  chassis.size = {4, 0.4f, 6};
  auto& wheelObj = car.addChild("Wheel");
  wheelObj.setLocalPosition({1, -0.3f, 1}); // centre at y 2.6: bottom 0.1 above the platform
  auto& wheel = wheelObj.add<WheelCollider>();
  e.scenes.setActive(std::move(s));

  GroundHit hit;
  ASSERT_TRUE(wheel.getGroundHit(hit));
  EXPECT_EQ(hit.collider, &box);
  EXPECT_NEAR(hit.point.y, 2.0f, 1e-5f);
  EXPECT_NEAR(hit.distance, 0.1f, 1e-5f);

  car.setPosition({0, 4, 0}); // lifted: neither the platform nor the car's body counts
  EXPECT_FALSE(wheel.getGroundHit(hit));
  // The earlier call left the box in hit; a miss must clear it.
  EXPECT_EQ(hit.collider, nullptr);
  car.setPosition({20, 2.9f, 0}); // driven off the platform, high above the ground plane
  EXPECT_FALSE(wheel.isGrounded());
}

TEST(VehicleController, ReportsSpeedFromMovementOverScaledTime) {
  Engine e;
  auto s = std::make_unique<Scene>("fixture", 0);
  auto& car = s->create("Car");
  auto& vc = car.add<VehicleController>();
  e.scenes.setActive(std::move(s));
  e.step(Dt);
  EXPECT_FLOAT_EQ(vc.currentSpeed(), 0.0f) << "nothing measured on the first frame";

  // 0.2 m in 1/60 s gives 12 m/s.
  car.setPosition({0.0f, 0.0f, -0.2f}); // 12 m/s down the track
  e.step(Dt);
  EXPECT_NEAR(vc.currentSpeed(), 12.0f, 1e-3f);
  EXPECT_NEAR(vc.velocity().z, -12.0f, 1e-3f);

  car.setPosition({0.05f, 0.0f, -0.2f});
  // 0.05 m in 1/120 s of scaled time is 6 m/s; unscaled time would give 3.
  e.time.timeScale = 0.5f; // half a frame of scaled time: same move, twice the speed
  e.step(Dt);
  EXPECT_NEAR(vc.currentSpeed(), 6.0f, 1e-3f);

  e.time.timeScale = 0.0f;
  car.setPosition({5.0f, 0.0f, 0.0f});
  e.step(Dt);
  EXPECT_FLOAT_EQ(vc.currentSpeed(), 0.0f) << "paused: no speed, and no division by zero";
  e.time.timeScale = 1.0f;
  // The car does not move between these two steps. Speed stays 0 only if the paused frame still
  // noted the new position.
  e.step(Dt);
  EXPECT_FLOAT_EQ(vc.currentSpeed(), 0.0f) << "a move made while paused is not counted later";
}

TEST(Material, FloatParametersByName) {
  Engine e;
  auto s = std::make_unique<Scene>("fixture", 0);
  auto& m = s->create("Fill").add<MaterialComponent>().material;
  EXPECT_FLOAT_EQ(m.getFloat("_Cutoff", 0.5f), 0.5f);
  // Reading with a fallback must not create the parameter.
  EXPECT_FALSE(m.hasFloat("_Cutoff"));
  m.setFloat("_Cutoff", 0.25f);
  m.setFloat("_Glow", 2.0f);
  m.setFloat("_Cutoff", 1.02f);
  EXPECT_FLOAT_EQ(m.getFloat("_Cutoff"), 1.02f);
  EXPECT_FLOAT_EQ(m.getFloat("_Glow"), 2.0f);
  EXPECT_EQ(m.floats().size(), 2u) << "setting again overwrites";
}
