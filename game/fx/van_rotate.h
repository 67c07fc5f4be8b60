#pragma once
// VanRotate: a spinning decoration. Every step it turns its scene object by 1 degree about
// the object's own up axis, whatever the frame time, so it keeps turning while the game is
// paused.

#include "engine/core/component.h"

namespace gallop::game {

class VanRotate : public ComponentOf<VanRotate> {
public:
  static constexpr float DegreesPerStep = 1.0f; // turn per step

  // Turns the object.
  void update() override;
};

} // namespace gallop::game
