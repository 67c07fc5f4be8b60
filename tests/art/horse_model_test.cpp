// The horse model's proportions and poses: sized to its collider, hooves on the ground
// when planted, rider's head high enough to meet boosters hanging at 3 m.

#include "art/horse_model.h"
#include "engine/anim/animator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace gallop::art {
namespace {

// The meshes are built once in the constructor, while each call to pose() overwrites the matrices.
// hoofY() reads whatever pose was set last, so pose() has to come first, and a height must be
// saved before the next pose, as the jump test does with the standing one.
struct Posed {
  std::array<MeshBuilder, HorsePartCount> parts;
  std::array<Mat4, HorsePartCount> matrices;
  Posed(int variant, bool marked, HorseDetail detail = HorseDetail::Full) {
    buildHorseParts(variant, marked, parts, detail);
  }
  Bounds pose(const HorsePose& p) {
    horsePartMatrices(p, 0.0f, matrices);
    return posedHorseBounds(parts, matrices);
  }
  // Lowest point of one leg's lower segment (its hoof), model space.
  float hoofY(int leg) const {
    // Steps two enumerators per leg, so leg 3 lands on FrontLeftLower + 6. This holds only while
    // the lower segments stay two apart in HorsePart; another part put between them would make it
    // measure the wrong mesh.
    const size_t i = static_cast<size_t>(HorsePart::FrontLeftLower) + static_cast<size_t>(leg) * 2;
    float y = 1e9f;
    for (const Vertex& v : parts[i].vertices)
      y = std::min(y, (matrices[i] * Vec4(v.position, 1)).y);
    return y;
  }
};

TEST(HorseModel, GallopKeepsItsSizeAndReachesBoosterHeight) {
  Posed horse(0, false);
  const Bounds standing = horse.pose(idlePose(0.0f));
  EXPECT_NEAR(standing.size().z, 2.5f, 0.25f) << "nose to tail";
  EXPECT_NEAR(standing.min.y, 0.0f, 0.03f) << "hooves on the ground";
  // Each extreme starts where the first sample is sure to replace it. The 40 phases run from 0 to
  // 0.975. The highest point needs to reach 3 m in one sample only, while the lowest must stay
  // above -0.05 m in all of them.
  float lowest = 1e9f, highest = -1e9f, shortest = 1e9f, longest = 0.0f, widest = 0.0f;
  for (int i = 0; i < 40; ++i) {
    const Bounds b = horse.pose(gallopPose(static_cast<float>(i) / 40.0f));
    lowest = std::min(lowest, b.min.y);
    highest = std::max(highest, b.max.y);
    shortest = std::min(shortest, b.size().z);
    longest = std::max(longest, b.size().z);
    widest = std::max(widest, b.size().x);
  }
  EXPECT_GE(highest, 3.0f) << "the rider must meet a booster hanging at 3 m";
  EXPECT_LE(highest, 3.3f);
  EXPECT_GT(lowest, -0.05f) << "no hoof sinks into the ground";
  EXPECT_GT(shortest, 2.2f);
  EXPECT_LT(longest, 3.6f) << "legs at full stretch included";
  EXPECT_LT(widest, 1.4f) << "within the collider's width";
}

// Every level of detail: the lighter meshes must stand, gallop and reach as the full one.
class HorseDetailLevels : public ::testing::TestWithParam<HorseDetail> {};

TEST_P(HorseDetailLevels, PlantedHoovesStandOnTheGround) {
  Posed horse(2, true, GetParam());
  for (int i = 0; i < 60; ++i) {
    const HorsePose p = gallopPose(static_cast<float>(i) / 60.0f);
    horse.pose(p);
    for (int leg = 0; leg < 4; ++leg) {
      // Legs that are lifting or landing are passed over, as only a nearly full plant promises
      // contact. The idle pose below has no such condition: all four hooves must be down.
      if (p.legs[static_cast<size_t>(leg)].plant > 0.99f) {
        EXPECT_NEAR(horse.hoofY(leg), 0.0f, 0.04f) << "phase " << i << " leg " << leg;
      }
    }
  }
  horse.pose(idlePose(0.7f));
  for (int leg = 0; leg < 4; ++leg)
    EXPECT_NEAR(horse.hoofY(leg), 0.0f, 0.04f) << "leg " << leg;
}

TEST_P(HorseDetailLevels, LighterMeshesKeepTheFullOnesOutlineThroughAStride) {
  for (int variant = 0; variant < 6; ++variant) {
    Posed full(variant, false), lean(variant, false, GetParam());
    size_t fullTriangles = 0, leanTriangles = 0;
    for (size_t p = 0; p < full.parts.size(); ++p) {
      fullTriangles += full.parts[p].triangles();
      leanTriangles += lean.parts[p].triangles();
      if (p != static_cast<size_t>(HorsePart::Marker)) {
        EXPECT_FALSE(lean.parts[p].vertices.empty()) << "variant " << variant << " part " << p;
      }
    }
    // Full is one of the levels run and cannot be lighter than itself. At the others less than
    // half the triangles may remain: against 1000, 499 passes and 500 does not.
    if (GetParam() != HorseDetail::Full) {
      EXPECT_LT(leanTriangles * 2, fullTriangles);
    }
    for (float phase : {0.0f, 0.3f, 0.55f, 0.8f}) {
      const Bounds a = full.pose(gallopPose(phase)), b = lean.pose(gallopPose(phase));
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(a.min[k], b.min[k], 0.06f) << "variant " << variant << " phase " << phase;
        EXPECT_NEAR(a.max[k], b.max[k], 0.06f) << "variant " << variant << " phase " << phase;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, HorseDetailLevels,
                         ::testing::Values(HorseDetail::Full, HorseDetail::Medium,
                                           HorseDetail::Coarse));

TEST(HorseModel, EveryPartIsDrawnByExactlyOneLevelAtAnyDistance) {
  ModelLibrary::shared().clear();
  // Marked, so that the marker has a mesh as well; without one it would count 0 below and fail the
  // check for exactly one.
  const ModelHandle h = horseModel(3, true);
  const ModelMesh* mesh = ModelLibrary::shared().mesh(h);
  ASSERT_NE(mesh, nullptr);
  // The list takes each threshold itself and 1 cm before it. A part's range includes shownFrom and
  // excludes shownUntil, so at the threshold only the lighter mesh should count: 0 would be a
  // hole, 2 a part drawn twice.
  for (float distance : {0.0f, 20.0f, HorseDetailFrom[0] - 0.01f, HorseDetailFrom[0], 45.0f,
                         HorseDetailFrom[1] - 0.01f, HorseDetailFrom[1], 400.0f}) {
    std::array<int, HorsePartCount> shown{};
    for (const ModelPart& p : mesh->parts)
      if (distance >= p.shownFrom && distance < p.shownUntil && p.count > 0)
        ++shown[static_cast<size_t>(p.channel)];
    for (size_t c = 0; c < shown.size(); ++c)
      EXPECT_EQ(shown[c], 1) << "part " << c << " at " << distance << " m";
  }
  ModelLibrary::shared().clear();
}

TEST(HorseModel, GallopHasFourBeatsAndAMomentInTheAir) {
  // Count the legs in stance across the stride: never all four at once, sometimes none.
  int airborne = 0;
  for (int i = 0; i < 100; ++i) {
    const HorsePose p = gallopPose(static_cast<float>(i) / 100.0f);
    int planted = 0;
    for (const LegPose& l : p.legs)
      planted += l.plant > 0.5f ? 1 : 0;
    EXPECT_LT(planted, 4);
    airborne += planted == 0 ? 1 : 0;
  }
  EXPECT_GT(airborne, 5);
}

TEST(HorseModel, JumpTucksTheFrontLegsUp) {
  Posed horse(1, false);
  horse.pose(idlePose(0.0f));
  const float standingFront = std::min(horse.hoofY(0), horse.hoofY(1));
  horse.pose(jumpPose(0.35f));
  // The lower of the two front hooves is compared, so both have to rise by more than 0.4 m.
  EXPECT_GT(std::min(horse.hoofY(0), horse.hoofY(1)), standingFront + 0.4f);
}

TEST(HorseModel, AnimatorPoseBlendsPreviousIntoCurrent) {
  Animator anim;
  anim.clips = {{"horse_galloping", 0.6f, true}, {"horse_jump", 0.8f, false}};
  anim.play("horse_galloping");
  const HorsePose gallop = animatorPose(&anim, 0.0f);
  EXPECT_FLOAT_EQ(gallop.pitch, gallopPose(0.0f).pitch);
  anim.crossFade("horse_jump", 0.3f); // weight 0: still the gallop's pose
  // No time is advanced after the cross-fade starts, so the jump has no share in the blend yet and
  // the legs must not snap.
  const HorsePose start = animatorPose(&anim, 0.0f);
  EXPECT_NEAR(start.legs[0].upper, gallop.legs[0].upper, 1e-5f);
  // Without an animator, or with an unknown clip name, the horse stands.
  EXPECT_FLOAT_EQ(animatorPose(nullptr, 1.0f).neck, idlePose(1.0f).neck);
  // The second argument is the one that counts here: the fallback idles at 0.5, not at 1.0.
  EXPECT_FLOAT_EQ(clipPose("trot", 0.5f, 1.0f).neck, idlePose(0.5f).neck);
}

TEST(HorseModel, EveryVariantBuildsAndTheMarkerOnlyWhenMarked) {
  // Beyond the 0 to 5 used by the outline test, -7, 6 and 99 must still give a whole horse.
  for (int variant : {-7, 0, 1, 2, 3, 4, 5, 6, 99}) {
    std::array<MeshBuilder, HorsePartCount> parts;
    buildHorseParts(variant, false, parts);
    for (size_t i = 0; i < parts.size(); ++i) {
      if (i == static_cast<size_t>(HorsePart::Marker))
        EXPECT_TRUE(parts[i].vertices.empty());
      else
        EXPECT_FALSE(parts[i].vertices.empty()) << "variant " << variant << " part " << i;
    }
    buildHorseParts(variant, true, parts);
    EXPECT_FALSE(parts[static_cast<size_t>(HorsePart::Marker)].vertices.empty());
  }
}

} // namespace
} // namespace gallop::art
