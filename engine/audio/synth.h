#pragma once
// A small synthesiser of oscillators, envelopes and noise, for sounds made at start-up
// instead of shipped: table oscillators, a seeded noise source, one-pole filters, a
// stereo mixing buffer that can fold a loop seamlessly, and three instruments (a pitched
// tone, a pitch-dropping thud, a filtered noise burst), each also a voice that plays its note a
// sample at a time (music is streamed from its notes: see score.h). Every clip it makes is
// 16-bit stereo at 44100 Hz.

#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace gallop::synth {

inline constexpr int Rate = 44100;
inline constexpr double Pi = std::numbers::pi;
inline constexpr float PeakLevel = 0.7079f; // -3 dBFS

// --- oscillators ----------------------------------------------------------------------

enum class Wave {
  Sine,     // pure
  Triangle, // band-limited: odd harmonics falling with the square
  Soft,     // sine with a touch of second and third harmonic: warm pads
  Reed,     // first five harmonics of a saw, for the bass
};

// One period of each wave, sampled, with a guard point so interpolation never reads past
// the end. The harmonics stop at the fifth, far below the Nyquist limit for our notes.
inline constexpr int TableBits = 12;
inline constexpr int TableSize = 1 << TableBits;
using Table = std::array<float, TableSize + 1>;

// The sampled period of a wave.
const Table& table(Wave w);

// A table oscillator with a 32-bit fixed-point phase (one turn = 2^32), which wraps by
// itself and needs no float-to-int conversion per sample.
class Osc {
public:
  Osc(Wave w, float hz, float startTurns = 0.0f)
      : t_(&table(w)), phase_(static_cast<uint32_t>(startTurns * 4294967296.0f)),
        step_(stepOf(hz)) {}
  static uint32_t stepOf(float hz) {
    return static_cast<uint32_t>(std::clamp(hz, 0.0f, Rate * 0.49f) * (4294967296.0f / Rate));
  }
  void setHz(float hz) { step_ = stepOf(hz); }
  float next() {
    constexpr int FracBits = 32 - TableBits;
    const uint32_t i = phase_ >> FracBits;
    const float f = static_cast<float>(phase_ & ((1u << FracBits) - 1)) * (1.0f / (1 << FracBits));
    phase_ += step_;
    const float a = (*t_)[i];
    return a + f * ((*t_)[i + 1] - a);
  }

private:
  const Table* t_;
  uint32_t phase_;
  uint32_t step_;
};

// Frequency of a MIDI note number (69 = A4 = 440 Hz).
inline float noteHz(int midi) { return 440.0f * std::exp2(static_cast<float>(midi - 69) / 12.0f); }

// Per-sample multiplier of an exponential decay with this time constant (seconds).
inline float decayFactor(double seconds) {
  return static_cast<float>(std::exp(-1.0 / (std::max(seconds, 1e-4) * Rate)));
}

// Deterministic white noise in [-1, 1).
class Noise {
public:
  explicit Noise(uint32_t seed) : state_(seed ? seed : 0x9e3779b9u) {}
  float next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_ >> 8) * (2.0f / 16777216.0f) - 1.0f;
  }
  // A uniform value in [lo, hi).
  float range(float lo, float hi) { return lo + (hi - lo) * 0.5f * (next() + 1.0f); }

private:
  uint32_t state_;
};

// Coefficient of a one-pole low-pass at `hz`.
inline float onePole(float hz) {
  return static_cast<float>(1.0 - std::exp(-2.0 * Pi * std::min(hz, Rate * 0.45f) / Rate));
}

// --- the mixing buffer ----------------------------------------------------------------

struct Pan {
  float l, r;
};
// Equal-power pan, -1 left .. 1 right.
inline Pan pan(float p) {
  const double a = (std::clamp(p, -1.0f, 1.0f) + 1.0) * Pi / 4.0;
  return {static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))};
}

// A stereo float buffer. A looping buffer folds everything written past its end back onto
// its start, which is what makes the loops seamless.
class Buffer {
public:
  Buffer(double seconds, bool loop)
      : frames_(static_cast<int64_t>(std::lround(seconds * Rate))), loop_(loop),
        l_(static_cast<size_t>(frames_)), r_(static_cast<size_t>(frames_)) {}

  int64_t frames() const { return frames_; }

  void add(int64_t i, float v, Pan p) {
    if (i < 0 || i >= frames_) {
      if (!loop_) return;
      i = ((i % frames_) + frames_) % frames_;
    }
    l_[static_cast<size_t>(i)] += v * p.l;
    r_[static_cast<size_t>(i)] += v * p.r;
  }

  // Adds another buffer of the same length, scaled.
  void mix(const Buffer& other, float gain) {
    for (size_t i = 0; i < l_.size(); ++i) {
      l_[i] += other.l_[i] * gain;
      r_[i] += other.r_[i] * gain;
    }
  }

  float peak() const {
    float m = 0.0f;
    for (size_t i = 0; i < l_.size(); ++i)
      m = std::max({m, std::fabs(l_[i]), std::fabs(r_[i])});
    return m;
  }
  float rms() const {
    double sum = 0.0;
    for (size_t i = 0; i < l_.size(); ++i)
      sum += static_cast<double>(l_[i]) * l_[i] + static_cast<double>(r_[i]) * r_[i];
    return l_.empty() ? 0.0f
                      : static_cast<float>(std::sqrt(sum / (2.0 * static_cast<double>(l_.size()))));
  }

