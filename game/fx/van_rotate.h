#pragma once
// VanRotate: a spinning decoration. It turns its object by 1 degree about its own up axis
// every frame, whatever the frame time: it keeps turning while the game is paused.

#include "engine/core/component.h"

namespace gallop::game {

class VanRotate : public ComponentOf<VanRotate> {
public:
  // Degrees per frame.
  static constexpr float DegreesPerFrame = 1.0f;

  // Turns the object by DegreesPerFrame.
  void update() override;
};

} // namespace gallop::game
