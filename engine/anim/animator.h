#pragma once
// Animator: named clips with a length and a loop flag, and cross-fades between them.
// The renderer samples poses from the current and previous clip and the blend weight.
//
// Clip time follows scaled time (times `speed`), so a paused game freezes every pose.
// Looping clips wrap; the others hold at their end.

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
  // The clip that played before keeps advancing during the fade. An unknown name is
  // ignored with one warning per name.
  void crossFade(std::string_view clip, float seconds = 0.3f);
  // Starts `clip` at once from its beginning (no blend). An unknown name is ignored.
  void play(std::string_view clip);

  const std::string &currentClip() const { return current_; }
  const std::string &previousClip() const { return previous_; }
  // 0 at the start of a cross-fade, 1 once the current clip has the pose alone.
  float blendWeight() const { return weight_; }
  // Seconds into the current and the previous clip (looping clips wrap).
  float clipTime() const { return time_; }
  float previousClipTime() const { return previousTime_; }
  // The clip with this name, or nullptr.
  const AnimClip *findClip(std::string_view name) const;
  // Seconds into the current clip as a fraction of its length (0..1; 0 without a clip).
  float normalizedTime() const;

  void update() override;

private:
  // Warns about an unknown clip name, once per name.
  void warnUnknown(std::string_view clip);

  std::string current_;
  std::string previous_;
  float weight_ = 1.0f;
  float fadeSeconds_ = 0.0f;
  float time_ = 0.0f;
  float previousTime_ = 0.0f;
  std::vector<std::string> warned_; // unknown names already reported
};

} // namespace gallop
