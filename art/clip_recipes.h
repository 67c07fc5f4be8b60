#pragma once
// The recipes of the game's clips (internal to art/; the game asks clips.h for them).

#include "engine/audio/audio_clip.h"

#include <cstdint>
#include <memory>
#include <string>

namespace gallop::synth {
class Score;
} // namespace gallop::synth

namespace gallop::art {

// Hoof beats: `strides` strides of `stride` seconds, three beats each, `spacing` of a
// stride apart, at `pitch` Hz, varied from `seed`. Loops seamlessly.
std::shared_ptr<AudioClip> gallopClip(std::string name, double stride, int strides, float spacing,
                                      float pitch, uint32_t seed);
// A soft rise, a whoosh, then the landing thuds.
std::shared_ptr<AudioClip> jumpClip();
// A short interface tick.
std::shared_ptr<AudioClip> clickClip();
// The countdown's tick on "3", "2" and "1", and its "GO!".
std::shared_ptr<AudioClip> countdownTickClip();
std::shared_ptr<AudioClip> countdownGoClip();
// The booster pickup: a rising chime.
std::shared_ptr<AudioClip> chimeClip();
// A horse running into an obstacle: a heavy thud with debris.
std::shared_ptr<AudioClip> crashClip();
// The finish: a short fanfare.
std::shared_ptr<AudioClip> fanfareClip();
// Calm music loop for the menus, and its score.
std::shared_ptr<AudioClip> menuMusic();
std::shared_ptr<const synth::Score> menuScore();
// Driving music loop for the races, and its score.
std::shared_ptr<AudioClip> raceMusic();
std::shared_ptr<const synth::Score> raceScore();

} // namespace gallop::art
