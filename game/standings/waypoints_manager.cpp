#include "game/standings/waypoints_manager.h"

namespace gallop::game {

RegisteredInstance<WaypointsManager> WaypointsManager::instance;

void WaypointsManager::awake() { instance.overwrite(*this); }

void WaypointsManager::update() {
  if (!IsReached) ResetWaypoints();
}

void WaypointsManager::collect(SceneObject& o, size_t& count) {
  // Each object before its children; inactive objects and everything below them are left out.
  for (auto& child : o.children()) {
    if (!child->activeSelf() || !child->alive()) continue;
    // The list is refilled in place: a slot that already holds this waypoint keeps its
    // handle, so an unchanged track costs no handle churn.
    if (count < waypoints.size()) {
      if (waypoints[count].get() != child.get()) waypoints[count].reset(child.get());
    } else {
      waypoints.emplace_back(child.get());
    }
    ++count;
    collect(*child, count);
  }
}

void WaypointsManager::ResetWaypoints() {
  size_t count = 0;
  collect(object(), count);
  waypoints.resize(count);
}

} // namespace gallop::game
