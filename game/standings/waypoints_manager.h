#pragma once
// WaypointsManager: the waypoint list of a track scene. Its scene object's active
// descendants, in hierarchy order, are the waypoints; the list is rebuilt every frame while
// IsReached is false. The newest list registers itself, replacing any earlier one.

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registered.h"
#include "engine/core/reserved.h"
#include "engine/core/scene_object.h"

#include <vector>

namespace gallop::game {

class WaypointsManager : public ComponentOf<WaypointsManager> {
public:
  // The registered waypoint list of the current scene.
  static RegisteredInstance<WaypointsManager> instance;

  bool IsReached = false; // true freezes the list and every tracker
  // The waypoints in track order (room for a long track's, made with the component).
  std::vector<Handle<SceneObject>> waypoints = reserved<Handle<SceneObject>>(512);

  // Rebuilds `waypoints` from the active descendants in hierarchy order.
  void ResetWaypoints();

  void awake() override;
  void update() override;

private:
  // Fills `waypoints` from slot `count` on with the active descendants of `o`.
  void collect(SceneObject& o, size_t& count);
};

} // namespace gallop::game
