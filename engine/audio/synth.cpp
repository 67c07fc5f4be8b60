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

void render(Buffer& b, const Tone& n) {
  const int64_t start = frameAt(n.at);
  const int64_t attack = std::max<int64_t>(1, frameAt(n.attack));
  const int64_t hold = std::max<int64_t>(1, frameAt(n.hold));
  const int64_t release = std::max<int64_t>(1, frameAt(n.release));
  const float k = decayFactor(n.decay);
  const Pan p = pan(n.pan);
  Osc o1(n.wave, n.hz), o2(n.wave, n.hz * (1.0f + n.detune), 0.25f);
  const bool chorus = n.detune > 0.0f;
  float fall = 1.0f; // decays from 1 toward 0 after the attack
  for (int64_t i = 0; i < hold + release; ++i) {
    float env;
    if (i < attack) {
      const float x = static_cast<float>(i) / static_cast<float>(attack);
      env = x * x * (3.0f - 2.0f * x); // smooth start: no click
    } else {
      env = n.sustain + (1.0f - n.sustain) * fall;
      fall *= k;
    }
    if (i >= hold) env *= 1.0f - static_cast<float>(i - hold) / static_cast<float>(release);
    float v = o1.next();
    if (chorus) v = 0.5f * (v + o2.next());
    b.add(start + i, n.amp * env * v, p);
  }
}

// A drum-like thump: a sine whose pitch falls quickly from hz0 to hz1.

void render(Buffer& b, const Thud& t) {
  const int64_t start = frameAt(t.at);
  const int64_t attack = frameAt(0.0015);
  const int64_t length = frameAt(t.decay * 7.0);
  const float kp = decayFactor(t.pitchTime);
  const float kd = decayFactor(t.decay);
  const Pan p = pan(t.pan);
  float bend = 1.0f, level = 1.0f;
  Osc osc(Wave::Sine, t.hz0);
  for (int64_t i = 0; i < length; ++i) {
    osc.setHz(t.hz1 + (t.hz0 - t.hz1) * bend);
    float env = level;
    if (i < attack) env *= static_cast<float>(i) / static_cast<float>(attack);
    b.add(start + i, t.amp * env * osc.next(), p);
    bend *= kp;
    level *= kd;
  }
}

// A burst of filtered noise: two low-pass poles, and optionally a high-pass.

void render(Buffer& b, const Burst& n) {
  Noise noise(n.seed);
  const float a = onePole(n.lowpass);
  const float bb = (1.0f - a) * (1.0f - a);
  // Two cascaded poles pass a²(1+b²)/(1-b²)³ of the noise power (b = (1-a)²); undo that
  // so that `amp` is the burst's loudness whatever the cut-off.
  const float pass = a * a * a * a * (1.0f + bb) / ((1.0f - bb) * (1.0f - bb) * (1.0f - bb));
  const float norm = 1.0f / (0.577f * std::sqrt(pass));
  const float h = n.highpass > 0.0f ? onePole(n.highpass) : 0.0f;
  const int64_t start = frameAt(n.at);
  const int64_t attack = std::max<int64_t>(1, frameAt(n.attack));
  const int64_t length = attack + frameAt(n.decay * 7.0);
  const float kd = decayFactor(n.decay);
  const Pan p = pan(n.pan);
  float s1 = 0.0f, s2 = 0.0f, sh = 0.0f, level = 1.0f;
  for (int64_t i = 0; i < length; ++i) {
    s1 += a * (noise.next() - s1);
    s2 += a * (s1 - s2);
    float v = s2 * norm;
    if (h > 0.0f) {
      sh += h * (v - sh);
      v -= sh;
    }
    float env;
    if (i < attack) {
      env = static_cast<float>(i) / static_cast<float>(attack);
    } else {
      env = level;
      level *= kd;
    }
    b.add(start + i, n.amp * env * v, p);
  }
}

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
