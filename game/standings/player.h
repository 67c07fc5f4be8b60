#pragma once
// Player: the rank record a tracker hands to the rank board every frame.
// A plain value: the short names ("0" to "5") fit in place, so making one allocates nothing.

#include <string>

namespace gallop::game {

class Player {
public:
  std::string name;             // the tracker's scene-object name; identifies the horse
  int activeWaypointIndex = 0;  // the tracker's active waypoint after this frame's step
  float distanceToWaypoint = 0; // end distance, measured this frame before the step

  // The index, "__", then the name (nothing in the game uses it).
  std::string toString() const { return std::to_string(activeWaypointIndex) + "__" + name; }
};

} // namespace gallop::game
