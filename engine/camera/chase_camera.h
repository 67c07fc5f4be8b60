#pragma once
// ChaseCamera: follows a target from behind along its heading, at `distance` along the
// ground and `height` above it, looking at the target raised by `heightOffset`.

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"

namespace gallop {

class ChaseCamera : public ComponentOf<ChaseCamera> {
public:
  Handle<SceneObject> target;  // the followed object
  float distance = 30.0f;      // metres behind the target, along the ground
  float height = 30.0f;        // metres above the target
  float heightOffset = 0.75f;  // metres above the target's origin that the camera looks at
  float smoothing = 8.0f;      // approach rate per second (higher is stiffer); 0 snaps

  void lateUpdate() override;
};

} // namespace gallop
