// MeshBuilder: primitives face outward whatever the transform, and degenerate input adds
// nothing.

#include "engine/mesh/mesh_builder.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace gallop {
namespace {

// Every triangle's stored normal matches its winding and points away from `inside`.
void expectOutward(const MeshBuilder& m, const Vec3& inside, const std::string& what) {
  ASSERT_FALSE(m.vertices.empty()) << what;
  int wrong = 0;
  // Vertices form a plain list without indices, three in a row to a triangle. An empty list would
  // pass this loop with nothing counted, which is why it is refused first.
  for (size_t i = 0; i + 2 < m.vertices.size(); i += 3) {
    const Vec3 a = m.vertices[i].position, b = m.vertices[i + 1].position,
               c = m.vertices[i + 2].position;
    const Vec3 n = m.vertices[i].unitNormal();
    const Vec3 winding = glm::normalize(glm::cross(b - a, c - a));
    // The two directions may differ by about 8 degrees (the cosine of 8 is roughly 0.99). A
    // triangle wound the wrong way round gives a value near -1.
    if (glm::dot(winding, n) < 0.99f) ++wrong;
    // The arrow from `inside` to the triangle's centre must lean the same way as the normal. One
    // point can serve a whole shape only if it lies behind every face, as it does in a convex one.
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
    // Given in the shape's own space, before any transform; the loop below maps it with the same
    // matrix as the mesh.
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
  // The last two have a negative determinant (-1, and 2 * 0.5 * -1.5 = -1.5), so they turn the
  // winding round unless the builder swaps it back. The uneven scale also bends normals that are
  // merely multiplied by the matrix.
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
      expectOutward(m, Vec3(transforms[t] * Vec4(s.inside, 1.0f)),
                    std::string(s.name) + " under transform " + std::to_string(t));
      // The same mesh appended through another mirror stays outward.
      MeshBuilder copy;
      copy.transform = glm::scale(Mat4(1.0f), {1.0f, 1.0f, -1.0f});
      // The vertices in `m` are already transformed, so this mirror comes on top: a mesh mirrored
      // once is now mirrored twice, and the plain one once. Both cases must come out facing
      // outward.
      copy.append(m);
      expectOutward(copy, Vec3(copy.transform * transforms[t] * Vec4(s.inside, 1.0f)),
                    std::string(s.name) + " appended, transform " + std::to_string(t));
    }
}

TEST(MeshBuilder, DegenerateInputAddsNothing) {
  MeshBuilder m;
  m.triangle({0, 0, 0}, {1, 1, 1}, {2, 2, 2}); // collinear
  m.beam({1, 1, 1}, {1, 1, 1}, 0.1f, 0.1f);    // zero length
  m.cylinderBetween({0, 0, 0}, {0, 0, 0}, 1, 1, 6);
  m.loft(nullptr, 0, 8);
  // Two points enclose no area, and the count has to be refused before the null pointer is read.
  m.extrude(nullptr, 2, 0, 1);
  EXPECT_TRUE(m.vertices.empty());
}

TEST(MeshBuilder, BoxesLeaveOutTheFacesAskedAndDropFacingRemovesOnlyThoseFaces) {
  // A box without its bottom under a mirroring transform: five faces, none facing down.
  MeshBuilder m;
  m.transform = glm::scale(Mat4(1.0f), {-1.0f, 1.0f, 1.0f});
  m.box({-1, 0, -1}, {1, 1, 1}, AllFaces & ~FaceMinY);
  // Six faces less one, at two triangles each. The mirror acts on x, so the missing side is still
  // the bottom one.
  EXPECT_EQ(m.triangles(), 10u);
  expectOutward(m, {0, 0.5f, 0}, "open box");
  for (const Vertex& v : m.vertices)
    EXPECT_GT(v.unitNormal().y, -0.5f);
  // A beam keeps only the faces across and on top.
  MeshBuilder b;
  b.beam({0, 0, 0}, {0, 0, 2}, 0.1f, 0.1f, FaceMinX | FaceMaxX | FaceMaxY);
  EXPECT_EQ(b.triangles(), 6u);
  // Dropping the faces that look down leaves the rest in order; the triangles before
  // `first` are kept whatever they face.
  MeshBuilder c;
  c.box({-1, -1, -1}, {1, 1, 1});
  // An index into the vertices, not a triangle count: 12 triangles of 3 vertices make it 36.
  const size_t first = c.vertices.size();
  c.box({2, -1, -1}, {4, 1, 1});
  // Only the second box's bottom is looked at and goes, so 24 triangles become 22. The returned
  // count is in triangles too.
  EXPECT_EQ(c.dropFacing({0, -1, 0}, 0.9f, first), 2u);
  EXPECT_EQ(c.triangles(), 22u);
  MeshBuilder whole;
  whole.vertices.assign(c.vertices.begin(),
                        c.vertices.begin() + static_cast<std::ptrdiff_t>(first));
  expectOutward(whole, {0, 0, 0}, "box kept whole");
  for (size_t i = first; i < c.vertices.size(); ++i)
    EXPECT_GT(c.vertices[i].position.x, 1.9f) << "the second box's faces follow the first's";
  // Without `first` the search covers the whole mesh, so now the first box loses its bottom; a
  // repeat finds nothing left to drop.
  EXPECT_EQ(c.dropFacing({0, -1, 0}, 0.9f), 2u);
  EXPECT_EQ(c.dropFacing({0, -1, 0}, 0.9f), 0u);
  for (const Vertex& v : c.vertices)
    EXPECT_GT(v.unitNormal().y, -0.9f);
}

} // namespace
} // namespace gallop
