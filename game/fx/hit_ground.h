#pragma once
// HitGround: the wheel contact flag behind the dust. Every frame it asks the wheel collider
// of its own object for ground contact and writes the answer to the shared DustBlow flag;
// with several wheels the flag holds the answer of the wheel whose step ran last. An object
// without a wheel collider leaves the flag alone.

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/fx/wheel_collider.h"

namespace gallop::game {

class HitGround : public ComponentOf<HitGround> {
public:
  // Ground contact of the wheel that ran last; one flag for the whole game.
  static inline bool DustBlow = false;

  // Resets DustBlow.
  void start() override;
  // Looks up the wheel and writes its contact to DustBlow.
  void update() override;

private:
  Handle<WheelCollider> wheel_col; // this object's wheel, looked up every frame
  GroundHit hit;                   // filled by the contact query; nothing reads it
};

} // namespace gallop::game
