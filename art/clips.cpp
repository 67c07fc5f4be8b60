#include "art/clips.h"

#include "art/clip_recipes.h"
#include "engine/core/log.h"

#include <atomic>
#include <mutex>
#include <string>

namespace gallop::art {

namespace {

// Threads that ask for the same clip together wait on the flag until one has built it, then share
// the pointer.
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
  if (name == "gallop") return gallopClip("gallop", 0.44, 4, 0.19f, 120.0f, 11);
  if (name == "gallop_fast") return gallopClip("gallop_fast", 0.34, 5, 0.17f, 132.0f, 23);
  if (name == "jump") return jumpClip();
  if (name == "music_menu") return menuMusic();
  if (name == "music_race") return raceMusic();
  if (name == "click") return clickClip();
  if (name == "chime") return chimeClip();
  if (name == "countdown_tick") return countdownTickClip();
  if (name == "countdown_go") return countdownGoClip();
  if (name == "crash") return crashClip();
  if (name == "fanfare") return fanfareClip();
  // A name listed in SynthClipNames but without a branch above would leave its slot filled with a
  // null pointer for good.
  return nullptr;
}

namespace {

std::atomic<bool> g_silent{false};

std::shared_ptr<const AudioClip> silentStandIn(std::string_view name) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::string(name);
  // 1000 samples at 1000 Hz in one channel last exactly one second.
  clip->sampleRate = 1000;
  clip->channels = 1;
  clip->samples.assign(1000, 0);
  return clip;
}

} // namespace

void useSilentClips() { g_silent = true; }

const std::shared_ptr<const AudioClip>& synthClip(std::string_view name) {
  // The result is a reference, so the failure case needs an object that outlives the call.
  static const std::shared_ptr<const AudioClip> none;
  Slot* slot = slotOf(name);
  if (!slot) {
    std::string known;
    for (std::string_view n : SynthClipNames)
      known += (known.empty() ? "" : ", ") + std::string(n);
    Log::error("audio: no sound named '" + std::string(name) + "' (there are: " + known + ")");
    return none;
  }
  // If a recipe throws, the flag stays unset and the next request tries again.
  std::call_once(slot->once,
                 [&] { slot->clip = g_silent ? silentStandIn(name) : synthesizeClip(name); });
  return slot->clip;
}

void prepareSynthClips() {
  // The music is only written down here (it is synthesised as it plays); the effects take a
  // few milliseconds in all.
  for (std::string_view name : SynthClipNames)
    synthClip(name);
}

} // namespace gallop::art
