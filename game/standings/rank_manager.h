#pragma once
// RankManager: the live rank board. It keeps the latest rank record of every horse, in the
// order their names first arrived, orders them by waypoint progress each time a record
// arrives and rewrites its rank texts "k. name" with the names from the preferences store.

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registered.h"
#include "engine/core/reserved.h"
#include "engine/ui/text.h"
#include "game/standings/player.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gallop::game {

class RankManager : public ComponentOf<RankManager> {
public:
  // The registered rank board of the current scene.
  static RegisteredInstance<RankManager> instance;

  bool stopRanking = true;            // the board ranks only while this is true
  std::vector<Handle<Text>> txtRanks; // rank texts, place 1 first

  // Records one horse's progress and rewrites the rank texts.
  void SetRank(Player player);

  // The records in arrival order (for tests and reports).
  const std::vector<Player>& records() const { return players; }
  // The board row (0 for the leader) of the horse whose record carries `name`, or -1
  // before the board has ranked it.
  int rowOf(std::string_view name) const {
    for (size_t k = 0; k < order_.size(); ++k)
      if (players[static_cast<size_t>(order_[k])].name == name) return static_cast<int>(k);
    return -1;
  }

  void awake() override;
  void start() override;

private:
  // What a record's row shows after its place: the name read from the store, kept with the
  // store revision it was read at, so it is read again only once the store has changed.
  struct Shown {
    std::string key;        // "player" + name + "name"
    std::string fallback;   // "player " + name
    std::string name;       // the name as last read
    std::uint64_t revision; // the store revision it was read at (0: never read)
  };
  // The name the row of record `i` shows.
  std::string_view shownName(size_t i);

  bool nameSet = true;                               // unused
  std::vector<Player> players = reserved<Player>(8); // latest record per name, by arrival
  std::vector<Player> sortedPlayers;                 // unused
  std::vector<int> order_ = reserved<int>(8);        // scratch: `players` indices in rank order
  std::vector<Shown> shown_ = reserved<Shown>(8);    // per record of `players`, in that order
  // The text each row gets, kept with the record and the store revision it was made from.
  struct Row {
    int record = -1;
    std::uint64_t revision = 0;
    std::string text;
  };
  std::vector<Row> rows_ = reserved<Row>(8); // per rank text
  const void* shownStore_ = nullptr;         // the store shown_ was read from
};

} // namespace gallop::game
