/*
 * Turns the Onreach flags of the player's horse and the rivals into rows of a six-place board. For
 * each raised flag, update copies the timer to timeend, calls place to take a row and lowers the
 * flag. The player's placing also updates the stored best and calls expectFollowers; a rival's
 * calls reexpectBelow. The arrays pos, name, times_ and expected_ share one index, place minus
 * one, and a nonzero expected_ marks a guess that a real finish may overwrite. The text fields are
 * filled from this state last.
 */
#include "game/standings/stats.h"

#include "engine/prefs/prefs.h"
#include "engine/runtime/engine.h"
#include "game/race/movement.h"
#include "game/rivals/rival_horses.h"
#include "game/state/keys.h"

namespace gallop::game {

namespace {

// Index 0 is the player and 1 to 5 are the rivals; the lookup is unchecked, so callers must stay
// within 0 to 5. The table is static because rowHorse returns a view into it.
const std::string& identityOf(int rival) {
  static const std::array<std::string, 6> ids = {"HORSE",  "HORSE1", "HORSE2",
                                                 "HORSE3", "HORSE4", "HORSE5"};
  return ids[static_cast<size_t>(rival)];
}

std::string_view rivalName(int number) {
  RivalHorse* r = Stats::rival(number);
  return r ? std::string_view(r->MyName) : std::string_view{};
}

} // namespace

int Stats::trackLength(int buildIndex) {
  switch (buildIndex) {
  case 3: return 690;
  case 4: return 855;
  default: return 530;
  }
}

RivalHorse* Stats::rival(int number) {
  switch (number) {
  case 1: return Movement1::Instance.get();
  case 2: return Movement2::Instance.get();
  case 3: return Movement3::Instance.get();
  case 4: return Movement4::Instance.get();
  case 5: return Movement5::Instance.get();
  default: return nullptr;
  }
}

float Stats::finishTime(std::string_view id) const {
  for (size_t k = 0; k < pos.size(); ++k)
    if (pos[k] == id) return times_[k];
  return -1.0f;
}

void Stats::start() {
  OnDisplay = false;
  timeend = besttime = Distance = timer = 0.0f;
  for (auto& p : pos)
    p = Empty;
  expected_.fill(0);
}

std::string_view Stats::rowHorse(int k) const {
  const size_t row = static_cast<size_t>(k - 1);
  if (pos[row] != Empty) return pos[row];
  if (expected_[row] > 0) return identityOf(expected_[row]);
  return {};
}

// Rows fill from the top without gaps, so a horse that already holds a place is met before the
// first empty row and gets 0, not a second place. timeend must be set before the call, because it
// becomes the row's time.
int Stats::place(std::string_view identity, std::string_view horseName) {
  for (int k = 1; k <= 6; ++k) {
    const size_t row = static_cast<size_t>(k - 1);
    const std::string& holder = pos[row];
    if (holder == identity) return 0; // already holds a place
    if (holder != Empty) continue;
    pos[row] = identity;
    setName(k, horseName);
    // Clearing the guess marks the row as really taken, so reexpectBelow leaves it alone.
    expected_[row] = 0;
    times_[row] = timeend;
    if (k == 1) besttime = timeend;
    return k;
  }
  return 0;
}

bool Stats::placed(int rivalNumber) const {
  for (const auto& p : pos)
    if (p == identityOf(rivalNumber)) return true;
  return false;
}

void Stats::expectFollowers(int k) {
  if (k >= 1 && k <= 4) {
    // The placement order without the rivals already placed fills the places below the
    // player. (Writing a fixed tail of the order for third and fourth place could list a
    // horse that already finished ahead a second time.)
    int next = k + 1;
    // With rival 1 already first and the player second, rival 1 is skipped and rows 3 to 6 get
    // rivals 5, 4, 3 and 2.
    for (int r : PlacementOrder) {
      if (next > 6) break;
      if (placed(r)) continue;
      expected_[static_cast<size_t>(next - 1)] = r;
      setName(next++, rivalName(r));
    }
  } else if (k == 5) {
    // A rival already placed is at its target and can never be this far away, but a
    // finish flag may be seen before the rival slows: skip the placed ones explicitly.
    for (int r : PlacementOrder) {
      RivalHorse* h = rival(r);
      if (h && !placed(r) && h->Distance > 15.0f) {
        expected_[5] = r;
        setName(6, h->MyName);
        break;
      }
    }
  }
}

// If the player won, rows 2 to 6 expect 5, 1, 4, 3, 2. When rival 3 then finishes, it takes row 2
// and rows 3 to 6 become 5, 1, 4, 2, because the order is walked from its start and placed rivals
// are passed over.
void Stats::reexpectBelow(int k) {
  size_t order = 0;
  for (int row = k + 1; row <= 6; ++row) {
    const size_t i = static_cast<size_t>(row - 1);
    if (expected_[i] == 0) continue; // empty or really placed: left as it is
    while (order < PlacementOrder.size() && placed(PlacementOrder[order]))
      ++order;
    if (order == PlacementOrder.size()) {
      expected_[i] = 0; // nobody left to expect here
      setName(row, {});
      continue;
    }
    const int r = PlacementOrder[order++];
    if (expected_[i] != r) {
      expected_[i] = r;
      setName(row, rivalName(r));
    }
  }
}

void Stats::update() {
  timer += engine().time.deltaTime;
  Prefs& prefs = engine().prefs();
  const int buildIndex = engine().scenes.activeIndex();

  if (Movement* horse = Movement::Instance.get(); horse && horse->Onreach) {
    timeend = timer;
    scratch_ = prefs.getString(keys::playerName(0), keys::playerNameDefault(0));
    int k = place(identityOf(0), scratch_);
    if (k > 0) {
      std::string_view key = keys::bestPositionKey(buildIndex);
      if (!key.empty())
        prefs.setInt(key, keys::improvedBest(prefs.getInt(key, keys::BestDefault), k));
      expectFollowers(k);
    }
    horse->Onreach = false;
  }

  // Runs after the player's block, so when both flags are up in one frame the player gets the
  // better place and the guesses just written are corrected here.
  for (int r = 1; r <= 5; ++r) {
    RivalHorse* h = rival(r);
    if (!h || !h->Onreach) continue;
    timeend = timer;
    if (int k = place(identityOf(r), h->MyName); k > 0) reexpectBelow(k);
    h->Onreach = false;
  }

  const int length = trackLength(buildIndex);
  Distance = static_cast<float>(length);

  Movement* horse = Movement::Instance.get();
  if (horse && horse->OnDisplay) {
    const std::array<const Handle<Text>*, 6> texts = {&TextPosition1, &TextPosition2,
                                                      &TextPosition3, &TextPosition4,
                                                      &TextPosition5, &TextPosition6};
    for (size_t k = 0; k < 6; ++k)
      if (Text* t = texts[k]->get(); t && t->text != name[k]) t->text = name[k];
    if (Text* t = TextDistance.get()) {
      scratch_ = "DISTANCE\n" + std::to_string(length) + "m";
      if (t->text != scratch_) t->text = scratch_;
    }
    if (Text* t = TextBestTime.get()) {
      scratch_ = "BEST TIME\n" + std::to_string(roundHalfEven(besttime));
      if (t->text != scratch_) t->text = scratch_;
    }
  }
}

} // namespace gallop::game
