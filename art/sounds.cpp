// The game's sound effects, made with the engine's synthesiser: hoof beats at two
// strides, the jump and the interface click.

#include "art/clip_recipes.h"

#include "engine/audio/synth.h"

namespace gallop::art {

using namespace synth;

// Hoof beats: `strides` strides of `stride` seconds, three beats each (the gallop's
// da-da-DUM), with a little variation so the loop does not sound mechanical.
std::shared_ptr<AudioClip> gallopClip(std::string name, double stride, int strides, float spacing,
                                      float pitch, uint32_t seed) {
  const double length = stride * strides;
  Buffer hooves(length, true), dirt(length, true), bed(length, true);
  Noise rng(seed);
  constexpr float Accent[3] = {0.7f, 0.8f, 1.0f};
  constexpr float Side[3] = {-0.25f, 0.2f, 0.05f};
  for (int s = 0; s < strides; ++s) {
    for (int k = 0; k < 3; ++k) {
      const double at = stride * s + stride * spacing * k + rng.range(-0.003f, 0.003f);
      const float amp = Accent[k] * rng.range(0.9f, 1.05f);
      const float hz = pitch * rng.range(0.94f, 1.06f);
      render(hooves, Thud{at, hz, hz * 0.45f, 0.018f, 0.055f, amp, Side[k]});
      // The hard knock of the hoof, which carries on small speakers.
      render(hooves, Thud{at, hz * 2.3f, hz * 1.8f, 0.01f, 0.012f, 0.3f * amp, Side[k]});
      render(hooves, Burst{at, 0.0005f, 0.006f, 2500.0f, 300.0f, 0.12f * amp, Side[k],
                           seed + static_cast<uint32_t>(100 * s + k)});
      // Dirt thrown up just after the hit.
      for (int d = 0; d < 3; ++d) {
        render(dirt, Burst{at + 0.006 + 0.018 * d + rng.range(0.0f, 0.01f), 0.002f,
                           rng.range(0.012f, 0.03f), rng.range(2500.0f, 5000.0f), 600.0f,
                           amp * rng.range(0.4f, 1.0f), Side[k] + rng.range(-0.3f, 0.3f),
                           seed * 7u + static_cast<uint32_t>(1000 * s + 10 * k + d)});
      }
    }
  }
  // A faint rumble under the beats.
  renderLoopedNoise(bed, 350.0f, 60.0f, seed ^ 0x5eedu);
  Buffer out(length, true);
  out.mix(hooves, 1.0f);
  out.mixAtPeak(dirt, 0.22f);
  out.mixAtRms(bed, 0.02f);
  return out.finish(std::move(name));
}

// The jump is restarted every frame while the horse rises, so it opens almost silent;
// the whoosh then swells over the descent and the landing lands about 0.43 s in.
std::shared_ptr<AudioClip> jumpClip() {
  constexpr double Length = 0.85;
  Buffer whoosh(Length, false), land(Length, false), dirt(Length, false);
  {
    // Noise through a band-pass whose centre sweeps up and back down.
    Noise rng(77);
    const Pan p = pan(0.0f);
    float low = 0.0f, band = 0.0f;
    const int64_t n = frameAt(0.42);
    for (int64_t i = 0; i < n; ++i) {
      const double t = static_cast<double>(i) / Rate;
      const double hz = 300.0 + 1300.0 * std::sin(Pi * t / 0.42);
      const auto f = static_cast<float>(2.0 * std::sin(Pi * hz / Rate));
      const float in = rng.next();
      low += f * band;
      const float high = in - low - 0.8f * band;
      band += f * high;
      double env = t < 0.22 ? (t / 0.22) * (t / 0.22) : std::cos(0.5 * Pi * (t - 0.22) / 0.2);
      if (env < 0.0) env = 0.0;
      whoosh.add(i, band * static_cast<float>(env), p);
    }
  }
  render(land, Thud{0.43, 105.0f, 45.0f, 0.025f, 0.085f, 1.0f, -0.15f});
  render(land, Thud{0.48, 95.0f, 42.0f, 0.025f, 0.08f, 0.8f, 0.15f});
  render(land, Thud{0.43, 240.0f, 190.0f, 0.01f, 0.014f, 0.3f, -0.15f});
  render(land, Thud{0.48, 220.0f, 175.0f, 0.01f, 0.014f, 0.25f, 0.15f});
  const double hits[] = {0.435, 0.455, 0.485, 0.51, 0.54};
  uint32_t seed = 900;
  for (double at : hits)
    render(dirt, Burst{at, 0.002f, 0.035f, 3500.0f, 500.0f, 1.0f,
                       static_cast<float>(at - 0.48) * 6.0f, ++seed});
  Buffer out(Length, false);
  out.mixAtPeak(whoosh, 0.4f);
  out.mix(land, 1.0f);
  out.mixAtPeak(dirt, 0.3f);
  return out.finish("jump");
}

std::shared_ptr<AudioClip> clickClip() {
  constexpr double Length = 0.07;
  Buffer out(Length, false);
  render(out, Tone{0.0, 0.05, 0.015, 1500.0f, 1.0f, 0.0f, Wave::Sine, 0.0006f, 0.012f, 0.0f});
  render(out, Tone{0.0, 0.04, 0.01, 3000.0f, 0.3f, 0.0f, Wave::Sine, 0.0004f, 0.005f, 0.0f});
  render(out, Tone{0.0, 0.055, 0.015, 750.0f, 0.4f, 0.0f, Wave::Sine, 0.001f, 0.025f, 0.0f});
  return out.finish("click");
}

} // namespace gallop::art
