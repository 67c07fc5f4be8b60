#pragma once
// AudioSource: plays a clip. A source whose object goes inactive stops; when the object
// becomes active again, a play-on-enable source starts from the beginning.
//
// The source keeps its own playback position in unscaled seconds (a paused game still
// hears its sounds end), so a non-looping source stops by itself once the clip has played
// through. The audio device only follows what the sources report (see presentAudio).

#include "engine/core/component.h"

#include <memory>

namespace gallop {

struct AudioClip;

class AudioSource : public ComponentOf<AudioSource> {
public:
  AudioSource() = default;
  // Copies the settings; the copy starts stopped.
  AudioSource(const AudioSource& other);

  std::shared_ptr<const AudioClip> clip; // what it plays
  bool loop = false;                     // restart at the end
  float volume = 1.0f;                   // 0..1
  bool playOnEnable = true;              // start when the object becomes active

  // Starts from the beginning (again, if it was playing). Ignored while the source is not
  // active and enabled; without a clip it stops instead (logged once per source).
  void play();
  // Holds the current place silently; resume continues from there.
  void pause();
  // Continues a paused source; does nothing otherwise.
  void resume();
  // Stops and rewinds.
  void stop();
  // True while playing (false while paused or stopped).
  bool isPlaying() const;
  // True while paused.
  bool isPaused() const;
  // Seconds played into the clip (unscaled time).
  double time() const { return position_; }

  // For presentAudio: true once after each play(), then false until the next play().
  bool takeRestart();

  void onEnable() override;
  void onDisable() override;
  void update() override;

private:
  enum class State { Stopped, Playing, Paused };
  State state_ = State::Stopped;
  double position_ = 0.0; // seconds into the clip
  long startFrame_ = -1;  // frame of the latest play(); the clip is not advanced in it
  bool restartPending_ = false;
  bool warnedNoClip_ = false;
};

} // namespace gallop
