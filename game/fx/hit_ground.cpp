/*
 * Turns the wheel's ground query into one static flag that Particles reads before emitting dust.
 */
#include "game/fx/hit_ground.h"

#include "engine/core/scene_object.h"

namespace gallop::game {

void HitGround::start() { DustBlow = false; }

void HitGround::update() {
  wheel_col.reset(object().get<WheelCollider>());
  if (WheelCollider* wheel = wheel_col.get()) DustBlow = wheel->getGroundHit(hit);
}

} // namespace gallop::game
