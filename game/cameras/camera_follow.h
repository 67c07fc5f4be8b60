#pragma once
// CameraFollow: a smooth follow camera. Late in every frame it trails its target from
// behind at `distance` along the ground and `height` above it: the camera's heading and
// height ease toward the target's by the damping rates times the frame time, while its
// place behind the target is set afresh every frame, so a paused game (frame time 0) holds
// the heading and height but never lets the target run away from the camera.

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"

namespace gallop::game {

class CameraFollow : public ComponentOf<CameraFollow> {
public:
  // --- settings (set by the scene builder) ----------------------------------------------
  Handle<SceneObject> target;   // the object followed; none: the camera stays put
  float distance = 10.0f;       // metres behind the target, along the ground
  float height = 5.0f;          // metres above the target
  float heightDamping = 2.0f;   // rate at which the height follows, per second
  float rotationDamping = 3.0f; // rate at which the heading follows, per second

  // Trails the target once all components have moved this frame.
  void lateUpdate() override;
};

// Moves angle `from` toward `to` (degrees) by the fraction t (clamped to 0..1) of their
// difference along the shorter arc (half a turn goes the positive way); the result may
// leave -180..180.
float lerpAngle(float from, float to, float t);

} // namespace gallop::game
