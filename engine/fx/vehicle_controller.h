#pragma once
// VehicleController: reports how fast its object moves, measured from the change of its
// position over each frame's scaled time.

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace gallop {

class VehicleController : public ComponentOf<VehicleController> {
public:
  // Speed over the last frame, metres per second; 0 on the first frame and while the
  // time scale is 0.
  float currentSpeed() const { return speed_; }
  // Velocity over the last frame, world metres per second.
  const Vec3 &velocity() const { return velocity_; }

  void awake() override;
  void update() override;

private:
  Vec3 lastPosition_{0.0f};
  bool hasLast_ = false;
  float speed_ = 0.0f;
  Vec3 velocity_{0.0f};
};

} // namespace gallop
