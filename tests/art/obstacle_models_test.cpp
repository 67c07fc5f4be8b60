// The rigid models fit the sizes the scene's colliders assume.

#include "art/obstacle_models.h"

#include <gtest/gtest.h>

#include <cmath>

namespace gallop::art {
namespace {

TEST(Models, ObstaclesFitTheColliderAndTheBoosterIsCentred) {
  for (std::string_view name : modelNames()) {
    MeshBuilder m;
    ASSERT_TRUE(buildModel(name, m)) << name;
    const Bounds b = m.bounds();
    if (name == "booster") {
      EXPECT_NEAR(b.size().x, 1.25f, 0.2f);
      EXPECT_NEAR(b.size().y, 1.25f, 0.2f);
      EXPECT_LT(glm::length(b.center()), 0.1f) << "the booster's origin is its centre";
      continue;
    }
    // A third of a lane across, jumpable, standing on the ground over its origin.
    EXPECT_GE(b.size().x, 14.0f) << name;
    EXPECT_LE(b.size().x, 17.0f) << name;
    EXPECT_LE(b.size().z, 2.6f) << name;
    EXPECT_GE(b.max.y, 1.25f) << name;
    EXPECT_LE(b.max.y, 1.65f) << name;
    EXPECT_LE(b.min.y, 0.05f) << name << " floats";
    EXPECT_GE(b.min.y, -0.4f) << name << " sinks into the ground";
    EXPECT_LT(std::abs(b.center().x), 1.0f) << name;
    EXPECT_LT(std::abs(b.center().z), 0.5f) << name;
  }
  MeshBuilder m;
  EXPECT_FALSE(buildModel("horse", m)) << "horses are built from parts";
  EXPECT_FALSE(buildModel("", m));
}

} // namespace
} // namespace gallop::art
