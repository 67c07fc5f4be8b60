#include "engine/audio/audio_mixer.h"

#include "engine/audio/audio_device.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/world.h"

#include <vector>

namespace gallop {

namespace {

bool anyListener(Scene& scene) {
  for (AudioListener* l : scene.componentsOfType<AudioListener>())
    if (l->alive() && l->isActiveAndEnabled()) return true;
  return false;
}

float clampVolume(float v) {
  if (!(v >= 0.0f)) return 0.0f; // negative or NaN
  return v > 1.0f ? 1.0f : v;
}

} // namespace

void presentAudio(World& world, AudioDevice& device) {
  // Reused from frame to frame; emptied after each present so no clip is kept alive here.
  static thread_local std::vector<AudibleSource> audible;
  audible.clear();

  Scene* scenes[] = {&world.scenes.active(), &world.scenes.persistent()};
  const bool hearing = anyListener(*scenes[0]) || anyListener(*scenes[1]);
  for (Scene* scene : scenes) {
    for (AudioSource* source : scene->componentsOfType<AudioSource>()) {
      if (!source->alive()) continue;
      // Consumed even while nothing is heard: a source that turns audible later is new to
      // the device and starts from the beginning anyway.
      const bool restarted = source->takeRestart();
      if (!hearing || !source->isActiveAndEnabled()) continue;
      if (!source->isPlaying() && !source->isPaused()) continue;
      AudibleSource& a = audible.emplace_back();
      a.id = source;
      a.clip = source->clip;
      a.loop = source->loop;
      a.volume = clampVolume(source->volume);
      a.restarted = restarted;
      a.paused = source->isPaused();
    }
  }
  device.present(audible);
  audible.clear();
}

} // namespace gallop
