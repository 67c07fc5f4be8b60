/*
 * Differences the object's position between updates; awake drops the history, so the first update
 * only records a position.
 */
#include "engine/fx/vehicle_controller.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace gallop {

void VehicleController::awake() {
  hasLast_ = false;
  speed_ = 0.0f;
  velocity_ = Vec3(0.0f);
}

void VehicleController::update() {
  Vec3 pos = object().position();
  float dt = world().time.deltaTime;
  if (hasLast_ && dt > 0.0f) {
    velocity_ = (pos - lastPosition_) / dt;
    speed_ = glm::length(velocity_);
  } else {
    velocity_ = Vec3(0.0f);
    speed_ = 0.0f;
  }
  // Stored even when dt is 0, so movement during a pause adds no speed afterwards.
  lastPosition_ = pos;
  hasLast_ = true;
}

} // namespace gallop
