// The game's two music loops, written as scores for the engine's synthesiser: they are
// synthesised as they play, never held as samples.

#include "art/clip_recipes.h"

#include "engine/audio/score.h"

namespace gallop::art {

using namespace synth;

namespace {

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

// The measured loudness of a layer or a mix: see Score. A change to a recipe's notes
// changes these, and the clips' test says which and to what.
struct Measured {
  float rms[5];
  float peak;
};

} // namespace

// Calm, in C major at 96 beats per minute: four bars of C, Am, F, G with a soft pad, a
// plucked bass, a gentle arpeggio and a triangle melody with an echo.
std::shared_ptr<const Score> menuScore() {
  constexpr double Beat = 60.0 / 96.0;
  constexpr int Bars = 4;
  constexpr double Length = Beat * 4 * Bars;
  constexpr Measured measured = {{0.417695f, 0.288345f, 0.228141f, 0.285438f}, 0.484165f};
  const Chord chords[Bars] = {
      {48, {60, 64, 67}}, {45, {60, 64, 69}}, {41, {60, 65, 69}}, {43, {59, 62, 67}}};
  const Note melody[] = {{0, 1, 76},      {1, 0.5, 79}, {1.5, 0.5, 76}, {2, 0.5, 74},
                         {2.5, 0.5, 72},  {3, 1, 74},   {4, 1.5, 76},   {5.5, 0.5, 72},
                         {6, 1, 69},      {7, 1, 72},   {8, 1, 77},     {9, 0.5, 81},
                         {9.5, 0.5, 79},  {10, 1, 77},  {11, 1, 72},    {12, 1.5, 74},
                         {13.5, 0.5, 71}, {14, 1, 67},  {15, 0.5, 71},  {15.5, 0.5, 74}};

  auto score = std::make_shared<Score>(Length);
  score->beginLayer(0.05f, measured.rms[0]); // pad
  for (int bar = 0; bar < Bars; ++bar)
    for (int v = 0; v < 3; ++v)
      score->add(Tone{bar * 4 * Beat, 4 * Beat - 0.05, 0.7, noteHz(chords[bar].tones[v]), 1.0f,
                      -0.35f + 0.35f * static_cast<float>(v), Wave::Soft, 0.4f, 1.2f, 0.75f,
                      0.003f});
  score->beginLayer(0.06f, measured.rms[1]); // bass
  for (int bar = 0; bar < Bars; ++bar) {
    const Chord& c = chords[bar];
    const double at = bar * 4 * Beat;
    const Note line[] = {{0, 1.8, c.root}, {2, 0.9, c.root}, {3, 0.9, c.root + 7}};
    for (const Note& n : line)
      score->add(Tone{at + n.beat * Beat, n.beats * Beat, 0.15, noteHz(n.midi), 1.0f, 0.0f,
                      Wave::Triangle, 0.008f, 0.4f, 0.5f});
  }
  score->beginLayer(0.022f, measured.rms[2]); // arp
  // Eighth-note arpeggio over the chord, up and back, an octave above the pad.
  const int order[8] = {0, 1, 2, 1, 0, 1, 2, 1};
  for (int bar = 0; bar < Bars; ++bar)
    for (int e = 0; e < 8; ++e)
      score->add(Tone{bar * 4 * Beat + e * 0.5 * Beat, 0.4 * Beat, 0.1,
                      noteHz(chords[bar].tones[order[e]] + 12), e % 2 ? 0.7f : 1.0f, 0.4f,
                      Wave::Sine, 0.004f, 0.18f, 0.0f});
  score->beginLayer(0.07f, measured.rms[3]); // lead
  for (const Note& n : melody) {
    const Tone t{n.beat * Beat, n.beats * Beat * 0.9, 0.12,   noteHz(n.midi), 1.0f,
                 0.1f,          Wave::Triangle,       0.006f, 0.35f,          0.25f};
    score->add(t);
    Tone echo = t;
    echo.at += 0.75 * Beat;
    echo.amp = 0.3f;
    echo.pan = -0.4f;
    score->add(echo);
    echo.at += 0.75 * Beat;
    echo.amp = 0.12f;
    echo.pan = 0.4f;
    score->add(echo);
  }
  score->setPeak(measured.peak);
  return score;
}

// Driving, in A minor at 132 beats per minute: eight bars of Am, F, C, G with a kick on
// every beat, snare on two and four, off-beat hats, an octave bass in eighths, a
// sixteenth-note arpeggio and a lead melody.
std::shared_ptr<const Score> raceScore() {
  constexpr double Beat = 60.0 / 132.0;
  constexpr int Bars = 8;
  constexpr double Length = Beat * 4 * Bars;
  constexpr Measured measured = {{0.217828f, 0.175987f, 0.191772f, 0.373792f, 0.216005f},
                                 0.821030f};
  const Chord chords[4] = {
      {45, {57, 60, 64}}, {41, {57, 60, 65}}, {48, {55, 60, 64}}, {43, {55, 59, 62}}};
  const Note melody[] = {
      {0, 1.5, 76}, {1.5, 0.5, 74}, {2, 1, 72},      {3, 1, 76},    {4, 1.5, 77},    {5.5, 0.5, 76},
      {6, 2, 72},   {8, 1.5, 79},   {9.5, 0.5, 76},  {10, 1, 72},   {11, 1, 76},     {12, 3, 74},
      {15, 1, 71},  {16, 1.5, 81},  {17.5, 0.5, 79}, {18, 1, 76},   {19, 1, 72},     {20, 1, 77},
      {21, 1, 81},  {22, 1, 79},    {23, 1, 77},     {24, 1.5, 76}, {25.5, 0.5, 79}, {26, 1, 72},
      {27, 1, 76},  {28, 2, 74},    {30, 1, 71},     {31, 1, 74}};

  auto score = std::make_shared<Score>(Length);
  score->beginLayer(0.085f, measured.rms[0]); // drums
  uint32_t seed = 4000;
  for (int bar = 0; bar < Bars; ++bar)
    for (int b = 0; b < 4; ++b) {
      const double t = bar * 4 * Beat + b * Beat;
      score->add(Thud{t, 160.0f, 48.0f, 0.03f, 0.16f, 1.0f, 0.0f});
      if (b % 2 == 1) {
        score->add(Burst{t, 0.001f, 0.07f, 5000.0f, 900.0f, 0.35f, 0.1f, ++seed});
        score->add(Thud{t, 200.0f, 180.0f, 0.05f, 0.05f, 0.35f, 0.1f});
      }
      score->add(Burst{t + 0.5 * Beat, 0.0005f, 0.018f, 14000.0f, 7000.0f, b % 2 ? 0.22f : 0.16f,
                       -0.3f, ++seed});
    }
  score->beginLayer(0.07f, measured.rms[1]); // bass
  for (int bar = 0; bar < Bars; ++bar) {
    const Chord& c = chords[bar % 4];
    for (int e = 0; e < 8; ++e)
      score->add(Tone{bar * 4 * Beat + e * 0.5 * Beat, 0.42 * Beat, 0.04,
                      noteHz(c.root + (e % 2) * 12), e % 2 ? 0.8f : 1.0f, 0.0f, Wave::Reed, 0.004f,
                      0.12f, 0.35f});
  }
  score->beginLayer(0.03f, measured.rms[2]); // arp
  const int order[4] = {0, 1, 2, 1};
  for (int bar = 0; bar < Bars; ++bar) {
    const Chord& c = chords[bar % 4];
    for (int s = 0; s < 16; ++s) {
      const int tone = c.tones[order[s % 4]] + 12 + (s % 8 >= 4 ? 12 : 0);
      score->add(Tone{bar * 4 * Beat + s * 0.25 * Beat, 0.2 * Beat, 0.03, noteHz(tone),
                      s % 4 == 0 ? 1.0f : 0.7f, s % 2 ? 0.45f : -0.45f, Wave::Triangle, 0.002f,
                      0.09f, 0.0f});
    }
  }
  score->beginLayer(0.028f, measured.rms[3]); // pad
  for (int bar = 0; bar < Bars; ++bar)
    for (int v = 0; v < 3; ++v)
      score->add(Tone{bar * 4 * Beat, 4 * Beat - 0.05, 0.3, noteHz(chords[bar % 4].tones[v]), 1.0f,
                      -0.3f + 0.3f * static_cast<float>(v), Wave::Soft, 0.1f, 0.8f, 0.7f, 0.004f});
  score->beginLayer(0.065f, measured.rms[4]); // lead
  for (const Note& n : melody)
    score->add(Tone{n.beat * Beat, n.beats * Beat * 0.92, 0.1, noteHz(n.midi), 1.0f, 0.0f,
                    Wave::Soft, 0.01f, 0.5f, 0.6f, 0.004f});
  score->setPeak(measured.peak);
  return score;
}

std::shared_ptr<AudioClip> menuMusic() { return Score::clip(menuScore(), "music_menu"); }

std::shared_ptr<AudioClip> raceMusic() { return Score::clip(raceScore(), "music_race"); }

} // namespace gallop::art
