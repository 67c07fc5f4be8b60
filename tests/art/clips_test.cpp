// The game's synthesised clips: audible, normalised, click-free, generated once.

#include "art/clips.h"

#include "art/clip_recipes.h"
#include "engine/audio/score.h"
#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace gallop::art {

namespace {

struct ClipShape {
  const char* name;
  double minSeconds, maxSeconds;
  bool loop;
};

class SynthClip : public ::testing::TestWithParam<ClipShape> {};

// The samples of a clip: those it holds, or one pass of a streamed one.
std::vector<int16_t> samplesOf(const AudioClip& clip) {
  if (!clip.streamed()) return clip.samples;
  std::vector<int16_t> x(static_cast<size_t>(clip.frames() * clip.channels));
  clip.openStream()->read(x.data(), static_cast<int>(clip.frames()));
  return x;
}

} // namespace

TEST_P(SynthClip, IsAudibleNormalisedAndClickFree) {
  const ClipShape& shape = GetParam();
  const auto& clip = synthClip(shape.name);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->name, shape.name);
  EXPECT_EQ(clip->sampleRate, 44100);
  EXPECT_EQ(clip->channels, 2);
  EXPECT_GE(clip->length(), shape.minSeconds);
  EXPECT_LE(clip->length(), shape.maxSeconds);

  int peak = 0;
  double sum = 0.0;
  int maxStep = 0; // largest jump between neighbouring samples of one channel
  const std::vector<int16_t> x = samplesOf(*clip);
  for (size_t i = 0; i < x.size(); ++i) {
    peak = std::max(peak, std::abs(static_cast<int>(x[i])));
    sum += static_cast<double>(x[i]) * x[i];
    if (i >= 2) maxStep = std::max(maxStep, std::abs(x[i] - x[i - 2]));
  }
  const double peakDb = 20.0 * std::log10(peak / 32768.0);
  const double rmsDb = 10.0 * std::log10(sum / static_cast<double>(x.size()) / (32768.0 * 32768.0));
  EXPECT_NEAR(peakDb, -3.0, 0.1) << "normalised to -3 dBFS, never clipping";
  EXPECT_GT(rmsDb, -32.0) << "not silent";
  EXPECT_LT(rmsDb, -6.0) << "not a wall of noise";

  const size_t n = x.size();
  for (size_t ch = 0; ch < 2; ++ch) {
    if (shape.loop) {
      // The seam of the loop is no sharper than the sound itself.
      EXPECT_LE(std::abs(x[ch] - x[n - 2 + ch]), maxStep) << "channel " << ch;
    } else {
      // One-shots start and end near silence: no click when started or cut.
      EXPECT_LT(std::abs(static_cast<int>(x[ch])), 300);
      EXPECT_LT(std::abs(static_cast<int>(x[n - 2 + ch])), 300);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Builtin, SynthClip,
                         ::testing::Values(ClipShape{"gallop", 1.0, 3.0, true},
                                           ClipShape{"gallop_fast", 1.0, 3.0, true},
                                           ClipShape{"jump", 0.5, 1.2, false},
                                           ClipShape{"music_menu", 8.0, 16.0, true},
                                           ClipShape{"music_race", 8.0, 16.0, true},
                                           ClipShape{"click", 0.02, 0.2, false}),
                         [](const auto& item) { return std::string(item.param.name); });

// The music is synthesised as it plays, from its score. It must sound exactly as the loop
// rendered whole: each layer balanced by its loudness, the mix at -3 dBFS, every pass alike.
TEST(MusicScore, StreamsTheSameLoopAsRenderingItWhole) {
  const std::pair<const char*, std::shared_ptr<const synth::Score>> scores[] = {
      {"menu", menuScore()}, {"race", raceScore()}};
  for (const auto& [name, score] : scores) {
    SCOPED_TRACE(name);
    synth::Buffer whole(static_cast<double>(score->frames()) / synth::Rate, true);
    std::string measured;
    for (size_t l = 0; l < score->layers(); ++l) {
      const synth::Buffer layer = score->renderLayer(l);
      whole.mixAtRms(layer, score->level(l));
      measured += std::to_string(layer.rms()) + "f, ";
    }
    measured += "peak " + std::to_string(score->mixPeak()) + "f";
    const auto reference = whole.finish("reference");

    // Two passes, read in uneven pieces as an audio callback would.
    const auto frames = static_cast<size_t>(score->frames());
    std::vector<int16_t> heard(4 * frames);
    const auto clip = synth::Score::clip(score, name);
    auto stream = clip->openStream();
    for (size_t at = 0, piece = 1; at < 2 * frames; piece = piece * 7 % 1031 + 1) {
      const size_t n = std::min(piece, 2 * frames - at);
      stream->read(heard.data() + 2 * at, static_cast<int>(n));
      at += n;
    }
    int worst = 0;
    for (size_t i = 0; i < 2 * frames; ++i)
      worst = std::max(worst, std::abs(heard[i] - reference->samples[i]));
    EXPECT_LE(worst, 2) << "the recipe's measured levels are out of date; now: " << measured;
    EXPECT_TRUE(std::equal(heard.begin(), heard.begin() + 2 * static_cast<long>(frames),
                           heard.begin() + 2 * static_cast<long>(frames)))
        << "every pass of the loop sounds the same";
    // Each reader starts at the beginning, whatever the others have played.
    std::vector<int16_t> again(2000);
    clip->openStream()->read(again.data(), 1000);
    EXPECT_TRUE(std::equal(again.begin(), again.end(), heard.begin()));
  }
}

TEST(SynthRegistry, GeneratesEachClipOnceEvenFromManyThreads) {
  std::vector<const AudioClip*> seen(8, nullptr);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&seen, i] { seen[i] = synthClip("gallop_fast").get(); });
  for (auto& t : threads)
    t.join();
  for (const AudioClip* p : seen)
    EXPECT_EQ(p, seen[0]);
  EXPECT_NE(seen[0], nullptr);

  prepareSynthClips();
  for (std::string_view name : SynthClipNames)
    EXPECT_TRUE(synthClip(name)) << name;
  EXPECT_EQ(synthClip("gallop_fast").get(), seen[0]);

  LogCapture log;
  EXPECT_FALSE(synthClip("galop"));
  EXPECT_TRUE(log.contains("galop"));
  EXPECT_TRUE(log.contains("gallop_fast")) << "the message lists the names that exist";
}

} // namespace gallop::art
