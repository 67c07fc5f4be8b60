#pragma once
// DebugOverlay: the development drawings of a race. F3 shows or hides the debug overlay
// (off by default; `--debug-draw` starts with it on). While it shows, this draws every
// horse's run target, apex and landing markers as wire spheres, the waypoint chain as a
// line with a ring at each waypoint, and every collider as a wire box (triggers yellow,
// solids green) and every wheel as a wire sphere; DrawGizmos adds its red spheres.

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"

#include <vector>

namespace gallop::game {

class WaypointsManager;

class DebugOverlay : public ComponentOf<DebugOverlay> {
public:
  // --- settings (set by the scene builder) ----------------------------------------------
  std::vector<Handle<SceneObject>> runTargets;     // drawn blue
  std::vector<Handle<SceneObject>> apexMarkers;    // drawn magenta
  std::vector<Handle<SceneObject>> landingMarkers; // drawn cyan
  Handle<WaypointsManager> waypoints;              // the chain, drawn white

  // F3 flips the overlay.
  void update() override;
  // Adds the markers, the waypoints and the colliders.
  void onDrawGizmos(DebugDraw& out) const override;
};

} // namespace gallop::game
