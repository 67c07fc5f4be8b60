#include "engine/audio/audio_source.h"

#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"

#include <cmath>

namespace gallop {

AudioSource::AudioSource(const AudioSource& other)
    : ComponentOf<AudioSource>(other), clip(other.clip), loop(other.loop), volume(other.volume),
      playOnEnable(other.playOnEnable) {}

void AudioSource::play() {
  // A switched-off sound object is silent; game code may still ask it to play every frame,
  // so this is quietly ignored rather than logged.
  if (!isActiveAndEnabled()) return;
  if (!clip || clip->frames() <= 0 || clip->sampleRate <= 0) {
    stop();
    if (!warnedNoClip_) {
      warnedNoClip_ = true;
      Log::warning("audio: source on '" + object().name() + "' has no clip to play" +
                   (clip ? " ('" + clip->name + "' is empty)" : std::string()));
    }
    return;
  }
  state_ = State::Playing;
  position_ = 0.0;
  startFrame_ = World::exists() ? world().time.frameCount : -1;
  restartPending_ = true;
}

void AudioSource::pause() {
  if (state_ == State::Playing) state_ = State::Paused;
}

void AudioSource::resume() {
  if (state_ == State::Paused) state_ = State::Playing;
}

void AudioSource::stop() {
  state_ = State::Stopped;
  position_ = 0.0;
  restartPending_ = false;
}

bool AudioSource::isPlaying() const { return state_ == State::Playing; }

bool AudioSource::isPaused() const { return state_ == State::Paused; }

bool AudioSource::takeRestart() {
  bool r = restartPending_;
  restartPending_ = false;
  return r;
}

void AudioSource::onEnable() {
  if (playOnEnable) play();
}

void AudioSource::onDisable() { stop(); }

void AudioSource::update() {
  if (state_ != State::Playing) return;
  const Time& t = world().time;
  // The device starts the clip when this frame is presented: nothing has been heard yet.
  if (t.frameCount == startFrame_) return;
  position_ += t.unscaledDeltaTime;
  const double length = clip ? clip->length() : 0.0;
  if (position_ < length) return;
  if (loop && length > 0.0)
    position_ = std::fmod(position_, length);
  else
    stop();
}

} // namespace gallop
