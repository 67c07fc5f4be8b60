#pragma once
// Animator: named clips with a length and a loop flag, and cross-fades between them.
// The renderer samples poses from the current and previous clip and the blend weight.

#include "engine/core/component.h"

#include <string>
#include <string_view>
#include <vector>

namespace gallop {

struct AnimClip {
  std::string name;
  float length = 1.0f; // seconds
  bool loop = true;
};

class Animator : public ComponentOf<Animator> {
public:
  std::vector<AnimClip> clips; // the clips this animator can play
  float speed = 1.0f;          // playback rate multiplier

  // Blends from the current pose to `clip` over `seconds`; a clip already playing plays on.
  void crossFade(std::string_view clip, float seconds = 0.3f);
  // Starts `clip` at once from its beginning.
  void play(std::string_view clip);

  const std::string& currentClip() const { return current_; }
  const std::string& previousClip() const { return previous_; }
  // 0 at the start of a cross-fade, 1 once the current clip has the pose alone.
  float blendWeight() const { return weight_; }
  // Seconds into the current and the previous clip (looping clips wrap).
  float clipTime() const { return time_; }
  float previousClipTime() const { return previousTime_; }

  void update() override;

private:
  std::string current_;
  std::string previous_;
  float weight_ = 1.0f;
  float fadeSeconds_ = 0.0f;
  float time_ = 0.0f;
  float previousTime_ = 0.0f;
};

} // namespace gallop