  // Mixes a layer in so that its RMS level becomes `level` (balances layers by loudness).
  void mixAtRms(const Buffer& layer, float level) {
    const float r = layer.rms();
    if (r > 0.0f) mix(layer, level / r);
  }
  // Mixes a layer in so that its peak becomes `level` (for sparse, percussive layers).
  void mixAtPeak(const Buffer& layer, float level) {
    const float p = layer.peak();
    if (p > 0.0f) mix(layer, level / p);
  }

  // Normalises to -3 dBFS and converts to a clip.
  std::shared_ptr<AudioClip> finish(std::string name) const {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->sampleRate = Rate;
    clip->channels = 2;
    clip->samples.resize(l_.size() * 2);
    const float p = peak();
    const float gain = p > 0.0f ? PeakLevel * 32767.0f / p : 0.0f;
    for (size_t i = 0; i < l_.size(); ++i) {
      clip->samples[2 * i] = static_cast<int16_t>(std::lrint(l_[i] * gain));
      clip->samples[2 * i + 1] = static_cast<int16_t>(std::lrint(r_[i] * gain));
    }
    return clip;
  }

private:
  int64_t frames_;
  bool loop_;
  std::vector<float> l_, r_;
};

inline int64_t frameAt(double seconds) { return static_cast<int64_t>(std::lround(seconds * Rate)); }

// --- instruments ----------------------------------------------------------------------

// A pitched note with an attack / decay-to-sustain / linear release envelope.
struct Tone {
  double at = 0.0;        // start, seconds
  double hold = 0.25;     // seconds from the start until the release begins
  double release = 0.1;   // seconds from the release to silence
  float hz = 440.0f;      // pitch
  float amp = 1.0f;       // peak level
  float pan = 0.0f;       // -1 left .. 1 right
  Wave wave = Wave::Sine; // timbre
  float attack = 0.01f;   // seconds to full level
  float decay = 0.3f;     // time constant of the fall toward the sustain level, seconds
  float sustain = 1.0f;   // level held after the decay, 0..1
  float detune = 0.0f;    // above 0, a second voice this fraction sharp (chorus)
};

struct Thud {
  double at = 0.0;         // seconds
  float hz0 = 120.0f;      // pitch at the hit
  float hz1 = 55.0f;       // pitch it falls to
  float pitchTime = 0.02f; // time constant of the fall, seconds
  float decay = 0.06f;     // time constant of the level, seconds
  float amp = 1.0f;        // peak level
  float pan = 0.0f;        // -1 .. 1
};

struct Burst {
  double at = 0.0;         // seconds
  float attack = 0.001f;   // seconds
  float decay = 0.02f;     // time constant of the level, seconds
  float lowpass = 3000.0f; // Hz
  float highpass = 0.0f;   // Hz; 0 for none
  float amp = 1.0f;        // RMS level of the noise at full envelope
  float pan = 0.0f;        // -1 .. 1
  uint32_t seed = 1;       // noise seed
};

// --- voices: one note being played, a sample at a time ---------------------------------
// A voice holds the whole state of its note (oscillator phase, envelope, filters), so a note
// can be played in pieces of any size and sounds the same as in one go.

class ToneVoice {
public:
  // The note at its start.
  explicit ToneVoice(const Tone& n);
  // Samples from the start of the note to silence.
  int64_t length() const { return hold_ + release_; }
  // The next mono sample of the note.
  float next();

private:
  Osc o1_, o2_;
  bool chorus_;
  int64_t i_ = 0, attack_, hold_, release_;
  float k_, fall_ = 1.0f, sustain_, amp_;
};

class ThudVoice {
public:
  // The thud at its hit.
  explicit ThudVoice(const Thud& t);
  // Samples from the hit to silence.
  int64_t length() const { return length_; }
  // The next mono sample of the thud.
  float next();

private:
  Osc osc_;
  int64_t i_ = 0, attack_, length_;
  float hz0_, hz1_, kp_, kd_, amp_, bend_ = 1.0f, level_ = 1.0f;
};

class BurstVoice {
public:
  // The burst at its start.
  explicit BurstVoice(const Burst& n);
  // Samples from the start of the burst to silence.
  int64_t length() const { return length_; }
  // The next mono sample of the burst.
  float next();

private:
  Noise noise_;
  int64_t i_ = 0, attack_, length_;
  float a_, norm_, h_, kd_, amp_, s1_ = 0.0f, s2_ = 0.0f, sh_ = 0.0f, level_ = 1.0f;
};

// Adds a tone, a thud or a burst into the buffer.
void render(Buffer& b, const Tone& n);
void render(Buffer& b, const Thud& t);
void render(Buffer& b, const Burst& n);
// Steady filtered noise over a whole looping buffer. The same noise runs through the
// filters twice and only the second pass is kept, so the filter state at the end matches
// the start and the loop has no seam.
void renderLoopedNoise(Buffer& b, float lowpass, float highpass, uint32_t seed);

} // namespace gallop::synth
