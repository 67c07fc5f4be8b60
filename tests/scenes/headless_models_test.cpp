// A run without a renderer builds no meshes: the track scenes only register recipes.

#include "engine/mesh/model_library.h"
#include "engine/runtime/engine.h"
#include "scenes/build_list.h"

#include <gtest/gtest.h>

using namespace gallop;

// Steps the scenes 2 to 4 one after another in a single engine, two simulated seconds each, then
// looks at what they left in the library.
TEST(HeadlessModels, TrackScenesRegisterRecipesAndBuildNothing) {
  ModelLibrary& library = ModelLibrary::shared();
  // The library is shared, so models left in it would count below.
  library.clear();
  Engine e;
  e.random.seed(1);
  scenes::registerBuildList(e.scenes, scenes::SceneConfig{});
  for (int track = 2; track <= 4; ++track) {
    ASSERT_TRUE(e.scenes.loadNow(track));
    for (int i = 0; i < 120; ++i)
      e.step(1.0f / 60.0f);
  }
  ASSERT_GT(library.size(), 10u) << "racers, obstacles, booster and three sceneries";
  for (ModelHandle h = 1; h <= library.size(); ++h)
    EXPECT_FALSE(library.built(h)) << library.key(h);
}
