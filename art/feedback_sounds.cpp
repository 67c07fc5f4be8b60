// The race feedback's sounds: the countdown's ticks and its "GO!", the booster chime, the
// crash thud and the finish fanfare.

#include "art/clip_recipes.h"

#include "engine/audio/synth.h"

namespace gallop::art {

using namespace synth;

std::shared_ptr<AudioClip> countdownTickClip() {
  constexpr double Length = 0.3;
  Buffer out(Length, false);
  render(out, Tone{0.0, 0.12, 0.12, 880.0f, 1.0f, 0.0f, Wave::Sine, 0.002f, 0.08f, 0.3f});
  render(out, Tone{0.0, 0.08, 0.08, 1760.0f, 0.25f, 0.0f, Wave::Sine, 0.002f, 0.04f, 0.0f});
  return out.finish("countdown_tick");
}

std::shared_ptr<AudioClip> countdownGoClip() {
  constexpr double Length = 0.7;
  Buffer out(Length, false);
  // An octave above the ticks, held longer and brighter.
  render(out, Tone{0.0, 0.4, 0.25, 1760.0f, 1.0f, 0.0f, Wave::Triangle, 0.003f, 0.2f, 0.5f});
  render(out, Tone{0.0, 0.35, 0.25, 1318.5f, 0.5f, 0.0f, Wave::Sine, 0.003f, 0.2f, 0.5f});
  return out.finish("countdown_go");
}

std::shared_ptr<AudioClip> chimeClip() {
  constexpr double Length = 0.9;
  Buffer out(Length, false);
  // A quick rising arpeggio, like a coin.
  const float notes[] = {1046.5f, 1318.5f, 1568.0f, 2093.0f};
  for (int i = 0; i < 4; ++i)
    render(out, Tone{0.06 * i, 0.08, 0.45, notes[i], 0.8f, -0.3f + 0.2f * static_cast<float>(i),
                     Wave::Sine, 0.002f, 0.15f, 0.3f, 0.003f});
  return out.finish("chime");
}

std::shared_ptr<AudioClip> crashClip() {
  constexpr double Length = 0.8;
  Buffer body(Length, false), debris(Length, false);
  render(body, Thud{0.0, 90.0f, 38.0f, 0.04f, 0.16f, 1.0f, 0.0f});
  render(body, Thud{0.09, 70.0f, 32.0f, 0.04f, 0.14f, 0.7f, 0.1f});
  render(debris, Burst{0.0, 0.002f, 0.12f, 1800.0f, 120.0f, 1.0f, -0.1f, 4242});
  render(debris, Burst{0.1, 0.002f, 0.08f, 2500.0f, 200.0f, 0.6f, 0.2f, 4243});
  Buffer out(Length, false);
  out.mix(body, 1.0f);
  out.mixAtPeak(debris, 0.35f);
  return out.finish("crash");
}

std::shared_ptr<AudioClip> fanfareClip() {
  constexpr double Length = 2.2;
  Buffer out(Length, false);
  // Ta-ta-ta-TAAA on a brassy reed voice with a sine under it.
  struct Note {
    double at, hold;
    float hz;
  } notes[] = {{0.0, 0.12, 523.25f}, {0.16, 0.12, 659.25f}, {0.32, 0.12, 783.99f},
               {0.48, 0.9, 1046.5f}, {0.48, 0.9, 783.99f},  {0.48, 0.9, 659.25f}};
  for (const Note& n : notes) {
    render(out, Tone{n.at, n.hold, 0.35, n.hz, 0.5f, 0.0f, Wave::Reed, 0.01f, 0.3f, 0.6f, 0.004f});
    render(out, Tone{n.at, n.hold, 0.35, n.hz * 0.5f, 0.4f, 0.0f, Wave::Sine, 0.01f, 0.3f, 0.7f});
  }
  return out.finish("fanfare");
}

} // namespace gallop::art
