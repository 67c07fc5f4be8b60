// The synthesiser's building blocks: a looping buffer folds what rings past its end onto
// its start, and finishing normalises to -3 dBFS whatever the level.

#include "engine/audio/synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace gallop::synth {
namespace {

int peakOf(const AudioClip& c) {
  int peak = 0;
  for (int16_t s : c.samples)
    peak = std::max(peak, std::abs(static_cast<int>(s)));
  return peak;
}

TEST(Synth, LoopsFoldTheirTailAndOneShotsDropIt) {
  // A thud that starts 10 ms before the end rings on past it.
  for (bool loop : {true, false}) {
    Buffer b(0.5, loop);
    render(b, Thud{0.49, 120.0f, 60.0f, 0.02f, 0.05f, 1.0f, 0.0f});
    const auto clip = b.finish("t");
    ASSERT_EQ(clip->frames(), frameAt(0.5));
    int head = 0;
    for (int i = 0; i < 2000; ++i)
      head = std::max(head, std::abs(static_cast<int>(clip->samples[static_cast<size_t>(i)])));
    if (loop)
      EXPECT_GT(head, 1000) << "the tail sounds at the start of the loop";
    else
      EXPECT_EQ(head, 0) << "a one-shot keeps nothing past its end";
  }
}

TEST(Synth, FinishNormalisesAndSilenceStaysSilent) {
  for (float amp : {0.01f, 1.0f, 50.0f}) {
    Buffer b(0.2, false);
    render(b, Tone{0.0, 0.1, 0.05, 440.0f, amp});
    const auto clip = b.finish("tone");
    EXPECT_NEAR(20.0 * std::log10(peakOf(*clip) / 32768.0), -3.0, 0.1) << amp;
  }
  Buffer quiet(0.1, false);
  EXPECT_EQ(peakOf(*quiet.finish("silence")), 0);
}

} // namespace
} // namespace gallop::synth
