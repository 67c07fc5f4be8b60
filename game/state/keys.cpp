/*
 * Builds the keys and default names of stored values and holds the rules for keeping a best place
 * and opening tracks. The functions keep no state; limitStoredValues alone is handed the store.
 */
#include "game/state/keys.h"

#include "engine/prefs/prefs.h"

namespace gallop::game::keys {

std::string playerName(int slot) { return "player" + std::to_string(slot) + "name"; }
// Must spell the key exactly as the slot overload does: slot 3 and the name "3" both give
// "player3name" and so reach the same stored value.
std::string playerName(std::string_view name) {
  std::string k = "player";
  k.append(name);
  k += "name";
  return k;
}
std::string playerNameDefault(int slot) { return "player " + std::to_string(slot); }
std::string playerNameDefault(std::string_view name) {
  std::string k = "player ";
  k.append(name);
  return k;
}

void limitStoredValues(Prefs& prefs) {
  for (std::string_view key : {Sand, Mountain, Snow})
    prefs.limitInt(std::string(key), BestMin, BestMax, BestDefault);
  for (int slot = 0; slot < 6; ++slot)
    prefs.limitString(playerName(slot), NameMaxChars);
}

std::string_view bestPositionKey(int buildIndex) {
  switch (buildIndex) {
  case 2: return Sand;
  case 3: return Mountain;
  case 4: return Snow;
  default: return {};
  }
}

bool mountainOpen(int sandBest) { return sandBest >= 1 && sandBest <= 3; }
bool snowOpen(int mountainBest) { return mountainBest >= 1 && mountainBest <= 2; }

int improvedBest(int stored, int place) {
  // A place outside the six starting slots is no result: it must not wipe a best.
  if (place < 1 || place > 6) return stored;
  if (place == 1) return 1;
  // Zero means no best yet, so it is tested apart: stored 0 with place 4 gives 4, while stored 3
  // with place 5 keeps 3.
  if (stored == 0 || stored > place) return place;
  return stored;
}

} // namespace gallop::game::keys
