// Procedural meshes: primitives face outward whatever the transform, models fit the sizes
// the scene's colliders assume, and sprites fit their atlas cells.

#include "engine/render/mesh_builder.h"
#include "engine/render/models.h"
#include "engine/render/sprites.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace gallop::render {
namespace {

// Every triangle's stored normal matches its winding and points away from `inside`.
void expectOutward(const MeshBuilder& m, const Vec3& inside, const std::string& what) {
  // An empty mesh would pass the loop below without checking a triangle.
  ASSERT_FALSE(m.vertices.empty()) << what;
  int wrong = 0;
  for (size_t i = 0; i + 2 < m.vertices.size(); i += 3) {
    const Vec3 a = m.vertices[i].position, b = m.vertices[i + 1].position,
               c = m.vertices[i + 2].position;
    const Vec3 n = m.vertices[i].normal;
    // Corners running counter-clockwise as seen from outside give a cross product that points
    // outward.
    const Vec3 winding = glm::normalize(glm::cross(b - a, c - a));
    if (glm::dot(winding, n) < 0.99f) ++wrong;
    // The line from `inside` to the triangle's centroid must lean the same way as the normal. This
    // holds for shapes whose faces can all be seen from that point, so a new shape needs an inner
    // point chosen with that in mind.
    if (glm::dot(n, (a + b + c) / 3.0f - inside) <= 0.0f) ++wrong;
  }
  EXPECT_EQ(wrong, 0) << what;
}

TEST(MeshBuilder, ClosedPrimitivesFaceOutwardUnderAnyTransform) {
  const Ring rings[] = {{{0, 0, -1}, 0.3f, 0.4f, 0.0f},
                        {{0, 0.1f, 0}, 0.5f, 0.5f, 0.2f},
                        {{0, 0, 1}, 0.2f, 0.3f, 0.0f}};
  const Vec2 outline[] = {{-1, -1}, {1, -1}, {1.2f, 0.5f}, {0, 1.4f}, {-1.2f, 0.5f}};
  struct Shape {
    const char* name;
    std::function<void(MeshBuilder&)> build;
    // Given before any transform; the loop below moves it with the same matrix as the mesh.
    Vec3 inside;
  };
  const Shape shapes[] = {
      {"box",
       [](MeshBuilder& m) {
         m.box({-1, 0, -2}, {1, 1, 2});
       },
       {0, 0.5f, 0}},
      {"cylinder",
       [](MeshBuilder& m) {
         m.cylinder({0, 0, 0}, 1, 0.5f, 2, 7);
       },
       {0, 1, 0}},
      {"cone",
       [](MeshBuilder& m) {
         m.cylinder({0, 0, 0}, 1, 0, 2, 5);
       },
       {0, 0.5f, 0}},
      {"cylinderBetween",
       [](MeshBuilder& m) {
         m.cylinderBetween({-1, 0, 0}, {1, 1, 0}, 0.3f, 0.2f, 6);
       },
       {0, 0.5f, 0}},
      {"beam",
       [](MeshBuilder& m) {
         m.beam({0, 0, 0}, {2, 1, 1}, 0.2f, 0.1f);
       },
       {1, 0.5f, 0.5f}},
      {"sphere",
       [](MeshBuilder& m) {
         m.sphere({0, 0, 0}, {1, 0.5f, 2}, 1, 0.2f, 3);
       },
       {0, 0, 0}},
      {"loft", [&](MeshBuilder& m) { m.loft(rings, 3, 8); }, {0, 0.05f, 0}},
      {"extrude", [&](MeshBuilder& m) { m.extrude(outline, 5, -0.5f, 0.5f); }, {0, 0.1f, 0}},
  };
  // A mirror reverses the winding, so the builder has to swap corners to keep faces outward. The
  // last matrix mirrors too, as its scales multiply to 2 * 0.5 * -1.5 = -1.5, and its uneven
  // scales would tilt normals that were transformed like plain directions.
  const Mat4 transforms[] = {
      Mat4(1.0f),
      glm::scale(Mat4(1.0f), {-1.0f, 1.0f, 1.0f}), // a mirror
      glm::translate(Mat4(1.0f), {3, 2, 1}) * glm::rotate(Mat4(1.0f), 1.1f, Vec3(0.3f, 1, 0.2f)) *
          glm::scale(Mat4(1.0f), {2.0f, 0.5f, -1.5f}),
  };
  for (const Shape& s : shapes)
    for (size_t t = 0; t < std::size(transforms); ++t) {
      MeshBuilder m;
      m.transform = transforms[t];
      s.build(m);
      // The w of 1 lets the translation act on the point as well as the rotation and scale.
      expectOutward(m, Vec3(transforms[t] * Vec4(s.inside, 1.0f)),
                    std::string(s.name) + " under transform " + std::to_string(t));
      // The same mesh appended through another mirror stays outward.
      MeshBuilder copy;
      // This mirror lands on vertices that already carry transforms[t], hence the product's order
      // below. After the identity it leaves one mirror in total; after the other two the pair
      // cancels out, so append must judge by its own transform alone and not flip by the combined
      // one.
      copy.transform = glm::scale(Mat4(1.0f), {1.0f, 1.0f, -1.0f});
      copy.append(m);
      expectOutward(copy, Vec3(copy.transform * transforms[t] * Vec4(s.inside, 1.0f)),
                    std::string(s.name) + " appended, transform " + std::to_string(t));
    }
}

TEST(MeshBuilder, DegenerateInputAddsNothing) {
  MeshBuilder m;
  // The cross product of the edges is zero here, so there is no direction to normalise into a
  // normal.
  m.triangle({0, 0, 0}, {1, 1, 1}, {2, 2, 2}); // collinear
  m.beam({1, 1, 1}, {1, 1, 1}, 0.1f, 0.1f);    // zero length
  m.cylinderBetween({0, 0, 0}, {0, 0, 0}, 1, 1, 6);
  m.loft(nullptr, 0, 8);
  // Two points enclose no area, so the count must be refused before the null outline is read.
  m.extrude(nullptr, 2, 0, 1);
  EXPECT_TRUE(m.vertices.empty());
}

TEST(Models, ObstaclesFitTheColliderAndTheBoosterIsCentred) {
  for (std::string_view name : modelNames()) {
    MeshBuilder m;
    ASSERT_TRUE(buildModel(name, m)) << name;
    const Bounds b = m.bounds();
    // The booster is measured around its centre and leaves the loop early, since the limits below
    // are for things that stand on the ground.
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
    // The top is checked instead of size().y because a model may reach up to 0.4 below the ground,
    // and that part adds nothing to the height to be jumped.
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

TEST(Sprites, EveryIconFillsItsCellAndLeavesTheEdgesClear) {
  constexpr int Size = 64;
  // One buffer serves every icon, so rasteriseSprite has to write the empty pixels too, or the
  // previous icon would be counted with the next.
  std::vector<uint8_t> cell(Size * Size);
  for (size_t i = 0; i < spriteNames().size(); ++i) {
    const std::string_view name = spriteNames()[i];
    // An icon's index is its position in spriteNames(), and the lookup by name must agree with it.
    EXPECT_EQ(spriteIndex(name), static_cast<int>(i));
    rasteriseSprite(static_cast<int>(i), Size, 4.0f, cell.data(), Size);
    int inside = 0, edge = 0;
    for (int y = 0; y < Size; ++y)
      for (int x = 0; x < Size; ++x) {
        const uint8_t v = cell[static_cast<size_t>(y * Size + x)];
        inside += v > 128;
        // The border is held to a lower threshold than the body: a value of 100 is too faint to
        // count as inside, yet still fails at the edge.
        if (x == 0 || y == 0 || x == Size - 1 || y == Size - 1) edge += v > 64;
      }
    // At least 342 of the 4096 pixels must be covered, as 4096 / 12 rounds down to 341.
    EXPECT_GT(inside, Size * Size / 12) << name;
    EXPECT_EQ(edge, 0) << name << " touches its cell's edge, so it would bleed into a neighbour";
  }
  EXPECT_EQ(spriteIndex("no-such-icon"), -1);
  // An index outside the list, negative or too large, reads as outside the shape instead of
  // indexing past the table.
  EXPECT_GT(spriteDistance(-1, 0, 0), 0.0f);
  EXPECT_GT(spriteDistance(999, 0, 0), 0.0f);
}

TEST(Sprites, ArrowsPointTheirWay) {
  // Distances are negative inside a shape and positive outside, with x growing to the right and y
  // upward, so the up arrow's tip is at y = 0.75. A missing name would give -1, whose distance is
  // positive at the origin, and the tip checks are there to catch that as well.
  const int left = spriteIndex("arrow_left"), right = spriteIndex("arrow_right"),
            up = spriteIndex("arrow_up");
  // The tip is inside, the opposite end's corner outside.
  EXPECT_LT(spriteDistance(left, -0.75f, 0.0f), 0.0f);
  EXPECT_GT(spriteDistance(left, 0.75f, 0.6f), 0.0f);
  EXPECT_LT(spriteDistance(right, 0.75f, 0.0f), 0.0f);
  EXPECT_LT(spriteDistance(up, 0.0f, 0.75f), 0.0f);
  EXPECT_GT(spriteDistance(up, 0.6f, -0.75f), 0.0f);
}

} // namespace
} // namespace gallop::render
