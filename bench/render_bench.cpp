// CPU side of the renderer: what a frame costs before the GPU sees it (posing six horses,
// laying out UI text), and what a scene load costs (dressing a track, building the models).

#include "engine/anim/animator.h"
#include "engine/render/font.h"
#include "engine/render/horse_model.h"
#include "engine/render/models.h"
#include "engine/render/track_scenery.h"
#include "engine/render/ui_renderer.h"

#include <benchmark/benchmark.h>

namespace {

using namespace gallop;
using namespace gallop::render;

// Six horses, each posed from an Animator mid cross-fade, per frame.
void BM_PoseSixHorses(benchmark::State& state) {
  Animator anim;
  anim.clips = {{"horse_galloping", 0.6f, true}, {"horse_jump", 0.8f, false}};
  anim.play("horse_galloping");
  anim.crossFade("horse_jump", 0.3f);
  std::array<Mat4, HorsePartCount> parts;
  float t = 0.0f;
  for (auto _ : state) {
    for (int i = 0; i < 6; ++i) {
      const HorsePose pose = animatorPose(&anim, t + static_cast<float>(i) * 0.1f);
      horsePartMatrices(pose, t, parts);
      benchmark::DoNotOptimize(parts);
    }
    t += 1.0f / 60.0f;
  }
}
BENCHMARK(BM_PoseSixHorses);

// Dressing the desert track once at scene load.
void BM_DressDesertTrack(benchmark::State& state) {
  Environment env;
  env.theme = "desert";
  env.hasTrack = true;
  env.laneMinX = 250;
  env.laneMaxX = 307;
  env.startZ = 730;
  env.finishZ = 200;
  env.runTargetZ = 180;
  SceneryMesh mesh;
  for (auto _ : state) {
    buildTrackScenery(env, mesh);
    benchmark::DoNotOptimize(mesh.vertices.data());
  }
  state.counters["triangles"] = static_cast<double>(mesh.vertices.size() / 3);
}
BENCHMARK(BM_DressDesertTrack)->Unit(benchmark::kMillisecond);

// Every rigid model and all twelve horse looks, as the renderer builds them at start.
void BM_BuildModels(benchmark::State& state) {
  MeshBuilder m;
  std::array<MeshBuilder, HorsePartCount> parts;
  for (auto _ : state) {
    for (std::string_view name : modelNames()) buildModel(name, m);
    for (int look = 0; look < 12; ++look) buildHorseParts(look % 6, look >= 6, parts);
    benchmark::DoNotOptimize(parts);
  }
}
BENCHMARK(BM_BuildModels)->Unit(benchmark::kMillisecond);

// Laying out a wrapped paragraph with glyphs already in the atlas (a frame's text).
void BM_LayoutText(benchmark::State& state) {
  Font font;
  std::string message;
  if (!font.open("", message)) {
    state.SkipWithError(message.c_str());
    return;
  }
  UiAtlas atlas;
  const std::string text = "1. player 5\n2. player 1\n3. player 3\nA longer line that wraps "
                           "inside a narrow panel, the way the results board's lines do.";
  std::vector<TextLine> lines;
  for (auto _ : state) {
    layoutText(font, atlas, text, 28, false, 260.0f, true, lines);
    benchmark::DoNotOptimize(lines.data());
  }
}
BENCHMARK(BM_LayoutText);

} // namespace

BENCHMARK_MAIN();
