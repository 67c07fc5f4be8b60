// ModelLibrary: recipes run on first use only, a key keeps its handle, a released mesh is
// built again for whoever asks next, and unknown handles are refused.

#include "engine/mesh/model_library.h"

#include <gtest/gtest.h>

namespace gallop {
namespace {

TEST(ModelLibrary, BuildsLazilyOnceAndAgainAfterRelease) {
  ModelLibrary library;
  int builds = 0;
  ModelDesc d;
  d.build = [&builds](ModelMesh& out) {
    ++builds;
    MeshBuilder m;
    m.box({0, 0, 0}, {1, 2, 3});
    out.addPart(m);
    // The builder is used for both parts, so without this the second would contain the first box
    // again.
    m.clear();
    m.box({0, 5, 0}, {1, 6, 1});
    out.addPart(m, 0);
  };
  const ModelHandle h = library.add("box", d);
  EXPECT_EQ(builds, 0) << "registering builds nothing";
  // Were the empty recipe to replace the first one, the mesh below would have no parts.
  EXPECT_EQ(library.add("box", ModelDesc{}), h) << "the same key keeps its first recipe";
  EXPECT_EQ(library.find("box"), h);

  const ModelMesh* mesh = library.mesh(h);
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->parts.size(), 2u);
  // The parts share one vertex array and lie end to end, so the second starts where the first
  // stops.
  EXPECT_EQ(mesh->parts[1].first, mesh->parts[0].count);
  EXPECT_EQ(mesh->parts[1].channel, 0);
  EXPECT_FLOAT_EQ(mesh->fixedBounds().max.z, 3.0f) << "posed parts stay out of the fixed bounds";
  library.mesh(h);
  EXPECT_EQ(builds, 1);

  library.releaseVertices(h);
  // The mesh is asked for again instead of using the old `mesh` pointer, since asking is what
  // triggers the rebuild.
  EXPECT_TRUE(library.mesh(h)->vertices.size() > 0) << "built again after a release";
  EXPECT_EQ(builds, 2);
}

TEST(ModelLibrary, UnknownHandlesAndClearAreSafe) {
  ModelLibrary library;
  // Zero is what `find` answers for a key it does not know, so it must never lead to a mesh.
  EXPECT_EQ(library.mesh(0), nullptr);
  EXPECT_EQ(library.mesh(7), nullptr);
  EXPECT_EQ(library.desc(7), nullptr);
  EXPECT_EQ(library.key(7), "");
  library.releaseVertices(7);
  const ModelHandle h = library.add("empty", ModelDesc{});
  // A registered handle gives a mesh with no vertices, not the null that an unknown one gets.
  EXPECT_TRUE(library.mesh(h)->vertices.empty()) << "a model without a recipe is empty";
  const unsigned generation = library.generation();
  library.clear();
  EXPECT_NE(library.generation(), generation);
  EXPECT_EQ(library.find("empty"), 0u);
}

} // namespace
} // namespace gallop
