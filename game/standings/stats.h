#pragma once
// Stats: the results board. Places horses in the order their finish flags are seen (the
// player's horse first within a frame, then rivals 1 to 5), stores the player's best position
// for the track (only ever improving), writes the rivals expected to follow the player, and
// from the moment the success panel shows writes the six places, the track length and the
// winning time every frame.
//
// Each horse shows on one row at most: the rows below the player hold the rivals expected to
// follow, taken from the placement order without the horses already placed, and whenever a
// rival really finishes onto a row, the expected rows below it are written again the same
// way.

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/text.h"

#include <array>
#include <string>
#include <string_view>

namespace gallop::game {

class RivalHorse;

class Stats : public ComponentOf<Stats> {
public:
  // Identity of an empty place.
  static constexpr std::string_view Empty = "NULL";
  // The order in which rivals are expected to follow the player.
  static constexpr std::array<int, 5> PlacementOrder = {5, 1, 4, 3, 2};

  Handle<Text> TextPosition1, TextPosition2, TextPosition3, TextPosition4, TextPosition5,
      TextPosition6;         // names of places 1 to 6 on the success panel
  Handle<Text> TextDistance; // "DISTANCE\n" + track length + "m"
  Handle<Text> TextBestTime; // "BEST TIME\n" + winning time in whole seconds

  // The track length for a build index: 530, 690, 855; 530 for any other index.
  static int trackLength(int buildIndex);
  // The rival controller of rival 1 to 5 (its registered instance), or nullptr.
  static RivalHorse* rival(int number);

  // Identity and name holding place k (1..6), for tests and reports.
  const std::string& identity(int k) const { return pos[static_cast<size_t>(k - 1)]; }
  const std::string& placeName(int k) const { return name[static_cast<size_t>(k - 1)]; }
  // The horse identity row k (1..6) shows: the one placed there, else the rival expected
  // there, else "" (an empty row).
  std::string_view rowHorse(int k) const;
  float winningTime() const { return besttime; }
  float boardTime() const { return timer; }
  // The board timer when `identity` took its place, or a negative value while unplaced.
  float finishTime(std::string_view identity) const;

  void start() override;
  void update() override;

  // The identity holding place k (1 to 6: "HORSE", "HORSE1" ...; "NULL" while empty).
  const std::string& identityAt(int k) const { return pos[static_cast<size_t>(k - 1)]; }
  // The board timer when place k (1 to 6) was taken.
  float timeAt(int k) const { return times_[static_cast<size_t>(k - 1)]; }

private:
  // Gives the horse the first empty place unless it already holds one; returns the place
  // (1..6) or 0.
  int place(std::string_view identity, std::string_view horseName);
  // Writes the rivals expected below the player's place k.
  void expectFollowers(int k);
  // Writes the expected rows below place k again from the placement order, without the
  // horses already placed (after a rival finished onto row k).
  void reexpectBelow(int k);
  void setName(int k, std::string_view n) { name[static_cast<size_t>(k - 1)] = n; }
  bool placed(int rivalNumber) const;

  float timeend = 0.0f;            // board timer at the latest finish flag dealt with
  float besttime = 0.0f;           // winning time: the board timer when place 1 was taken
  float Distance = 0.0f;           // track length of the active scene
  float timer = 0.0f;              // board timer: sum of the frame times since the board started
  bool OnDisplay = false;          // unused beyond its reset
  std::array<std::string, 6> pos;  // identity holding places 1 to 6 ("NULL" while empty)
  std::array<std::string, 6> name; // names shown for places 1 to 6
  std::array<float, 6> times_{};   // board timer when each place was taken
  std::array<int, 6> expected_{};  // rival (1..5) only expected on each row; 0: none
  std::string scratch_;
};

} // namespace gallop::game
