#include "engine/audio/synth.h"

#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <future>
#include <mutex>
#include <numbers>
#include <string>
#include <vector>

namespace gallop {

namespace {

constexpr int Rate = 44100;
constexpr double Pi = std::numbers::pi;
constexpr float PeakLevel = 0.7079f; // -3 dBFS

// --- oscillators ----------------------------------------------------------------------

enum class Wave {
  Sine,     // pure
  Triangle, // band-limited: odd harmonics falling with the square
  Soft,     // sine with a touch of second and third harmonic: warm pads
  Reed,     // first five harmonics of a saw, for the bass
};

// One period of each wave, sampled, with a guard point so interpolation never reads past
// the end. The harmonics stop at the fifth, far below the Nyquist limit for our notes.
constexpr int TableBits = 12;
constexpr int TableSize = 1 << TableBits;
using Table = std::array<float, TableSize + 1>;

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
float noteHz(int midi) { return 440.0f * std::exp2(static_cast<float>(midi - 69) / 12.0f); }

// Per-sample multiplier of an exponential decay with this time constant (seconds).
float decayFactor(double seconds) {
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
float onePole(float hz) {
  return static_cast<float>(1.0 - std::exp(-2.0 * Pi * std::min(hz, Rate * 0.45f) / Rate));
}

// --- the mixing buffer ----------------------------------------------------------------

struct Pan {
  float l, r;
};
// Equal-power pan, -1 left .. 1 right.
Pan pan(float p) {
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

int64_t frameAt(double seconds) { return static_cast<int64_t>(std::lround(seconds * Rate)); }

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
struct Thud {
  double at = 0.0;         // seconds
  float hz0 = 120.0f;      // pitch at the hit
  float hz1 = 55.0f;       // pitch it falls to
  float pitchTime = 0.02f; // time constant of the fall, seconds
  float decay = 0.06f;     // time constant of the level, seconds
  float amp = 1.0f;        // peak level
  float pan = 0.0f;        // -1 .. 1
};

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

// --- sound effects ----------------------------------------------------------------------

// Hoof beats: `strides` strides of `stride` seconds, three beats each (the gallop's
// da-da-DUM), with a little variation so the loop does not sound mechanical.
std::shared_ptr<AudioClip> gallop(std::string name, double stride, int strides, float spacing,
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
std::shared_ptr<AudioClip> jump() {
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

std::shared_ptr<AudioClip> click() {
  constexpr double Length = 0.07;
  Buffer out(Length, false);
  render(out, Tone{0.0, 0.05, 0.015, 1500.0f, 1.0f, 0.0f, Wave::Sine, 0.0006f, 0.012f, 0.0f});
  render(out, Tone{0.0, 0.04, 0.01, 3000.0f, 0.3f, 0.0f, Wave::Sine, 0.0004f, 0.005f, 0.0f});
  render(out, Tone{0.0, 0.055, 0.015, 750.0f, 0.4f, 0.0f, Wave::Sine, 0.001f, 0.025f, 0.0f});
  return out.finish("click");
}

// --- music ------------------------------------------------------------------------------

// A melody note: start and length in beats, MIDI pitch.
struct Note {
  double beat;
  double beats;
  int midi;
};

struct Chord {
  int root;     // MIDI note of the bass
  int tones[3]; // the voicing of the pad
};

// Renders one layer into a buffer of its own and mixes it into `out` at an RMS of `level`.
template <class F> void mixLayer(Buffer& out, double seconds, float level, F&& renderLayer) {
  Buffer layer(seconds, true);
  renderLayer(layer);
  out.mixAtRms(layer, level);
}

// Calm, in C major at 96 beats per minute: four bars of C, Am, F, G with a soft pad, a
// plucked bass, a gentle arpeggio and a triangle melody with an echo.
std::shared_ptr<AudioClip> musicMenu() {
  constexpr double Beat = 60.0 / 96.0;
  constexpr int Bars = 4;
  constexpr double Length = Beat * 4 * Bars;
  const Chord chords[Bars] = {
      {48, {60, 64, 67}}, {45, {60, 64, 69}}, {41, {60, 65, 69}}, {43, {59, 62, 67}}};
  const Note melody[] = {{0, 1, 76},      {1, 0.5, 79}, {1.5, 0.5, 76}, {2, 0.5, 74},
                         {2.5, 0.5, 72},  {3, 1, 74},   {4, 1.5, 76},   {5.5, 0.5, 72},
                         {6, 1, 69},      {7, 1, 72},   {8, 1, 77},     {9, 0.5, 81},
                         {9.5, 0.5, 79},  {10, 1, 77},  {11, 1, 72},    {12, 1.5, 74},
                         {13.5, 0.5, 71}, {14, 1, 67},  {15, 0.5, 71},  {15.5, 0.5, 74}};

  // Each layer is rendered, mixed in by its loudness and freed before the next one, so only
  // two full-length buffers exist at a time.
  Buffer out(Length, true);
  mixLayer(out, Length, 0.05f, [&](Buffer& pad) {
    for (int bar = 0; bar < Bars; ++bar)
      for (int v = 0; v < 3; ++v)
        render(pad,
               Tone{bar * 4 * Beat, 4 * Beat - 0.05, 0.7, noteHz(chords[bar].tones[v]), 1.0f,
                    -0.35f + 0.35f * static_cast<float>(v), Wave::Soft, 0.4f, 1.2f, 0.75f, 0.003f});
  });
  mixLayer(out, Length, 0.06f, [&](Buffer& bass) {
    for (int bar = 0; bar < Bars; ++bar) {
      const Chord& c = chords[bar];
      const double at = bar * 4 * Beat;
      const Note line[] = {{0, 1.8, c.root}, {2, 0.9, c.root}, {3, 0.9, c.root + 7}};
      for (const Note& n : line)
        render(bass, Tone{at + n.beat * Beat, n.beats * Beat, 0.15, noteHz(n.midi), 1.0f, 0.0f,
                          Wave::Triangle, 0.008f, 0.4f, 0.5f});
    }
  });
  mixLayer(out, Length, 0.022f, [&](Buffer& arp) {
    // Eighth-note arpeggio over the chord, up and back, an octave above the pad.
    const int order[8] = {0, 1, 2, 1, 0, 1, 2, 1};
    for (int bar = 0; bar < Bars; ++bar)
      for (int e = 0; e < 8; ++e)
        render(arp, Tone{bar * 4 * Beat + e * 0.5 * Beat, 0.4 * Beat, 0.1,
                         noteHz(chords[bar].tones[order[e]] + 12), e % 2 ? 0.7f : 1.0f, 0.4f,
                         Wave::Sine, 0.004f, 0.18f, 0.0f});
  });
  mixLayer(out, Length, 0.07f, [&](Buffer& lead) {
    for (const Note& n : melody) {
      const Tone t{n.beat * Beat, n.beats * Beat * 0.9, 0.12,   noteHz(n.midi), 1.0f,
                   0.1f,          Wave::Triangle,       0.006f, 0.35f,          0.25f};
      render(lead, t);
      Tone echo = t;
      echo.at += 0.75 * Beat;
      echo.amp = 0.3f;
      echo.pan = -0.4f;
      render(lead, echo);
      echo.at += 0.75 * Beat;
      echo.amp = 0.12f;
      echo.pan = 0.4f;
      render(lead, echo);
    }
  });
  return out.finish("music_menu");
}

// Driving, in A minor at 132 beats per minute: eight bars of Am, F, C, G with a kick on
// every beat, snare on two and four, off-beat hats, an octave bass in eighths, a
// sixteenth-note arpeggio and a lead melody.
std::shared_ptr<AudioClip> musicRace() {
  constexpr double Beat = 60.0 / 132.0;
  constexpr int Bars = 8;
  constexpr double Length = Beat * 4 * Bars;
  const Chord chords[4] = {
      {45, {57, 60, 64}}, {41, {57, 60, 65}}, {48, {55, 60, 64}}, {43, {55, 59, 62}}};
  const Note melody[] = {
      {0, 1.5, 76}, {1.5, 0.5, 74}, {2, 1, 72},      {3, 1, 76},    {4, 1.5, 77},    {5.5, 0.5, 76},
      {6, 2, 72},   {8, 1.5, 79},   {9.5, 0.5, 76},  {10, 1, 72},   {11, 1, 76},     {12, 3, 74},
      {15, 1, 71},  {16, 1.5, 81},  {17.5, 0.5, 79}, {18, 1, 76},   {19, 1, 72},     {20, 1, 77},
      {21, 1, 81},  {22, 1, 79},    {23, 1, 77},     {24, 1.5, 76}, {25.5, 0.5, 79}, {26, 1, 72},
      {27, 1, 76},  {28, 2, 74},    {30, 1, 71},     {31, 1, 74}};

  // Each layer is rendered, mixed in by its loudness and freed before the next one, so only
  // two full-length buffers exist at a time.
  Buffer out(Length, true);
  mixLayer(out, Length, 0.085f, [&](Buffer& drums) {
    uint32_t seed = 4000;
    for (int bar = 0; bar < Bars; ++bar)
      for (int b = 0; b < 4; ++b) {
        const double t = bar * 4 * Beat + b * Beat;
        render(drums, Thud{t, 160.0f, 48.0f, 0.03f, 0.16f, 1.0f, 0.0f});
        if (b % 2 == 1) {
          render(drums, Burst{t, 0.001f, 0.07f, 5000.0f, 900.0f, 0.35f, 0.1f, ++seed});
          render(drums, Thud{t, 200.0f, 180.0f, 0.05f, 0.05f, 0.35f, 0.1f});
        }
        render(drums, Burst{t + 0.5 * Beat, 0.0005f, 0.018f, 14000.0f, 7000.0f,
                            b % 2 ? 0.22f : 0.16f, -0.3f, ++seed});
      }
  });
  mixLayer(out, Length, 0.07f, [&](Buffer& bass) {
    for (int bar = 0; bar < Bars; ++bar) {
      const Chord& c = chords[bar % 4];
      for (int e = 0; e < 8; ++e)
        render(bass, Tone{bar * 4 * Beat + e * 0.5 * Beat, 0.42 * Beat, 0.04,
                          noteHz(c.root + (e % 2) * 12), e % 2 ? 0.8f : 1.0f, 0.0f, Wave::Reed,
                          0.004f, 0.12f, 0.35f});
    }
  });
  mixLayer(out, Length, 0.03f, [&](Buffer& arp) {
    const int order[4] = {0, 1, 2, 1};
    for (int bar = 0; bar < Bars; ++bar) {
      const Chord& c = chords[bar % 4];
      for (int s = 0; s < 16; ++s) {
        const int tone = c.tones[order[s % 4]] + 12 + (s % 8 >= 4 ? 12 : 0);
        render(arp, Tone{bar * 4 * Beat + s * 0.25 * Beat, 0.2 * Beat, 0.03, noteHz(tone),
                         s % 4 == 0 ? 1.0f : 0.7f, s % 2 ? 0.45f : -0.45f, Wave::Triangle, 0.002f,
                         0.09f, 0.0f});
      }
    }
  });
  mixLayer(out, Length, 0.028f, [&](Buffer& pad) {
    for (int bar = 0; bar < Bars; ++bar)
      for (int v = 0; v < 3; ++v)
        render(pad,
               Tone{bar * 4 * Beat, 4 * Beat - 0.05, 0.3, noteHz(chords[bar % 4].tones[v]), 1.0f,
                    -0.3f + 0.3f * static_cast<float>(v), Wave::Soft, 0.1f, 0.8f, 0.7f, 0.004f});
  });
  mixLayer(out, Length, 0.065f, [&](Buffer& lead) {
    for (const Note& n : melody)
      render(lead, Tone{n.beat * Beat, n.beats * Beat * 0.92, 0.1, noteHz(n.midi), 1.0f, 0.0f,
                        Wave::Soft, 0.01f, 0.5f, 0.6f, 0.004f});
  });
  return out.finish("music_race");
}

// --- the registry -----------------------------------------------------------------------

struct Slot {
  std::once_flag once;
  std::shared_ptr<const AudioClip> clip;
};

Slot* slotOf(std::string_view name) {
  static Slot slots[SynthClipNames.size()];
  for (size_t i = 0; i < SynthClipNames.size(); ++i)
    if (SynthClipNames[i] == name) return &slots[i];
  return nullptr;
}

} // namespace

std::shared_ptr<AudioClip> synthesizeClip(std::string_view name) {
  if (name == "gallop") return gallop("gallop", 0.44, 4, 0.19f, 120.0f, 11);
  if (name == "gallop_fast") return gallop("gallop_fast", 0.34, 5, 0.17f, 132.0f, 23);
  if (name == "jump") return jump();
  if (name == "music_menu") return musicMenu();
  if (name == "music_race") return musicRace();
  if (name == "click") return click();
  return nullptr;
}

const std::shared_ptr<const AudioClip>& synthClip(std::string_view name) {
  static const std::shared_ptr<const AudioClip> none;
  Slot* slot = slotOf(name);
  if (!slot) {
    std::string known;
    for (std::string_view n : SynthClipNames)
      known += (known.empty() ? "" : ", ") + std::string(n);
    Log::error("audio: no built-in sound named '" + std::string(name) + "' (there are: " + known +
               ")");
    return none;
  }
  std::call_once(slot->once, [&] { slot->clip = synthesizeClip(name); });
  return slot->clip;
}

void prepareSynthClips() {
  std::vector<std::future<void>> jobs;
  // The two music loops are most of the work; each gets a thread, the rest share this one.
  for (std::string_view name : {"music_race", "music_menu"})
    jobs.push_back(std::async(std::launch::async, [name] { synthClip(name); }));
  for (std::string_view name : SynthClipNames)
    synthClip(name);
  for (auto& j : jobs)
    j.get();
}

} // namespace gallop
