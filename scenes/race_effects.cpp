#include "scenes/race_effects.h"

#include "engine/fx/particle_system.h"
#include "engine/fx/vehicle_controller.h"
#include "engine/fx/wheel_collider.h"
#include "game/fx/debug_overlay.h"
#include "game/fx/draw_gizmos.h"
#include "game/fx/hit_ground.h"
#include "game/fx/particles.h"
#include "game/rivals/rival_horses.h"
#include "game/standings/waypoints_manager.h"

#include <string>
#include <string_view>

namespace gallop::scenes {

namespace {

// The colour of the ground the hooves throw up, by theme.
Vec4 dustColor(const std::string& theme) {
  if (theme == "snow") return {0.97f, 0.98f, 1.0f, 0.7f};
  if (theme == "mountain") return {0.62f, 0.55f, 0.45f, 0.55f};
  return {0.9f, 0.75f, 0.52f, 0.6f}; // desert sand
}

// Dust: the horse reports its speed (VehicleController) and its hooves their ground contact
// (a WheelCollider with HitGround); the emitter behind it follows both, so the dust shows
// while galloping and stops in the air. One wheel per scene keeps the shared flag right.
void addDust(SceneObject& horse, const TrackSpec& t) {
  horse.add<VehicleController>();
  SceneObject& hooves = horse.addChild("Hooves");
  auto& wheel = hooves.add<WheelCollider>();
  wheel.center = {0.0f, 0.35f, 0.0f};
  wheel.radius = 0.35f;
  wheel.suspensionDistance = 0.25f;
  hooves.add<game::HitGround>();

  SceneObject& dust = horse.addChild("Dust");
  dust.setLocalPosition({0.0f, 0.25f, -1.1f}); // behind the hind legs
  // Thrown back and up, away from the way the horse runs.
  dust.setLocalRotation(glm::angleAxis(glm::radians(180.0f), WorldUp) *
                        glm::angleAxis(glm::radians(-25.0f), Vec3(1, 0, 0)));
  auto& ps = dust.add<ParticleSystem>();
  ps.emissionRate = 0.0f;
  ps.startSpeed = 2.2f;
  ps.startLifetime = 0.8f;
  ps.startSize = 0.75f;
  ps.startColor = dustColor(t.theme);
  ps.emitBox = {0.45f, 0.05f, 0.35f};
  ps.gravity = 1.5f;
  ps.maxParticles = 120;
  dust.add<game::Particles>().playerCar.reset(&horse);
}

// The debug overlay: every horse's markers, the waypoints, the colliders, and a red
// DrawGizmos sphere on each obstacle candidate point ("Point<column><row>").
void addDebugOverlay(Scene& scene) {
  auto& overlay = scene.create("DebugOverlay").add<game::DebugOverlay>();
  auto add = [&scene](std::vector<Handle<SceneObject>>& list, std::string_view name) {
    if (SceneObject* o = scene.find(name)) list.emplace_back(o);
  };
  add(overlay.runTargets, "Point1");
  add(overlay.apexMarkers, "PointUp");
  add(overlay.landingMarkers, "PointDown");
  for (const game::RivalRow* row :
       {&game::Movement1::Row, &game::Movement2::Row, &game::Movement3::Row, &game::Movement4::Row,
        &game::Movement5::Row}) {
    add(overlay.runTargets, row->runTarget);
    add(overlay.apexMarkers, row->apexMarker);
    add(overlay.landingMarkers, row->landingMarker);
  }
  if (SceneObject* chain = scene.find("Waypoints"))
    overlay.waypoints.reset(chain->get<game::WaypointsManager>());
  for (int c = 1; c <= 20; ++c)
    for (int r = 1; r <= 3; ++r)
      if (SceneObject* p = scene.find("Point" + std::to_string(c) + std::to_string(r)))
        p->add<game::DrawGizmos>();
}

} // namespace

void buildRaceEffects(Scene& scene, const TrackSpec& t, SceneObject& horse) {
  addDust(horse, t);
  addDebugOverlay(scene);
}

} // namespace gallop::scenes
