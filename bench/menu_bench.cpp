// One frame of the front door's screens as the player meets them: the main menu (its
// per-frame music switch, the painted background, the stable carousel settling on the
// records panel) and the quick-race screen. The "allocs" counter reports heap allocations
// per frame once warmed up; these frames should make none.

#include "engine/runtime/engine.h"
#include "game/menus/main_menu.h"
#include "scenes/build_list.h"

#include "bench/alloc_counter.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace gallop;

constexpr float Dt = 1.0f / 60.0f;

// Steps a built scene `state.iterations()` frames, reporting allocations per frame.
void runFrames(benchmark::State& state, Engine& e) {
  for (int i = 0; i < 120; ++i) // warm up: scratch lists grow to size, the carousel settles
    e.step(Dt);
  const long before = bench::allocations.load();
  long frames = 0;
  for (auto _ : state) {
    e.step(Dt);
    ++frames;
  }
  state.counters["allocs"] =
      frames ? static_cast<double>(bench::allocations.load() - before) / static_cast<double>(frames)
             : 0.0;
}

void BM_MainMenuFrame(benchmark::State& state) {
  Engine e;
  e.screenWidth = 2400;
  e.screenHeight = 1080;
  scenes::registerBuildList(e.scenes, scenes::SceneConfig{});
  if (!e.scenes.loadNow(1)) return;
  e.step(Dt);
  if (state.range(0) == 1) { // the records panel, with the carousel
    std::vector<game::MainMenu*> menus;
    e.scenes.active().componentsOf(menus);
    if (!menus.empty()) menus[0]->Button_State();
  }
  runFrames(state, e);
}
BENCHMARK(BM_MainMenuFrame)->Arg(0)->Arg(1)->ArgName("records");

void BM_QuickRaceFrame(benchmark::State& state) {
  Engine e;
  scenes::registerBuildList(e.scenes, scenes::SceneConfig{});
  if (!e.scenes.loadNow(5)) return;
  runFrames(state, e);
}
BENCHMARK(BM_QuickRaceFrame);

} // namespace

BENCHMARK_MAIN();
