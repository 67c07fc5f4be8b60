#pragma once
// AudioSource: plays a clip. A source whose object goes inactive stops; when the object
// becomes active again, a play-on-enable source starts from the beginning.

#include "engine/core/component.h"

#include <memory>

namespace gallop {

struct AudioClip;

class AudioSource : public ComponentOf<AudioSource> {
public:
  std::shared_ptr<const AudioClip> clip; // what it plays
  bool loop = false;                     // restart at the end
  float volume = 1.0f;                   // 0..1
  bool playOnEnable = true;              // start when the object becomes active

  // Starts from the beginning.
  void play();
  void pause();
  void resume();
  void stop();
  bool isPlaying() const;
};

} // namespace gallop
