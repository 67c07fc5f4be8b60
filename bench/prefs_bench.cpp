// Preference reads as the game makes them each frame: the rank board reads up to 36 names
// per frame, and the switches are read every frame too. Reads must stay cheap and must not
// allocate; the "allocs" counter reports heap allocations per 36 reads (it should be 0).

#include "engine/prefs/prefs.h"

#include "bench/alloc_counter.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>


namespace {

constexpr int ReadsPerFrame = 36;

// A store shaped like a played game's: names, switches, best places, the advert toggle.
gallop::Prefs gameStore() {
  gallop::Prefs p;
  for (int slot = 0; slot < 6; ++slot) {
    p.setString("player" + std::to_string(slot) + "name", "Rider number " + std::to_string(slot));
  }
  p.setInt("sound", 1);
  p.setInt("music", 1);
  p.setString("SoundOn", "True");
  p.setString("MusicOn", "False");
  p.setInt("sand", 2);
  p.setInt("mountain", 3);
  p.setInt("snow", 0);
  p.setInt("IsToggle", 1);
  p.setInt("mainmenu", 1);
  return p;
}

// The keys the rank board builds for six horses, six records per frame.
std::vector<std::string> nameKeys() {
  std::vector<std::string> keys;
  for (int i = 0; i < ReadsPerFrame; ++i)
    keys.push_back("player" + std::to_string(i % 6) + "name");
  return keys;
}

void reportAllocations(benchmark::State& state, long before) {
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(bench::allocations.load() - before),
                                                benchmark::Counter::kAvgIterations);
  state.counters["reads"] = benchmark::Counter(static_cast<double>(ReadsPerFrame),
                                               benchmark::Counter::kIsIterationInvariantRate);
}

void BM_GetString36(benchmark::State& state) {
  const gallop::Prefs p = gameStore();
  const std::vector<std::string> keys = nameKeys();
  const long before = bench::allocations.load();
  for (auto _ : state) {
    for (const auto& key : keys)
      benchmark::DoNotOptimize(p.getString(key, "player ?"));
  }
  reportAllocations(state, before);
}
BENCHMARK(BM_GetString36);

void BM_GetInt36(benchmark::State& state) {
  const gallop::Prefs p = gameStore();
  static constexpr const char* Keys[] = {"sound", "music", "sand", "mountain", "snow", "IsToggle"};
  const long before = bench::allocations.load();
  for (auto _ : state) {
    for (int i = 0; i < ReadsPerFrame; ++i)
      benchmark::DoNotOptimize(p.getInt(Keys[i % 6], 0));
  }
  reportAllocations(state, before);
}
BENCHMARK(BM_GetInt36);

// Misses and wrong-type reads take the default path.
void BM_GetDefaults36(benchmark::State& state) {
  const gallop::Prefs p = gameStore();
  const long before = bench::allocations.load();
  for (auto _ : state) {
    for (int i = 0; i < ReadsPerFrame / 2; ++i) {
      benchmark::DoNotOptimize(p.getString("sound", "off"));
      benchmark::DoNotOptimize(p.getInt("player9name", -1));
    }
  }
  reportAllocations(state, before);
}
BENCHMARK(BM_GetDefaults36);

// One whole save (temporary file, fsync, backup, rename, folder fsync) of the game's store;
// saves happen only on button presses and scene changes, this shows their cost.
void BM_Save(benchmark::State& state) {
  namespace fs = std::filesystem;
  const fs::path dir =
      fs::temp_directory_path() / ("gallop-prefs-bench-" + std::to_string(::getpid()));
  gallop::Prefs p(dir / "prefs.json");
  const gallop::Prefs game = gameStore();
  for (const auto& [key, value] : game.values()) {
    if (const int* i = std::get_if<int>(&value)) {
      p.setInt(key, *i);
    } else {
      p.setString(key, std::get<std::string>(value));
    }
  }
  int n = 0;
  const long before = bench::allocations.load();
  for (auto _ : state) {
    p.setInt("IsToggle", ++n);
    if (!p.save()) state.SkipWithError("save failed");
  }
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(bench::allocations.load() - before),
                                                benchmark::Counter::kAvgIterations);
  std::error_code ec;
  fs::remove_all(dir, ec);
}
BENCHMARK(BM_Save)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
