#include "game/standings/rank_manager.h"

#include "engine/prefs/prefs.h"
#include "engine/runtime/engine.h"
#include "game/state/keys.h"

#include <algorithm>
#include <charconv>
#include <numeric>

namespace gallop::game {

RegisteredInstance<RankManager> RankManager::instance;

void RankManager::awake() { instance.overwrite(*this); }

void RankManager::start() {
  players.clear();
  shown_.clear();
  rows_.clear(); // record indices start again
  stopRanking = true;
}

std::string_view RankManager::shownName(size_t i) {
  Prefs& prefs = engine().prefs();
  Shown& s = shown_[i];
  if (shownStore_ != &prefs) {
    // Another store (a test may swap it): every cached name is stale.
    for (Shown& other : shown_)
      other.revision = 0;
    shownStore_ = &prefs;
  }
  if (s.revision != prefs.revision()) {
    s.name.assign(prefs.getString(s.key, s.fallback));
    s.revision = prefs.revision();
  }
  return s.name;
}

void RankManager::SetRank(Player player) {
  if (!stopRanking) return;
  auto it = std::find_if(players.begin(), players.end(),
                         [&](const Player& p) { return p.name == player.name; });
  if (it != players.end()) {
    *it = std::move(player);
  } else {
    shown_.push_back({keys::playerName(player.name), keys::playerNameDefault(player.name), {}, 0});
    players.push_back(std::move(player));
  }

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

  // Every row is rewritten on every call, as "<place>. <name>" with the name the store holds
  // now; a row that already reads so is left as it is (the same text either way).
  if (rows_.size() < txtRanks.size()) rows_.resize(txtRanks.size());
  for (size_t k = 0; k < order_.size() && k < txtRanks.size(); ++k) {
    Text* t = txtRanks[k].get();
    if (!t) continue;
    const std::string_view shown = shownName(static_cast<size_t>(order_[k]));
    Row& row = rows_[k];
    const std::uint64_t revision = shown_[static_cast<size_t>(order_[k])].revision;
    if (row.record != order_[k] || row.revision != revision) {
      char place[24];
      char* end = std::to_chars(place, place + sizeof place - 2, k + 1).ptr;
      *end++ = '.';
      *end++ = ' ';
      row.text.assign(place, end).append(shown);
      row.record = order_[k];
      row.revision = revision;
    }
    if (t->text != row.text) t->text.assign(row.text);
  }
}

} // namespace gallop::game
