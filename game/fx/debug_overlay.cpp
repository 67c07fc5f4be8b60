/*
 * Flips the shared overlay flag on a key press and adds wire shapes to the drawing it is handed.
 * The drawing pass takes the markers and waypoints from handles set on the component, but finds
 * colliders and wheels by walking its own scene's components.
 */
#include "game/fx/debug_overlay.h"

#include "engine/core/debug_draw.h"
#include "engine/fx/wheel_collider.h"
#include "engine/physics/physics.h"
#include "engine/runtime/engine.h"
#include "game/standings/waypoints_manager.h"

namespace gallop::game {

namespace {

constexpr float MarkerRadius = 0.6f;
constexpr float WaypointRadius = 0.35f;

void markers(DebugDraw& out, const std::vector<Handle<SceneObject>>& list, const Vec4& color) {
  // Dead handles and inactive objects are skipped, so a list may outlive its objects.
  for (const Handle<SceneObject>& h : list)
    if (const SceneObject* o = h.get(); o && o->activeInHierarchy())
      out.wireSphere(o->position(), MarkerRadius, color);
}

} // namespace

void DebugOverlay::update() {
  if (engine().input.wasPressed(Key::F3)) DebugDraw::setOverlay(!DebugDraw::overlay());
}

void DebugOverlay::onDrawGizmos(DebugDraw& out) const {
  markers(out, runTargets, {0.2f, 0.45f, 1.0f, 1.0f});
  markers(out, apexMarkers, {1.0f, 0.25f, 1.0f, 1.0f});
  markers(out, landingMarkers, {0.1f, 1.0f, 1.0f, 1.0f});

  if (const WaypointsManager* chain = waypoints.get()) {
    const SceneObject* previous = nullptr;
    for (const Handle<SceneObject>& h : chain->waypoints) {
      const SceneObject* w = h.get();
      // Leaves previous as it was, so the line bridges the gap: with B gone from A, B, C, it runs
      // from A to C.
      if (!w) continue;
      out.wireSphere(w->position(), WaypointRadius, {1, 1, 1, 1});
      if (previous) out.line(previous->position(), w->position(), {1, 1, 1, 0.8f});
      previous = w;
    }
  }

  for (const Component* c : object().scene().components()) {
    // Inactive or disabled components are left out.
    if (!c || !c->isActiveAndEnabled()) continue;
    if (const auto* col = dynamic_cast<const Collider*>(c)) {
      Vec3 lo, hi;
      col->worldBounds(lo, hi);
      out.wireBox(lo, hi, col->isTrigger ? Vec4(1, 0.9f, 0.1f, 1) : Vec4(0.2f, 1, 0.3f, 1));
    } else if (const auto* wheel = dynamic_cast<const WheelCollider*>(c)) {
      out.wireSphere(wheel->worldCenter(), wheel->radius, {1.0f, 0.6f, 0.1f, 1.0f});
    }
  }
}

} // namespace gallop::game
