#pragma once
// ObjectMove: a drifting object. Every frame it moves its object toward world -z, down the
// track, by `timeToReachTarget` × frame time: it stands still while the game is paused.

#include "engine/core/component.h"

namespace gallop::game {

class ObjectMove : public ComponentOf<ObjectMove> {
public:
  // --- settings (set by the scene builder) ----------------------------------------------
  float timeToReachTarget = 0.05f; // drift speed, metres per second toward -z

  // Moves the object toward -z by the speed times the frame time.
  void update() override;

private:
  int activeWaypointIndex = 1; // kept for the scene data; nothing reads it
};

} // namespace gallop::game
