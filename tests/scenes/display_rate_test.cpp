// A seeded autopilot race plays the same whatever the display rate: the headless host
// simulates 30, 60, 120 and 144 Hz displays on each track, and the outcome, the places
// and the finishing times agree.

#include "engine/host/headless_host.h"
#include "engine/runtime/engine.h"
#include "game/autopilot/autopilot.h"
#include "game/race/movement.h"
#include "game/rivals/rival_horses.h"
#include "game/standings/stats.h"
#include "scenes/build_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace gallop;
using namespace gallop::game;

namespace {

// What one race() call leaves behind for comparison. The test wants everything equal across
// display rates except frames, which has to differ.
struct Outcome {
  bool finished = false;
  bool lost = false;
  std::vector<std::string> places; // identities by place
  std::vector<float> finishTimes;  // board timer per place
  int jumps = 0;                   // the player's take-offs
  long frames = 0;                 // displayed frames (these differ by rate)
};

// A PanelFail that exists but is inactive, itself or through a parent, does not count as a loss.
bool lost(Engine& e) {
  SceneObject* fail = e.find("PanelFail");
  return fail && fail->activeInHierarchy();
}

// A loss ends the run at once. A finish also waits for all five rivals, so that the finishing
// times of all six places can be compared.
bool raceOver(Engine& e) {
  if (lost(e)) return true;
  Movement* m = Movement::Instance.get();
  if (!m || !m->OnDisplay) return false;
  for (int r = 1; r <= 5; ++r)
    if (!Stats::rival(r) || Stats::rival(r)->state() != RivalHorse::Finished) return false;
  return true;
}

Outcome race(int track, std::uint64_t seed, int fps) {
  Engine e;
  e.random.seed(seed);
  scenes::registerBuildList(e.scenes, scenes::SceneConfig{});
  EXPECT_TRUE(e.scenes.loadNow(track));
  SceneObject& pilot = e.scenes.active().create("Autopilot");
  pilot.add<Autopilot>();
  e.scenes.keepAcrossLoads(pilot);

  HeadlessHost host;
  HeadlessOptions o;
  o.fps = fps;
  // A cap in simulated seconds, so at 30 Hz at most 150 * 30 = 4500 frames. A race still undecided
  // by then returns with finished and lost both false.
  o.seconds = 150.0;
  Outcome out;
  out.frames = host.run(e, o, [](Engine& en) {
    if (raceOver(en)) en.quit();
  });
  Movement* m = Movement::Instance.get();
  out.finished = m && m->OnDisplay;
  out.lost = lost(e);
  // -1 keeps a missing Movement apart from a race without a jump.
  out.jumps = m ? m->jumpCount : -1;
  std::vector<Stats*> boards;
  e.scenes.active().componentsOf(boards);
  if (!boards.empty())
    for (int k = 1; k <= 6; ++k) {
      out.places.push_back(boards.front()->identity(k));
      out.finishTimes.push_back(boards.front()->finishTime(boards.front()->identity(k)));
    }
  return out;
}

} // namespace

class DisplayRate : public ::testing::TestWithParam<int> {};

TEST_P(DisplayRate, SeededAutopilotRaceIsTheSameAt30_60_120And144Hz) {
  for (std::uint64_t seed : {2u, 5u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const Outcome at60 = race(GetParam(), seed, 60);
    ASSERT_TRUE(at60.finished || at60.lost);
    // Without this, two runs that found no board would compare equal as empty lists.
    ASSERT_EQ(at60.places.size(), 6u);
    for (int fps : {30, 120, 144}) {
      SCOPED_TRACE(std::to_string(fps) + " Hz");
      const Outcome o = race(GetParam(), seed, fps);
      EXPECT_EQ(o.finished, at60.finished);
      EXPECT_EQ(o.lost, at60.lost);
      EXPECT_EQ(o.places, at60.places);
      // Compared exactly, with no tolerance: even a tiny drift in the timer between rates fails.
      EXPECT_EQ(o.finishTimes, at60.finishTimes);
      EXPECT_EQ(o.jumps, at60.jumps);
      // Proves that the rate took effect; if fps were ignored, the checks above would pass without
      // testing anything.
      EXPECT_NE(o.frames, at60.frames) << "the frames drawn do differ";
    }
  }
}

// Build indices: 2 is sand, 3 mountain and 4 snow.
INSTANTIATE_TEST_SUITE_P(Tracks, DisplayRate, ::testing::Values(2, 3, 4));
