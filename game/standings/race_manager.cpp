/*
 * Keeps one static contestant list and scans it linearly for the smallest Position.
 */
#include "game/standings/race_manager.h"

#include <algorithm>

namespace gallop::game {

std::vector<Contestant> RaceManager::contestants;

std::string RaceManager::CurrentLeader() {
  // On an empty list min_element returns end(), which must not be dereferenced below.
  if (contestants.empty()) return {};
  auto it = std::min_element(
      contestants.begin(), contestants.end(),
      [](const Contestant& a, const Contestant& b) { return a.Position() < b.Position(); });
  return it->name;
}

} // namespace gallop::game
