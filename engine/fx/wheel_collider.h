#pragma once
// WheelCollider: a wheel that reports ground contact. The ground is the plane y = 0, plus
// the top of any solid box or sphere collider under the wheel that does not belong to the
// wheel's own vehicle (the objects under the same root).

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace gallop {

class Collider;

// Where a wheel touches the ground.
struct GroundHit {
  Vec3 point{0.0f};                   // contact point, world
  Vec3 normal{0.0f, 1.0f, 0.0f};      // ground normal, world
  float distance = 0.0f;              // metres from the wheel's bottom down to the ground
  const Collider* collider = nullptr; // the collider touched; nullptr for the ground plane
};

class WheelCollider : public ComponentOf<WheelCollider> {
public:
  Vec3 center{0.0f};               // wheel centre in the object's local space
  float radius = 0.5f;             // metres
  float suspensionDistance = 0.3f; // metres the wheel's bottom may be above the ground

  // True when the ground is within suspension distance below the wheel's bottom.
  bool isGrounded() const;
  // Fills `hit` and returns true on ground contact; otherwise resets `hit`, returns false.
  // A disabled or inactive wheel has no contact.
  [[nodiscard]] bool getGroundHit(GroundHit& hit) const;
  // The wheel centre in world space.
  Vec3 worldCenter() const;
};

} // namespace gallop
