// The rigid models fit the sizes the scene's colliders assume, at each level of detail.

#include "art/effect_models.h"
#include "art/obstacle_models.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace gallop::art {
namespace {

constexpr RigidDetail Levels[] = {RigidDetail::Near, RigidDetail::Coarse, RigidDetail::Far};

TEST(Models, ObstaclesFitTheColliderAndTheBoosterIsCentred) {
  for (const RigidDetail detail : Levels)
    for (std::string_view name : modelNames()) {
      SCOPED_TRACE(static_cast<int>(detail));
      MeshBuilder m;
      ASSERT_TRUE(buildModel(name, m, detail)) << name;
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
  EXPECT_FALSE(buildModel("horse", m, RigidDetail::Far));
  EXPECT_FALSE(buildModel("", m));
}

TEST(Models, RigidAndEffectModelsSwapToLighterMeshesWithNoGap) {
  ModelLibrary::shared().clear();
  std::vector<ModelHandle> handles;
  for (std::string_view name : modelNames())
    handles.push_back(rigidModel(name));
  for (const char* name : {"tumbleweed", "cloud", "snowdrift"})
    handles.push_back(effectModel(name));
  for (const ModelHandle h : handles) {
    SCOPED_TRACE(ModelLibrary::shared().key(h));
    const ModelMesh* mesh = ModelLibrary::shared().mesh(h);
    ASSERT_NE(mesh, nullptr);
    ASSERT_GE(mesh->parts.size(), 2u);
    // The parts follow each other without a gap or an overlap, each no heavier than the
    // one before it, the last one lighter than the first.
    const std::vector<ModelPart>& parts = mesh->parts;
    EXPECT_EQ(parts.front().shownFrom, 0.0f);
    EXPECT_GT(parts.back().shownUntil, 1e29f);
    for (size_t i = 0; i < parts.size(); ++i) {
      EXPECT_GT(parts[i].count, 0u);
      if (i == 0) continue;
      EXPECT_EQ(parts[i].shownFrom, parts[i - 1].shownUntil);
      EXPECT_LE(parts[i].count, parts[i - 1].count);
    }
    EXPECT_LT(parts.back().count, parts.front().count);
  }
  ModelLibrary::shared().clear();
}

TEST(Models, NoModelKeepsAFaceTheRaceCameraNeverSees) {
  for (const RigidDetail detail : Levels)
    for (std::string_view name : modelNames()) {
      MeshBuilder m;
      ASSERT_TRUE(buildModel(name, m, detail));
      // The race camera follows from behind (+z) and above: no face pointing down, none
      // pointing away and down, and none of the booster's back (it is turned to the camera).
      int down = 0, away = 0, back = 0;
      for (const Vertex& v : m.vertices) {
        const Vec3 n = v.unitNormal();
        down += n.y < -0.95f ? 1 : 0;
        away += glm::dot(n, glm::normalize(Vec3(0.0f, -0.423f, -0.906f))) >= 0.9f ? 1 : 0;
        back += n.z < -0.2f ? 1 : 0;
      }
      EXPECT_EQ(down, 0) << name;
      EXPECT_EQ(away, 0) << name;
      if (name == "booster") {
        EXPECT_EQ(back, 0);
      }
    }
}

} // namespace
} // namespace gallop::art
