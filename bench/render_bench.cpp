// The renderer: a whole race frame drawn offscreen (time and heap allocations per frame),
// the CPU side of a frame (posing six horses, laying out UI text), and what a scene load
// costs (dressing a track, building the models).

#include "art/horse_model.h"
#include "art/obstacle_models.h"
#include "art/track_scenery.h"
#include "bench/alloc_counter.h"
#include "engine/anim/animator.h"
#include "engine/camera/camera.h"
#include "engine/fx/model_renderer.h"
#include "engine/fx/particle_system.h"
#include "engine/render/font.h"
#include "engine/render/frame_capture.h"
#include "engine/render/renderer.h"
#include "engine/render/ui_renderer.h"
#include "engine/runtime/engine.h"
#include "engine/ui/ui_draw_list.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>

namespace {

using namespace gallop;
using namespace gallop::render;
using namespace gallop::art;

const TrackLayout Desert{250, 307, 730, 200, 180, 2 * 7919};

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
  ModelMesh mesh;
  for (auto _ : state) {
    buildTrackScenery(desertTheme(), Desert, mesh);
    benchmark::DoNotOptimize(mesh.vertices.data());
  }
  state.counters["triangles"] = static_cast<double>(mesh.vertices.size() / 3);
}
BENCHMARK(BM_DressDesertTrack)->Unit(benchmark::kMillisecond);

// Every rigid model and all twelve horse looks (a race draws the ones it uses, built the
// first time each is drawn).
void BM_BuildModels(benchmark::State& state) {
  MeshBuilder m;
  std::array<MeshBuilder, HorsePartCount> parts;
  for (auto _ : state) {
    for (std::string_view name : modelNames())
      buildModel(name, m);
    for (int look = 0; look < 12; ++look)
      buildHorseParts(look % 6, look >= 6, parts);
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
  const std::string text = "1. player 5\n2. player 1\n3. player 3\nA longer line that wraps "
                           "inside a narrow panel, the way the results board's lines do.";
  std::vector<TextLine> lines;
  for (auto _ : state) {
    layoutText(font, text, 28, false, 260.0f, true, lines);
    benchmark::DoNotOptimize(lines.data());
  }
}
BENCHMARK(BM_LayoutText);

// A race frame at 1280×720 offscreen: the desert track, six galloping horses, the nine
// obstacles, boosters, a dust emitter, seen from the chase camera, and a race screen's UI.
// "allocs" counts heap allocations per frame once warmed up (drawing should make none).
void BM_RenderRaceFrame(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  OffscreenRenderer offscreen;
  std::string error;
  if (!offscreen.open(1280, 720, "", error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  Engine e;
  auto scene = std::make_unique<Scene>("sand", 2);
  scene->environment = desertTheme().look;
  auto& scenery = scene->create("Scenery").add<ModelRenderer>();
  scenery.model = trackSceneryModel(desertTheme(), Desert);
  scenery.castShadow = false;
  SceneObject* player = nullptr;
  for (int i = 0; i < 6; ++i) {
    SceneObject& h = scene->create("Horse");
    h.setPosition({254.75f + 9.5f * static_cast<float>(i), 0, 690.0f - static_cast<float>(i % 3)});
    h.setHeading(180);
    auto& anim = h.add<Animator>();
    anim.clips = {{"horse_galloping", 0.6f, true}};
    anim.play("horse_galloping");
    auto& model = h.add<ModelRenderer>();
    model.model = horseModel(i, i == 3);
    model.marked = i == 3;
    model.drawScale = Vec3(3.4f); // as the track scenes draw them
    model.scaleFromGround = true;
    if (i == 3) player = &h;
  }
  auto& dust = player->addChild("Dust").add<ParticleSystem>();
  dust.emissionRate = 40;
  dust.startSize = 0.6f;
  int n = 0;
  for (std::string_view name : modelNames()) {
    SceneObject& o = scene->create(std::string(name));
    const bool booster = name == "booster";
    o.setPosition({265.0f + 14.0f * static_cast<float>(n % 3), booster ? 3.0f : 0.0f,
                   660.0f - 20.0f * static_cast<float>(n)});
    o.add<ModelRenderer>().model = rigidModel(name);
    ++n;
  }
  SceneObject& cam = scene->create("Main Camera");
  cam.setTag("MainCamera");
  cam.setPosition(player->position() + Vec3(0, 30, 30));
  cam.lookAt(player->position() + Vec3(0, 0.75f, 0));
  cam.rotateLocal({-25.0f, 0.0f, 0.0f}); // the chase camera's tilt up to the horizon
  cam.add<Camera>().fieldOfView = 70;
  e.scenes.setActive(std::move(scene));
  e.step(1.0f / 60.0f);
  // A race screen's worth of UI on top: a rank panel, outlined labels, buttons.
  UiDrawList ui;
  UiDrawCommand panel;
  panel.rect = {20, 20, 250, 260};
  panel.color = {0, 0, 0, 0.45f};
  panel.cornerRadius = 16;
  ui.commands.push_back(panel);
  for (int i = 0; i < 6; ++i) {
    UiDrawCommand label;
    label.kind = UiDrawCommand::Kind::Text;
    label.rect = {38, 30 + 40.0f * static_cast<float>(i), 220, 40};
    label.text = std::to_string(i + 1) + ". player " + std::to_string(i);
    label.fontSize = 28;
    label.align = 3;
    label.outline = {0, 0, 0, 1};
    ui.commands.push_back(label);
  }
  for (const char* icon : {"arrow_left", "arrow_right", "arrow_up", "pause", "plus"}) {
    UiDrawCommand b;
    b.kind = UiDrawCommand::Kind::Sprite;
    b.sprite = icon;
    b.rect = {40.0f + 200.0f * static_cast<float>(ui.commands.size() % 6), 560, 130, 130};
    ui.commands.push_back(b);
  }
  std::vector<uint8_t> rgba;
  offscreen.renderFrame(e, rgba); // builds the scenery and warms the caches
  auto frame = [&] {
    e.input.beginFrame();
    e.step(1.0f / 60.0f);
    const long before = bench::allocations.load();
    offscreen.renderer().render(e, 1280, 720);
    offscreen.renderer().renderUi(ui, 1280, 720);
    glFinish();
    return bench::allocations.load() - before; // what drawing allocated, not the step
  };
  for (int i = 0; i < 20; ++i)
    frame(); // particles and lists grow to size
  long allocs = 0, frames = 0;
  for (auto _ : state) {
    allocs += frame();
    ++frames;
  }
  state.counters["allocs"] =
      frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0.0;
  const RenderCounters& k = offscreen.renderer().counters();
  state.counters["draws"] = k.drawCalls;
  state.counters["triangles"] = static_cast<double>(k.triangles);
}
BENCHMARK(BM_RenderRaceFrame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
