#include "engine/anim/animator.h"

#include "engine/core/log.h"
#include "engine/core/world.h"

#include <algorithm>
#include <cmath>

namespace gallop {

namespace {

// Advances a clip's time by dt: wraps a looping clip, holds any other at its end.
float advanceClip(const AnimClip* clip, float t, float dt) {
  if (!clip || !(clip->length > 0.0f)) return 0.0f;
  t += dt;
  if (clip->loop) {
    t = std::fmod(t, clip->length);
    if (t < 0.0f) t += clip->length;
    return t;
  }
  return std::clamp(t, 0.0f, clip->length);
}

} // namespace

const AnimClip* Animator::findClip(std::string_view name) const {
  for (const AnimClip& c : clips)
    if (c.name == name) return &c;
  return nullptr;
}

float Animator::normalizedTime() const {
  const AnimClip* c = findClip(current_);
  if (!c || !(c->length > 0.0f)) return 0.0f;
  return time_ / c->length;
}

void Animator::warnUnknown(std::string_view clip) {
  for (const std::string& w : warned_)
    if (w == clip) return;
  warned_.emplace_back(clip);
  Log::warning("Animator on '" + object().name() + "': no clip named '" + std::string(clip) +
               "'; ignored");
}

void Animator::crossFade(std::string_view clip, float seconds) {
  if (!findClip(clip)) {
    warnUnknown(clip);
    return;
  }
  if (clip == current_) return; // plays on: no restart, no new fade
  if (current_.empty() || !(seconds > 0.0f)) {
    play(clip);
    return;
  }
  // The pose blends away from the clip that led until now; mid-fade, that is the clip
  // being faded in.
  previous_ = current_;
  previousTime_ = time_;
  current_.assign(clip);
  time_ = 0.0f;
  weight_ = 0.0f;
  fadeSeconds_ = seconds;
}

void Animator::play(std::string_view clip) {
  if (!findClip(clip)) {
    warnUnknown(clip);
    return;
  }
  if (clip != current_) {
    previous_ = current_;
    previousTime_ = time_;
    current_.assign(clip);
  }
  time_ = 0.0f;
  weight_ = 1.0f;
  fadeSeconds_ = 0.0f;
}

void Animator::update() {
  float dt = world().time.deltaTime;
  if (dt <= 0.0f) return;
  float clipDt = dt * speed;
  time_ = advanceClip(findClip(current_), time_, clipDt);
  if (weight_ < 1.0f) {
    previousTime_ = advanceClip(findClip(previous_), previousTime_, clipDt);
    weight_ = fadeSeconds_ > 0.0f ? std::min(1.0f, weight_ + dt / fadeSeconds_) : 1.0f;
  }
}

} // namespace gallop
