#include "engine/audio/synth.h"

namespace gallop::synth {

const Table& table(Wave w) {
  static const std::array<Table, 4> tables = [] {
    std::array<Table, 4> t{};
    const auto h = [](int i, int k) { return std::sin(2.0 * Pi * k * i / TableSize); };
    for (int i = 0; i <= TableSize; ++i) {
      const auto at = static_cast<size_t>(i);
      t[0][at] = static_cast<float>(h(i, 1));
      t[1][at] = static_cast<float>(0.81 * (h(i, 1) - h(i, 3) / 9.0 + h(i, 5) / 25.0));
      t[2][at] = static_cast<float>(0.75 * (h(i, 1) + 0.3 * h(i, 2) + 0.1 * h(i, 3)));
      t[3][at] = static_cast<float>(
          0.5 * (h(i, 1) + h(i, 2) / 2.0 + h(i, 3) / 3.0 + h(i, 4) / 4.0 + h(i, 5) / 5.0));
    }
    return t;
  }();
  return tables[static_cast<size_t>(w)];
}

ToneVoice::ToneVoice(const Tone& n)
    : o1_(n.wave, n.hz), o2_(n.wave, n.hz * (1.0f + n.detune), 0.25f), chorus_(n.detune > 0.0f),
      attack_(std::max<int64_t>(1, frameAt(n.attack))),
      hold_(std::max<int64_t>(1, frameAt(n.hold))),
      release_(std::max<int64_t>(1, frameAt(n.release))), k_(decayFactor(n.decay)),
      sustain_(n.sustain), amp_(n.amp) {}

float ToneVoice::next() {
  float env;
  if (i_ < attack_) {
    const float x = static_cast<float>(i_) / static_cast<float>(attack_);
    env = x * x * (3.0f - 2.0f * x); // smooth start: no click
  } else {
    env = sustain_ + (1.0f - sustain_) * fall_; // decays from 1 toward the sustain level
    fall_ *= k_;
  }
  if (i_ >= hold_) env *= 1.0f - static_cast<float>(i_ - hold_) / static_cast<float>(release_);
  float v = o1_.next();
  if (chorus_) v = 0.5f * (v + o2_.next());
  ++i_;
  return amp_ * env * v;
}

// A drum-like thump: a sine whose pitch falls quickly from hz0 to hz1.
ThudVoice::ThudVoice(const Thud& t)
    : osc_(Wave::Sine, t.hz0), attack_(frameAt(0.0015)), length_(frameAt(t.decay * 7.0)),
      hz0_(t.hz0), hz1_(t.hz1), kp_(decayFactor(t.pitchTime)), kd_(decayFactor(t.decay)),
      amp_(t.amp) {}

float ThudVoice::next() {
  osc_.setHz(hz1_ + (hz0_ - hz1_) * bend_);
  float env = level_;
  if (i_ < attack_) env *= static_cast<float>(i_) / static_cast<float>(attack_);
  const float v = amp_ * env * osc_.next();
  bend_ *= kp_;
  level_ *= kd_;
  ++i_;
  return v;
}

// A burst of filtered noise: two low-pass poles, and optionally a high-pass.
BurstVoice::BurstVoice(const Burst& n)
    : noise_(n.seed), attack_(std::max<int64_t>(1, frameAt(n.attack))),
      length_(attack_ + frameAt(n.decay * 7.0)), a_(onePole(n.lowpass)),
      h_(n.highpass > 0.0f ? onePole(n.highpass) : 0.0f), kd_(decayFactor(n.decay)), amp_(n.amp) {
  const float bb = (1.0f - a_) * (1.0f - a_);
  // Two cascaded poles pass a²(1+b²)/(1-b²)³ of the noise power (b = (1-a)²); undo that
  // so that `amp` is the burst's loudness whatever the cut-off.
  const float pass = a_ * a_ * a_ * a_ * (1.0f + bb) / ((1.0f - bb) * (1.0f - bb) * (1.0f - bb));
  norm_ = 1.0f / (0.577f * std::sqrt(pass));
}

float BurstVoice::next() {
  s1_ += a_ * (noise_.next() - s1_);
  s2_ += a_ * (s1_ - s2_);
  float v = s2_ * norm_;
  if (h_ > 0.0f) {
    sh_ += h_ * (v - sh_);
    v -= sh_;
  }
  float env;
  if (i_ < attack_) {
    env = static_cast<float>(i_) / static_cast<float>(attack_);
  } else {
    env = level_;
    level_ *= kd_;
  }
  ++i_;
  return amp_ * env * v;
}

namespace {

template <class V, class N> void renderVoice(Buffer& b, const N& note) {
  V voice(note);
  const int64_t start = frameAt(note.at);
  const Pan p = pan(note.pan);
  for (int64_t i = 0; i < voice.length(); ++i)
    b.add(start + i, voice.next(), p);
}

} // namespace

void render(Buffer& b, const Tone& n) { renderVoice<ToneVoice>(b, n); }
void render(Buffer& b, const Thud& t) { renderVoice<ThudVoice>(b, t); }
void render(Buffer& b, const Burst& n) { renderVoice<BurstVoice>(b, n); }

// Steady filtered noise over a whole looping buffer. The same noise runs through the
// filters twice and only the second pass is kept, so the filter state at the end matches
// the start and the loop has no seam.
void renderLoopedNoise(Buffer& b, float lowpass, float highpass, uint32_t seed) {
  const float a = onePole(lowpass);
  const float h = onePole(highpass);
  const Pan p = pan(0.0f);
  float s1 = 0.0f, s2 = 0.0f, sh = 0.0f;
  for (int pass = 0; pass < 2; ++pass) {
    Noise noise(seed);
    for (int64_t i = 0; i < b.frames(); ++i) {
      s1 += a * (noise.next() - s1);
      s2 += a * (s1 - s2);
      sh += h * (s2 - sh);
      if (pass == 1) b.add(i, s2 - sh, p);
    }
  }
}

} // namespace gallop::synth
