#include "game/standings/waypoints_manager.h"

namespace gallop::game {

RegisteredInstance<WaypointsManager> WaypointsManager::instance;

void WaypointsManager::awake() { instance.overwrite(*this); }

void WaypointsManager::update() {
  if (!IsReached) ResetWaypoints();
}

void WaypointsManager::collect(SceneObject& o) {
  // Each object before its children; inactive objects and everything below them are left out.
  for (auto& child : o.children()) {
    if (!child->activeSelf() || !child->alive()) continue;
    waypoints.emplace_back(child.get());
    collect(*child);
  }
}

void WaypointsManager::ResetWaypoints() {
  waypoints.clear();
  collect(object());
}

} // namespace gallop::game
