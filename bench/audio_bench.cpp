// Start-up cost of the built-in sounds, and the per-frame cost of presenting audio.
#include "art/clips.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/runtime/engine.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace gallop;

// One built-in clip, generated from scratch.
static void BM_SynthesizeClip(benchmark::State& state) {
  const std::string_view name = art::SynthClipNames[static_cast<size_t>(state.range(0))];
  state.SetLabel(std::string(name));
  for (auto _ : state)
    benchmark::DoNotOptimize(art::synthesizeClip(name));
}
BENCHMARK(BM_SynthesizeClip)
    ->DenseRange(0, art::SynthClipNames.size() - 1)
    ->Unit(benchmark::kMillisecond);

// Every built-in clip, one after the other on one thread (the budget is 150 ms).
static void BM_SynthesizeAll(benchmark::State& state) {
  for (auto _ : state)
    for (std::string_view name : art::SynthClipNames)
      benchmark::DoNotOptimize(art::synthesizeClip(name));
}
BENCHMARK(BM_SynthesizeAll)->Unit(benchmark::kMillisecond);

// presentAudio over a race-sized scene: 400 other components and 12 sources, 4 playing.
static void BM_PresentAudio(benchmark::State& state) {
  class Other : public ComponentOf<Other> {};
  Engine engine;
  auto scene = std::make_unique<Scene>("bench", 0);
  scene->create("Camera").add<AudioListener>();
  for (int i = 0; i < 400; ++i)
    scene->create("Thing" + std::to_string(i)).add<Other>();
  auto clip = art::synthClip("click");
  for (int i = 0; i < 12; ++i) {
    auto& s = scene->create("Sound" + std::to_string(i)).add<AudioSource>();
    s.clip = clip;
    s.loop = true;
    s.playOnEnable = i % 3 == 0;
  }
  engine.scenes.setActive(std::move(scene));
  engine.step(1.0f / 60.0f);
  for (auto _ : state)
    presentAudio(engine, engine.audio());
}
BENCHMARK(BM_PresentAudio)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
