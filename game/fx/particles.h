#pragma once
// Particles: the dust emitter. It drives the particle emitter of its own object from a
// vehicle: 100 particles per second while the vehicle's reported speed is above 5 and
// HitGround::DustBlow says a wheel is on the ground, none while the speed is below 5 or the
// wheel is in the air; at exactly 5 on the ground the rate is left as it was.
//
// The vehicle is `playerCar`, or else the first vehicle controller of the scene, picked once
// before the first frame. Without a vehicle, or without its own emitter, it stays idle.

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics.h"

namespace gallop::game {

class Particles : public ComponentOf<Particles> {
public:
  // Emission rates, particles per second.
  static constexpr float DustRate = 100.0f;
  // Speed the vehicle must pass for dust, metres per second.
  static constexpr float DustSpeed = 5.0f;

  // --- settings (set by the scene builder) ----------------------------------------------
  Handle<SceneObject> playerCar; // the vehicle whose speed drives the dust; may stay empty

  // True while this emitter's rate is above 0 (for the run report).
  bool emitting() const;

  // Picks the vehicle.
  void start() override;
  // Sets the emission rate from the vehicle's speed and the wheel contact.
  void update() override;

private:
  Handle<Body> playerRigid; // the vehicle's rigid body, kept up to date
};

} // namespace gallop::game
