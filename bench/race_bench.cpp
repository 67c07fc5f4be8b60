// The real desert track ("sand", build index 2) driven headless at 1/60 s by the autopilot,
// as `gallop --headless --autopilot` runs it (fixed step, offline adverts, null audio device).
//   BM_RaceFrame  one frame (input, Engine::step, audio state), averaged over whole races;
//                 "allocs" is heap allocations per frame.
//   BM_WholeRace  wall time of a race from an empty engine to the player's horse finishing
//                 (at most 120 s of game time); counters give frames and game seconds per
//                 race and the share of races the horse finished.
//   BM_LoadSand   building and activating the track scene alone.
//
// Run: race_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "art/clips.h"
#include "engine/adservice/offline_ad_service.h"
#include "engine/audio/audio_mixer.h"
#include "engine/runtime/engine.h"
#include "game/autopilot/autopilot.h"
#include "game/race/movement.h"
#include "scenes/build_list.h"

#include "bench/alloc_counter.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

namespace {

using namespace gallop;

constexpr int Fps = 60;
constexpr float FrameSeconds = 1.0f / Fps;
constexpr long MaxFrames = 120L * Fps; // 120 s of game time
constexpr int SandIndex = 2;
constexpr std::uint64_t Seed = 1; // the same race every time

// One headless race on the desert track with the autopilot riding the player's horse.
struct Race {
  Engine engine;
  long frames = 0;
  bool loaded = false;

  Race() {
    engine.random.seed(Seed);
    engine.setAds(std::make_unique<OfflineAdService>(true));
    scenes::registerBuildList(engine.scenes, scenes::SceneConfig{});
    loaded = engine.scenes.loadNow(SandIndex);
    SceneObject& pilot = engine.scenes.active().create("Autopilot");
    pilot.add<game::Autopilot>();
    engine.scenes.keepAcrossLoads(pilot);
  }

  // One frame as the headless host runs it.
  void frame() {
    engine.input.beginFrame();
    engine.step(FrameSeconds);
    presentAudio(engine, engine.audio());
    ++frames;
  }
  bool finished() const {
    game::Movement* horse = game::Movement::Instance.get();
    return horse && (horse->OnDisplay || horse->move == game::Movement::Finished);
  }
  bool over() const { return finished() || frames >= MaxFrames; }
};

void BM_RaceFrame(benchmark::State& state) {
  auto race = std::make_unique<Race>();
  if (!race->loaded) state.SkipWithError("the sand scene did not load");
  long allocs = 0;
  long races = 0;
  for (auto _ : state) {
    const long before = bench::allocations.load(std::memory_order_relaxed);
    race->frame();
    allocs += bench::allocations.load(std::memory_order_relaxed) - before;
    if (race->over()) {
      state.PauseTiming();
      ++races;
      race.reset(); // an engine must go before the next one is made
      race = std::make_unique<Race>();
      state.ResumeTiming();
    }
  }
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
  state.counters["races"] = static_cast<double>(races);
}
BENCHMARK(BM_RaceFrame)->Unit(benchmark::kMicrosecond);

void BM_WholeRace(benchmark::State& state) {
  long frames = 0;
  long finished = 0;
  for (auto _ : state) {
    Race race;
    if (!race.loaded) {
      state.SkipWithError("the sand scene did not load");
      break;
    }
    while (!race.over())
      race.frame();
    frames += race.frames;
    if (race.finished()) ++finished;
  }
  state.counters["frames"] =
      benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
  state.counters["game_s"] =
      benchmark::Counter(static_cast<double>(frames) / Fps, benchmark::Counter::kAvgIterations);
  state.counters["finished"] =
      benchmark::Counter(static_cast<double>(finished), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WholeRace)->Unit(benchmark::kMillisecond);

void BM_LoadSand(benchmark::State& state) {
  for (auto _ : state) {
    Race race;
    if (!race.loaded) {
      state.SkipWithError("the sand scene did not load");
      break;
    }
    benchmark::DoNotOptimize(race.engine.scenes.active().roots().size());
  }
}
BENCHMARK(BM_LoadSand)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
  art::prepareSynthClips(); // the game makes its sounds once at start-up
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
