#pragma once
// ChaseCamera: follows a target from behind along its heading, at `distance` along the
// ground and `height` above it, looking at the target raised by `heightOffset`.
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

  // Places the camera at once, without smoothing (also done on the first frame).
  void snap();

  void awake() override;
  void lateUpdate() override;

private:
  // Moves the trailing values toward the settings by `t` (1 snaps) and places the camera.
  void follow(SceneObject &tgt, float t);

  bool placed_ = false;                   // false until the first placement (or after a retarget)
  const SceneObject *followed_ = nullptr; // the target of the last placement
  float heading_ = 0.0f;                  // trailing heading, degrees
  float distance_ = 0.0f;                 // trailing distance, metres
  float height_ = 0.0f;                   // trailing height, metres
  float heightOffset_ = 0.0f;             // trailing look-at offset, metres
};

} // namespace gallop
