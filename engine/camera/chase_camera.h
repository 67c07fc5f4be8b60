#pragma once
// ChaseCamera: follows a target from behind along its heading, at `distance` along the
// ground and `height` above it, looking at the target raised by `heightOffset`, then
// pitched up by `tilt` (so a camera high above the target can still show the horizon).
//
// The camera is placed relative to the target's position of this frame, so it never lags
// behind a moving target; what trails is the heading (along the shorter arc) and the three
// settings, so turns and zoom changes glide instead of jumping. Smoothing follows unscaled
// time: a paused game still lets the camera settle.

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"

namespace gallop {

class ChaseCamera : public ComponentOf<ChaseCamera> {
public:
  Handle<SceneObject> target; // the followed object
  float distance = 30.0f;     // metres behind the target, along the ground
  float height = 30.0f;       // metres above the target
  float heightOffset = 0.75f; // metres above the target's origin that the camera looks at
  float smoothing = 8.0f;     // approach rate per second (higher is stiffer); 0 snaps
  float tilt = 0.0f;          // degrees the view is pitched up from the look-at point
  // Approach rate per second of the target's height as the camera follows it (a jump then
  // shows as the target rising on the screen); 0 follows the height at once.
  float heightSmoothing = 0.0f;

  // Places the camera at once, without smoothing (also done on the first frame).
  void snap();

  void awake() override;
  void lateUpdate() override;

private:
  // Moves the trailing values toward the settings by `t` (1 snaps) and places the camera.
  void follow(SceneObject& tgt, float t);

  bool placed_ = false;                   // false until the first placement (or after a retarget)
  const SceneObject* followed_ = nullptr; // the target of the last placement
  float heading_ = 0.0f;                  // trailing heading, degrees
  float distance_ = 0.0f;                 // trailing distance, metres
  float height_ = 0.0f;                   // trailing height, metres
  float heightOffset_ = 0.0f;             // trailing look-at offset, metres
  float targetY_ = 0.0f;                  // trailing height of the target, metres
};

} // namespace gallop
