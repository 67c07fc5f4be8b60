/*
 * Switches a dust emitter between two rates from a vehicle's speed and the shared ground flag.
 * start settles which vehicle to follow; update fetches that vehicle's components again every
 * frame before it writes the rate.
 */
#include "game/fx/particles.h"

#include "engine/fx/particle_system.h"
#include "engine/fx/vehicle_controller.h"
#include "engine/runtime/engine.h"
#include "game/fx/hit_ground.h"

#include <vector>

namespace gallop::game {

bool Particles::emitting() const {
  const ParticleSystem* ps = object().get<ParticleSystem>();
  return ps && ps->emissionRate > 0.0f;
}

void Particles::start() {
  if (!playerCar) {
    std::vector<VehicleController*> vehicles; // once, before the first frame
    object().scene().componentsOf(vehicles);
    if (!vehicles.empty()) playerCar.reset(&vehicles.front()->object());
  }
  if (SceneObject* car = playerCar.get()) playerRigid.reset(car->get<Body>());
}

void Particles::update() {
  SceneObject* car = playerCar.get();
  if (!car) return;
  Body* body = car->get<Body>();
  if (body != playerRigid.get()) playerRigid.reset(body);
  const VehicleController* controller = car->get<VehicleController>();
  ParticleSystem* emitter = object().get<ParticleSystem>();
  // Returning here leaves the emission rate at its last value.
  if (!controller || !emitter) return;

  const float s = controller->currentSpeed();
  // Lost contact outweighs speed: at 8 the rate is 100 with DustBlow set and 0 without it.
  if (s < DustSpeed || !HitGround::DustBlow)
    emitter->emissionRate = 0.0f;
  else if (s > DustSpeed)
    emitter->emissionRate = DustRate;
}

} // namespace gallop::game
