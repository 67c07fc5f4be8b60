/*
 * Plays seeded autopilot races without a window and sums them up per track. simulate lists the
 * (track, seed) pairs and forks workers that share them out; each worker runs simulateRace and
 * writes the raw RaceResult into its own pipe. The parent gathers the pipes in collect, which also
 * reaps the workers, and then feeds the results to simulationTable and, if asked,
 * simulationReport. Both go through tally, which makes the order in which results arrive
 * irrelevant. Workers share no memory with the parent after the fork, so the pipe and the exit
 * status are all that comes back.
 */
#include "app/simulate.h"

#include "art/clips.h"
#include "engine/adservice/offline_ad_service.h"
#include "engine/core/log.h"
#include "engine/runtime/engine.h"
#include "game/autopilot/autopilot.h"
#include "game/race/movement.h"
#include "game/standings/stats.h"
#include "scenes/build_list.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

namespace gallop::app {

namespace {

using nlohmann::json;

// 150 * 60 = 9000 steps; a race still running then is cut off.
constexpr long MaxSteps = 150L * 60; // 150 s of game time at the fixed 60 Hz step
const char* const TrackNames[] = {"sand", "mountain", "snow"};
constexpr int FirstTrack = 2; // build index of "sand"

// These values are stored in RaceResult::outcome and must match the meanings listed there.
enum Outcome { Finished = 0, Lost = 1, OutOfTime = 2 };

// The place of a horse identity on the results board, 0 while unplaced.
int placeOf(const game::Stats& stats, std::string_view identity) {
  for (int k = 1; k <= 6; ++k)
    if (stats.identity(k) == identity) return k;
  return 0;
}

// The first active and enabled component of type T in the scene, or null; the caller has to allow
// for null.
template <class T> T* firstOf(Scene& scene) {
  for (T* t : scene.componentsOfType<T>())
    if (t->isActiveAndEnabled()) return t;
  return nullptr;
}

} // namespace

// Builds a fresh engine for the race and steps it until the player fails, the sixth place is
// filled or MaxSteps is reached. The outcome starts as OutOfTime, so a track that does not load is
// also reported that way, with place 0.
RaceResult simulateRace(int track, std::uint64_t seed) {
  RaceResult r;
  r.track = track;
  r.seed = static_cast<std::int32_t>(seed);
  r.outcome = OutOfTime;
  Engine engine; // preferences in memory: no player's store is read or written
  // Seeded before the scene is loaded, so random draws made during the load follow the seed too.
  engine.random.seed(seed);
  engine.setAds(std::make_unique<OfflineAdService>(true));
  scenes::registerBuildList(engine.scenes, scenes::SceneConfig{});
  if (!engine.scenes.loadNow(track)) return r;
  SceneObject& pilot = engine.scenes.active().create("Autopilot");
  pilot.add<game::Autopilot>();
  // Marks the pilot to outlive scene changes, so that a load during the race does not take the
  // autopilot away.
  engine.scenes.keepAcrossLoads(pilot);

  game::Stats* stats = nullptr;
  for (long step = 0; step < MaxSteps; ++step) {
    engine.step(Time::StepSeconds);
    // Looked up again after each step until a board turns up, then kept for the rest of the race.
    if (!stats) stats = firstOf<game::Stats>(engine.scenes.active());
    // Tested before the places, so a step that shows the panel counts as lost.
    if (engine.find("PanelFail")) {
      r.outcome = Lost;
      break;
    }
    // Does not end the loop: if the steps run out while rivals are still racing, the outcome stays
    // Finished.
    if (stats && placeOf(*stats, "HORSE") > 0) r.outcome = Finished;
    // Done once every horse has its place; the rivals run on after the player finishes.
    if (stats && stats->identity(6) != "NULL" && !stats->identity(6).empty()) break;
  }
  // Without a board the place stays 0, the finish time -1 and the rivals unplaced.
  if (stats) {
    r.place = placeOf(*stats, "HORSE");
    if (r.place > 0) r.finishTime = stats->finishTime("HORSE");
    for (int n = 1; n <= 5; ++n)
      r.rivalPlace[static_cast<size_t>(n - 1)] = placeOf(*stats, "HORSE" + std::to_string(n));
  }
  return r;
}

namespace {

// Sums for one track. Wins are counted by place and the two failures by outcome, so they come from
// different fields of a result.
struct TrackFigures {
  long races = 0, wins = 0, lost = 0, outOfTime = 0;
  std::array<long, 7> places{}; // [0] unplaced, [k] place k
  std::vector<float> times;     // the player's finish times
  std::array<std::array<long, 7>, 5> rivals{};
};

// Groups results by build index; the map's ordering makes the tracks come out in ascending order,
// and sorting the times prepares them for quantile.
std::map<int, TrackFigures> tally(const std::vector<RaceResult>& results) {
  std::map<int, TrackFigures> out;
  for (const RaceResult& r : results) {
    TrackFigures& f = out[r.track];
    ++f.races;
    if (r.outcome == Lost) ++f.lost;
    if (r.outcome == OutOfTime) ++f.outOfTime;
    if (r.place == 1) ++f.wins;
    // The clamp keeps the index within the seven slots whatever number a result carries.
    ++f.places[static_cast<size_t>(std::clamp(r.place, 0, 6))];
    // Unplaced runs are left out, since their -1 would distort the median and the minimum.
    if (r.place > 0) f.times.push_back(r.finishTime);
    for (size_t n = 0; n < 5; ++n)
      ++f.rivals[n][static_cast<size_t>(std::clamp(r.rivalPlace[n], 0, 6))];
  }
  for (auto& [track, f] : out)
    std::sort(f.times.begin(), f.times.end());
  return out;
}

// The q-quantile of sorted values (nearest rank); 0 without values.
double quantile(const std::vector<float>& sorted, double q) {
  if (sorted.empty()) return 0.0;
  // For 5 values, q = 0.5 gives ceil(2.5) = rank 3, index 2, and q = 0.9 gives ceil(4.5) = rank 5,
  // index 4. The clamp below keeps rank 0 from reaching index -1.
  size_t k = static_cast<size_t>(std::ceil(q * static_cast<double>(sorted.size())));
  return sorted[std::clamp<size_t>(k, 1, sorted.size()) - 1];
}

std::string trackName(int track) {
  // Build index 3 gives i = 1, "mountain"; an index outside the three tracks is printed as its
  // number.
  const int i = track - FirstTrack;
  return i >= 0 && i < 3 ? TrackNames[i] : std::to_string(track);
}

double percent(long part, long whole) {
  return whole > 0 ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0;
}

} // namespace

// `racesPerTrack` only labels the seed range; the rates divide by the number of results tallied
// for the track.
std::string simulationTable(const std::vector<RaceResult>& results, long racesPerTrack) {
  std::ostringstream out;
  char line[160];
  for (const auto& [track, f] : tally(results)) {
    std::snprintf(line, sizeof line, "%s: %ld races (seeds 1..%ld)\n", trackName(track).c_str(),
                  f.races, racesPerTrack);
    out << line;
    std::snprintf(
        line, sizeof line, "  win rate %.1f %%   lost to obstacles %.1f %%   out of time %.1f %%\n",
        percent(f.wins, f.races), percent(f.lost, f.races), percent(f.outOfTime, f.races));
    out << line;
    out << "  places     ";
    for (size_t k = 1; k <= 6; ++k) {
      std::snprintf(line, sizeof line, "%zu: %-7ld", k, f.places[k]);
      out << line;
    }
    std::snprintf(line, sizeof line, "none: %ld\n", f.places[0]);
    out << line;
    // quantile would return 0 for no times, and front and back need at least one, so a dash is
    // printed instead.
    if (f.times.empty()) {
      out << "  finish time  -\n";
    } else {
      std::snprintf(line, sizeof line,
                    "  finish time  median %.2f s   p10 %.2f s   p90 %.2f s   min %.2f s   max "
                    "%.2f s\n",
                    quantile(f.times, 0.5), quantile(f.times, 0.1), quantile(f.times, 0.9),
                    static_cast<double>(f.times.front()), static_cast<double>(f.times.back()));
      out << line;
    }
    out << "  rivals' places (place 1..6, then unplaced)\n";
    for (size_t n = 0; n < 5; ++n) {
      std::snprintf(line, sizeof line, "    rival %zu  ", n + 1);
      out << line;
      for (size_t k = 1; k <= 6; ++k) {
        std::snprintf(line, sizeof line, "%7ld", f.rivals[n][k]);
        out << line;
      }
      std::snprintf(line, sizeof line, "%7ld\n", f.rivals[n][0]);
      out << line;
    }
  }
  return out.str();
}

// Holds the table's figures under JSON keys, but with rates as fractions: 25 wins in 100 races
// give 0.25 here and 25.0 % in the table.
json simulationReport(const std::vector<RaceResult>& results, long racesPerTrack) {
  json tracks = json::array();
  for (const auto& [track, f] : tally(results)) {
    json rivals = json::array();
    for (size_t n = 0; n < 5; ++n)
      rivals.push_back({{"rival", n + 1},
                        {"places", std::vector<long>(f.rivals[n].begin() + 1, f.rivals[n].end())},
                        {"unplaced", f.rivals[n][0]}});
    // Stays null when no run was placed, so a reader can tell "no times" from a time of zero.
    json time = nullptr;
    if (!f.times.empty())
      time = {{"median", quantile(f.times, 0.5)},
              {"p10", quantile(f.times, 0.1)},
              {"p90", quantile(f.times, 0.9)},
              {"min", f.times.front()},
              {"max", f.times.back()}};
    tracks.push_back({{"scene", trackName(track)},
                      {"build_index", track},
                      {"races", f.races},
                      {"win_rate", percent(f.wins, f.races) / 100.0},
                      {"lost_to_obstacles", percent(f.lost, f.races) / 100.0},
                      {"out_of_time", percent(f.outOfTime, f.races) / 100.0},
                      {"places", std::vector<long>(f.places.begin() + 1, f.places.end())},
                      {"unplaced", f.places[0]},
                      {"finish_time", time},
                      {"rivals", rivals}});
  }
  return {{"simulate", racesPerTrack}, {"tracks", tracks}};
}

namespace {

// The tracks to run: the one --scene names, else all three.
bool tracksOf(const Options& o, std::vector<int>& out) {
  // `out` is filled in track order; on an unknown name it is left untouched and the result is
  // false.
  if (o.scene.empty()) {
    for (int i = 0; i < 3; ++i)
      out.push_back(FirstTrack + i);
    return true;
  }
  // A track is accepted by name or by build index: "mountain" and "3" select the same one.
  for (int i = 0; i < 3; ++i)
    if (o.scene == TrackNames[i] || o.scene == std::to_string(FirstTrack + i)) {
      out.push_back(FirstTrack + i);
      return true;
    }
  return false;
}

// Writes all of `size` bytes; false on a broken pipe.
bool writeAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd, p, size);
    // A signal can interrupt the call before any byte is written; that is retried, not treated as
    // a failure.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // A write may take only part of the data, so the rest goes out in the next round.
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// The parent's view of one worker. `fd` is the read end of its pipe and turns -1 once collect has
// closed it.
struct Worker {
  pid_t pid = -1;
  int fd = -1;
  std::string pending; // bytes of a result not yet complete
};

// Starts a worker process for races w, w + jobs, w + 2 jobs, ... of `all`.
bool startWorker(const std::vector<std::pair<int, long>>& all, size_t w, size_t jobs, Worker& out) {
  int fds[2];
  if (::pipe(fds) != 0) return false;
  pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return false;
  }
  // The child works on its own copy of `all` and leaves through _exit, so it never returns into
  // the parent's code and does not flush output buffers inherited from it.
  if (pid == 0) {
    ::close(fds[0]);
    // A race's own log lines would bury the table; errors still show.
    Log::setLevel(LogLevel::Error);
    // With 4 jobs, worker 1 takes races 1, 5, 9 and so on, so each track is spread over the
    // workers and no race is run twice.
    for (size_t i = w; i < all.size(); i += jobs) {
      RaceResult r = simulateRace(all[i].first, static_cast<std::uint64_t>(all[i].second));
      // The raw struct can be sent because both ends are the same program image and agree on its
      // layout.
      if (!writeAll(fds[1], &r, sizeof r)) ::_exit(1);
    }
    ::close(fds[1]);
    ::_exit(0);
  }
  ::close(fds[1]);
  // The parent's write end is closed by now. Otherwise the read end would never report end of
  // file, and workers forked later would inherit the open end as well.
  out.pid = pid;
  out.fd = fds[0];
  return true;
}

