// The rigid models fit the sizes the scene's colliders assume, at each level of detail.

#include "art/effect_models.h"
#include "art/obstacle_models.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace gallop::art {
namespace {

TEST(Models, ObstaclesFitTheColliderAndTheBoosterIsCentred) {
  for (const bool coarse : {false, true})
    for (std::string_view name : modelNames()) {
      SCOPED_TRACE(coarse ? "coarse" : "detailed");
      MeshBuilder m;
      ASSERT_TRUE(buildModel(name, m, coarse)) << name;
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
  EXPECT_FALSE(buildModel("horse", m, true));
  EXPECT_FALSE(buildModel("", m));
}

TEST(Models, RigidAndEffectModelsSwapToALighterMeshWithNoGap) {
  ModelLibrary::shared().clear();
  struct Case {
    ModelHandle handle;
    float from;
  };
  std::vector<Case> cases;
  for (std::string_view name : modelNames())
    cases.push_back({rigidModel(name), RigidDetailFrom});
  for (const char* name : {"tumbleweed", "cloud", "snowdrift"})
    cases.push_back({effectModel(name), EffectDetailFrom});
  for (const Case& c : cases) {
    const ModelMesh* mesh = ModelLibrary::shared().mesh(c.handle);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->parts.size(), 2u);
    const ModelPart& near = mesh->parts[0];
    const ModelPart& far = mesh->parts[1];
    EXPECT_EQ(near.shownUntil, c.from);
    EXPECT_EQ(far.shownFrom, c.from);
    EXPECT_EQ(near.shownFrom, 0.0f);
    EXPECT_GT(far.shownUntil, 1e29f);
    EXPECT_LT(far.count, near.count) << ModelLibrary::shared().key(c.handle);
    EXPECT_GT(far.count, 0u);
  }
  ModelLibrary::shared().clear();
}

TEST(Models, NoModelShowsAFaceFromUnderneathAndTheBoosterHasNoBack) {
  for (const bool coarse : {false, true})
    for (std::string_view name : modelNames()) {
      MeshBuilder m;
      ASSERT_TRUE(buildModel(name, m, coarse));
      int down = 0, back = 0;
      for (const Vertex& v : m.vertices) {
        down += v.unitNormal().y < -0.95f ? 1 : 0;
        back += v.unitNormal().z < -0.2f ? 1 : 0;
      }
      EXPECT_EQ(down, 0) << name;
      if (name == "booster") {
        EXPECT_EQ(back, 0);
      }
    }
}

} // namespace
} // namespace gallop::art
