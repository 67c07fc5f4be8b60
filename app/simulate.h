#pragma once
// The race simulator: `gallop --simulate N [--scene NAME] [--jobs J]` runs N seeded
// autopilot races per track headless, spread over J worker processes, and prints per track
// the win rate, the place histogram, the finish-time median and spread, the share lost to
// obstacles and the rivals' finishing places. Race k uses seed k, so a run is replayable
// and its figures are the same for any number of workers.

#include "app/options.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace gallop::app {

// How one simulated race ended.
struct RaceResult {
  std::int32_t track = 0;                   // build index of the track
  std::int32_t seed = 0;                    // the random seed (1..N)
  std::int32_t outcome = 0;                 // 0 finished, 1 lost to an obstacle, 2 out of time
  std::int32_t place = 0;                   // the player's place, 1..6 (0: not placed)
  float finishTime = -1.0f;                 // the results board's timer at the player's place (s)
  std::array<std::int32_t, 5> rivalPlace{}; // place of rivals 1 to 5 (0: not placed)
};

// Runs one headless autopilot race on a track (a build index) with a seed.
RaceResult simulateRace(int track, std::uint64_t seed);

// The per-track table and its JSON form, from results in any order.
std::string simulationTable(const std::vector<RaceResult>& results, long racesPerTrack);
nlohmann::json simulationReport(const std::vector<RaceResult>& results, long racesPerTrack);

// Runs the simulator for the options (--simulate, --scene, --jobs, --report); returns the
// exit code.
int simulate(const Options& options);

} // namespace gallop::app