void drawProgress(size_t done, size_t total, bool terminal) {
  if (!terminal) return;
  const int width = 40;
  // 150 of 600 races fill 40 * 150 / 600 = 10 of the 40 cells; the carriage return redraws the bar
  // in place.
  const int filled = total ? static_cast<int>(width * done / total) : width;
  std::fprintf(stderr, "\r[%.*s%*s] %zu/%zu races", filled,
               "########################################", width - filled, "", done, total);
  if (done == total) std::fprintf(stderr, "\n");
  std::fflush(stderr);
}

// Reads results from the workers until every pipe closes; false if one was cut short.
bool collect(std::vector<Worker>& workers, std::vector<RaceResult>& results, size_t total) {
  const bool terminal = ::isatty(STDERR_FILENO) != 0;
  std::vector<pollfd> fds;
  // Counts pipes not yet at end of file, so every entry in `workers` must have been started: one
  // with fd -1 would never be counted down.
  size_t open = workers.size();
  char buffer[4096];
  drawProgress(0, total, terminal);
  while (open > 0) {
    fds.clear();
    for (Worker& w : workers)
      if (w.fd >= 0) fds.push_back({w.fd, POLLIN, 0});
    // Waits without a time limit. After an interrupted call the fresh entries still have revents
    // 0, so nothing is read and the loop polls again.
    if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) return false;
    for (Worker& w : workers) {
      if (w.fd < 0) continue;
      auto it = std::find_if(fds.begin(), fds.end(), [&](const pollfd& p) { return p.fd == w.fd; });
      if (it == fds.end() || !(it->revents & (POLLIN | POLLHUP | POLLERR))) continue;
      // One read per ready worker and round; whatever remains in the pipe makes the next poll
      // return at once.
      ssize_t n = ::read(w.fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      // Zero is end of file: the worker has closed its end or exited. A read error ends the pipe
      // in the same way, and the checks at the bottom then judge the run.
      if (n <= 0) {
        ::close(w.fd);
        w.fd = -1;
        --open;
        continue;
      }
      w.pending.append(buffer, static_cast<size_t>(n));
      // A read can stop in the middle of a result. With 40-byte results a full buffer holds 102 of
      // them and 16 bytes over, which wait in `pending` for the next read.
      while (w.pending.size() >= sizeof(RaceResult)) {
        RaceResult r;
        // Copied out because the string's bytes need not be aligned for a RaceResult.
        std::memcpy(&r, w.pending.data(), sizeof r);
        w.pending.erase(0, sizeof r);
        results.push_back(r);
      }
      drawProgress(results.size(), total, terminal);
    }
  }
  bool clean = true;
  // Reaps each worker; one that was killed by a signal or exited with a nonzero code spoils the
  // run.
  for (Worker& w : workers) {
    int status = 0;
    if (::waitpid(w.pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      clean = false;
  }
  // The count is checked as well, so the figures are not drawn from a partial set.
  return clean && results.size() == total;
}

} // namespace

// Returns 2 for an unknown track, 1 when a worker or the report file fails, and 0 otherwise.
int simulate(const Options& o) {
  std::vector<int> tracks;
  if (!tracksOf(o, tracks)) {
    std::cerr << "gallop: --simulate races on a track: --scene sand, mountain or snow (or 2 to "
                 "4), or no --scene for all three\n";
    return 2;
  }
  // Has to come before the forks, so that the workers inherit the setting.
  art::useSilentClips();                 // no device plays the races
  std::vector<std::pair<int, long>> all; // (track, seed), track by track
  for (int t : tracks)
    for (long seed = 1; seed <= o.simulate; ++seed)
      all.push_back({t, seed});
  const long cores = ::sysconf(_SC_NPROCESSORS_ONLN);
  // sysconf gives -1 when the count is unknown; max turns that into one worker.
  size_t jobs = o.jobs > 0 ? static_cast<size_t>(o.jobs) : static_cast<size_t>(std::max(1L, cores));
  // More workers than races would leave some with nothing to run.
  jobs = std::min(jobs, all.size());

  const auto start = std::chrono::steady_clock::now();
  std::vector<Worker> workers(jobs);
  for (size_t w = 0; w < jobs; ++w)
    if (!startWorker(all, w, jobs, workers[w])) {
      std::cerr << "gallop: cannot start a simulator worker (" << std::strerror(errno) << ")\n";
      // Keeps the w workers already started and drops the empty slots, which collect could not
      // wait for. The call below then drains and reaps them, so it returns after they have ended.
      workers.resize(w);
      std::vector<RaceResult> ignored;
      collect(workers, ignored, 0);
      return 1;
    }
  std::vector<RaceResult> results;
  results.reserve(all.size());
  if (!collect(workers, results, all.size())) {
    std::cerr << "gallop: a simulator worker stopped before its races were done\n";
    return 1;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  // With the report on standard output, the table goes to standard error so the JSON stands
  // alone.
  (o.reportPath == "-" ? std::cerr : std::cout) << simulationTable(results, o.simulate);
  char line[120];
  std::snprintf(line, sizeof line, "%zu races in %.2f s on %zu workers (%.0f races/s)\n",
                results.size(), seconds, jobs, static_cast<double>(results.size()) / seconds);
  std::cerr << line;

  if (!o.reportPath.empty()) {
    json report = simulationReport(results, o.simulate);
    const std::string text = report.dump(2) + "\n";
    // "-" stands for standard output.
    if (o.reportPath == "-") {
      std::cout << text;
    } else {
      std::ofstream out(o.reportPath, std::ios::binary | std::ios::trunc);
      out << text;
      // Flushed before the test, so that a write error still held back by buffering is noticed; a
      // failed open shows up in the same test.
      out.flush();
      if (!out) {
        std::cerr << "gallop: cannot write the report to " << o.reportPath << "\n";
        return 1;
      }
    }
  }
  return 0;
}

} // namespace gallop::app
