#pragma once
// ZoomInOut: the secondary (right) pointer button starts an approach of the object toward
// `targetobject` at `movespeed`, which stops by itself at `minimumDistanceFromTarget`; a
// second press stops it where it is. Nothing moves the object back. Follows scaled time.

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"

namespace gallop::game {

class ZoomInOut : public ComponentOf<ZoomInOut> {
public:
  // --- settings (set by the scene builder) ----------------------------------------------
  float movespeed = 35.0f;                // approach speed, metres per second
  float minimumDistanceFromTarget = 5.0f; // the approach stops at this distance, metres
  Handle<SceneObject> targetobject;       // the object approached; none: presses are ignored

  // True while an approach is under way.
  bool approaching() const { return movingtowardstarget; }

  // Reads the press, then steps the approach.
  void update() override;

private:
  bool movingtowardstarget = false; // an approach is under way
};

} // namespace gallop::game
