// Models are uploaded as shared vertices and indices: drawing the indices must give back
// every triangle of every run exactly as built.

#include "engine/render/renderer_impl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace gallop::render {
namespace {

TEST(ShareVertices, IndicesRebuildEveryRunBitForBitAndShareOnlyWithinIt) {
  // Two runs as two levels of detail would be: a box, a loft and a ball, then the same box
  // alone, whose corners the first run has too.
  MeshBuilder detailed, coarse;
  detailed.box({-1, 0, -1}, {1, 1, 1});
  const Ring rings[] = {{{0, 0, 0}, 0.3f, 0.3f, 0}, {{0, 0, 1}, 0.2f, 0.25f, 0}};
  detailed.loft(rings, 2, 6);
  detailed.sphere({0, 2, 0}, {0.5f, 0.5f, 0.5f}, 1, 0.1f, 3);
  coarse.box({-1, 0, -1}, {1, 1, 1});
  ModelMesh mesh;
  mesh.addPart(detailed);
  mesh.addPart(coarse);
  std::vector<ModelPart> runs = mesh.parts;
  std::vector<Vertex> unique;
  std::vector<uint32_t> indices;
  shareVertices(mesh.vertices, runs, unique, indices);

  ASSERT_EQ(indices.size(), mesh.vertices.size());
  uint32_t runStart = 0, runEnd = 0;
  for (size_t r = 0; r < runs.size(); ++r) {
    ASSERT_EQ(runs[r].count, mesh.parts[r].count);
    runStart = runEnd;
    for (size_t i = 0; i < runs[r].count; ++i) {
      const uint32_t at = indices[runs[r].first + i];
      ASSERT_LT(at, unique.size());
      EXPECT_GE(at, runStart) << "run " << r << " borrows a vertex of the run before";
      runEnd = std::max(runEnd, at + 1);
      EXPECT_EQ(std::memcmp(&unique[at], &mesh.vertices[mesh.parts[r].first + i], sizeof(Vertex)),
                0)
          << "run " << r << " vertex " << i;
    }
  }
  EXPECT_EQ(runEnd - runStart, 24u) << "each face of the box shares the corners of its halves";
}

} // namespace
} // namespace gallop::render
