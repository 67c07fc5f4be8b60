#pragma once
// The game's sounds, synthesised at start-up so the game ships no audio assets:
//   "gallop"       loop of hoof beats in a three-beat gallop rhythm
//   "gallop_fast"  the same at a quicker stride (boost)
//   "jump"         a soft rise, a whoosh, then the landing thuds
//   "music_menu"   calm music loop for the menus
//   "music_race"   driving music loop for the races
//   "click"        a short interface tick
//   "countdown_tick", "countdown_go"   the countdown's beeps
//   "chime"        the booster pickup
//   "crash"        a horse running into an obstacle
//   "fanfare"      the finish
// Every clip is 16-bit stereo at 44100 Hz, peak-normalised to about -3 dBFS. The loops
// are seamless: whatever rings past the end is folded back onto the start. The two music
// loops are streamed clips: kept as their scores and synthesised as they play.

#include "engine/audio/audio_clip.h"

#include <array>
#include <memory>
#include <string_view>

namespace gallop::art {

// Names of the game's clips.
inline constexpr std::array<std::string_view, 11> SynthClipNames = {
    "gallop", "gallop_fast",    "jump",         "music_menu", "music_race", "click",
    "chime",  "countdown_tick", "countdown_go", "crash",      "fanfare"};

// Generates a fresh copy of a clip; nullptr for an unknown name.
std::shared_ptr<AudioClip> synthesizeClip(std::string_view name);

// The shared clip of that name, generated on first use (safe from any thread). An unknown
// name logs an error and returns an empty pointer.
const std::shared_ptr<const AudioClip>& synthClip(std::string_view name);

// Generates every clip now, so that no later frame pays for it.
void prepareSynthClips();

// For processes that play no sound (headless runs, the race simulator): from now on every
// clip is a one-second silent stand-in, so nothing renders sound that no device will play.
// Sources play, loop and stop as usual; a one-shot's source just plays for a second. Call
// before the first scene is built.
void useSilentClips();

} // namespace gallop::art
