#pragma once
// CircleProgress: a radial progress fill. Before its first frame it starts the frame-stepped
// routine RadialProgress, which raises the "_Cutoff" parameter of its object's material
// from 0 by frame time / `timeToComplete` each frame until it reaches 1. The last level set
// is the first at or above 1, unclamped (1.004, say). It follows scaled time: at time scale
// 0 the level stands still. It runs once per start; a new fill is a new component.

#include "engine/core/component.h"
#include "engine/core/routine.h"

#include <memory>

namespace gallop::game {

class CircleProgress : public ComponentOf<CircleProgress> {
public:
  // The material parameter the fill raises.
  static constexpr const char* Cutoff = "_Cutoff";

  // --- settings (set by the scene builder) ----------------------------------------------
  int timeToComplete = 3; // seconds from 0 to 1; 0 or less fills at once

  // The level last set (0 before the first step).
  float level() const { return level_; }
  // True once the routine has ended.
  bool done() const { return done_; }

  // The fill routine over `time` seconds; start() starts it.
  std::unique_ptr<Routine> RadialProgress(float time);

  // Starts RadialProgress over timeToComplete seconds.
  void start() override;

private:
  // Sets the level and writes it to the material, when the object has one.
  void apply(float level);

  float level_ = 0.0f;
  bool done_ = false;
};

} // namespace gallop::game
