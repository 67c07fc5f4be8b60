#include "game/standings/rank_manager.h"

#include "engine/prefs/prefs.h"
#include "engine/runtime/engine.h"
#include "game/state/keys.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

namespace gallop::game {

RegisteredInstance<RankManager> RankManager::instance;

void RankManager::awake() { instance.overwrite(*this); }

void RankManager::start() {
  players.clear();
  stopRanking = true;
}

void RankManager::SetRank(Player player) {
  if (!stopRanking) return;
  auto it = std::find_if(players.begin(), players.end(),
                         [&](const Player& p) { return p.name == player.name; });
  if (it != players.end())
    *it = std::move(player);
  else
    players.push_back(std::move(player));

  // Highest waypoint first; on the same waypoint the smaller end distance first; records
  // equal in both keep their arrival order.
  // An insertion sort on at most six records: stable, and it allocates nothing.
  order_.resize(players.size());
  std::iota(order_.begin(), order_.end(), 0);
  auto ahead = [this](int a, int b) {
    const Player& pa = players[static_cast<size_t>(a)];
    const Player& pb = players[static_cast<size_t>(b)];
    if (pa.activeWaypointIndex != pb.activeWaypointIndex)
      return pa.activeWaypointIndex > pb.activeWaypointIndex;
    return pa.distanceToWaypoint < pb.distanceToWaypoint;
  };
  for (size_t i = 1; i < order_.size(); ++i)
    for (size_t j = i; j > 0 && ahead(order_[j], order_[j - 1]); --j)
      std::swap(order_[j], order_[j - 1]);

  Prefs& prefs = engine().prefs();
  for (size_t k = 0; k < order_.size() && k < txtRanks.size(); ++k) {
    Text* t = txtRanks[k].get();
    if (!t) continue;
    const std::string& name = players[static_cast<size_t>(order_[k])].name;
    // The default must outlive the view getString may return into it.
    const std::string fallback = keys::playerNameDefault(name);
    const std::string_view shown = prefs.getString(keys::playerName(name), fallback);
    // "<place>. <name>", compared in place: the label is rewritten only when it changed.
    char place[24];
    const int len = std::snprintf(place, sizeof place, "%zu. ", k + 1);
    const std::string_view prefix(place, static_cast<size_t>(len > 0 ? len : 0));
    const std::string_view current = t->text;
    if (current.size() == prefix.size() + shown.size() && current.starts_with(prefix) &&
        current.substr(prefix.size()) == shown)
      continue;
    t->text.assign(prefix).append(shown);
  }
}

} // namespace gallop::game
