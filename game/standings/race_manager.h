#pragma once
// RaceManager and Contestant: a static contestant list with a leader query. Nothing in the
// game fills or queries it; it is kept for tools that track laps.

#include "engine/core/component.h"

#include <string>
#include <vector>

namespace gallop::game {

struct Contestant {
  std::string name;           // contestant name
  int currentLap = 0;         // lap number
  int lastPassedWayPoint = 0; // index of the last waypoint passed
  // currentLap + lastPassedWayPoint / 10 (integer division), as a float.
  float Position() const { return static_cast<float>(currentLap + lastPassedWayPoint / 10); }
};

class RaceManager : public ComponentOf<RaceManager> {
public:
  // Every contestant; empty until something adds to it.
  static std::vector<Contestant> contestants;
  // The name of the contestant with the smallest Position (ties in list order), or "" for
  // an empty list.
  static std::string CurrentLeader();
};

} // namespace gallop::game
