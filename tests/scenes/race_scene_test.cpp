// Whole races run headless at a fixed step: the real track scenes, the autopilot, and a
// fixture track with one hand-placed obstacle.

#include "engine/fx/model_renderer.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "engine/runtime/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "game/autopilot/autopilot.h"
#include "game/race/game_manager.h"
#include "game/race/movement.h"
#include "game/rivals/rival_horses.h"
#include "game/standings/stats.h"
#include "game/state/keys.h"
#include "scenes/build_list.h"
#include "scenes/track_builder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

using namespace gallop;
using namespace gallop::game;

namespace {

// Plays races in steps of 1/60 s and judges them by how they end: the panel shown, the horses that
// finished and the place stored in the prefs. `Race` loads a track and, unless told otherwise,
// adds an autopilot. Its `done` reads the shared `Movement::Instance` and `Stats::rival`, so the
// tests keep one race alive at a time. A lost race leaves `OnDisplay` false and uses up the whole
// time in `runUntilDone`, while `raceOnce` also stops at the fail panel. The menu test runs no
// race and works the buttons by pointer.
constexpr float Dt = 1.0f / 60.0f;

struct Race {
  Engine e;
  explicit Race(int buildIndex, std::uint64_t seed = 1, bool pilot = true) {
    // The seed comes before the load because the track's obstacles are placed at random.
    e.random.seed(seed);
    scenes::registerBuildList(e.scenes, scenes::SceneConfig{});
    EXPECT_TRUE(e.scenes.loadNow(buildIndex));
    if (pilot) addPilot();
  }
  void addPilot() {
    SceneObject& p = e.scenes.active().create("Autopilot");
    p.add<Autopilot>();
    // The test that loads "sand" a second time needs the pilot to survive the change of scene and
    // ride again.
    e.scenes.keepAcrossLoads(p);
  }
  // Runs until the success panel shows and every rival has finished, or the time is up.
  void runUntilDone(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / Dt); ++i) {
      e.input.beginFrame();
      e.step(Dt);
      if (done()) break;
    }
  }
  // The player's result must be on display and all five rivals must have finished. A missing horse
  // or rival counts as not done, so this can be asked at any moment of a load.
  bool done() const {
    Movement* m = Movement::Instance.get();
    if (!m || !m->OnDisplay) return false;
    for (int r = 1; r <= 5; ++r)
      if (!Stats::rival(r) || Stats::rival(r)->state() != RivalHorse::Finished) return false;
    return true;
  }
  // A panel that is active itself but sits under an inactive parent counts as hidden.
  bool panel(const char* name) {
    SceneObject* o = e.find(name);
    return o && o->activeInHierarchy();
  }
  // Null when the active scene has no standings, which callers have to check.
  Stats* stats() {
    std::vector<Stats*> s;
    e.scenes.active().componentsOf(s);
    return s.empty() ? nullptr : s.front();
  }
};

} // namespace

// The parameter is the build index of the track, which also selects the prefs key of its best
// position.
class TrackRace : public ::testing::TestWithParam<int> {};

TEST_P(TrackRace, AutopilotFinishesAndEveryRivalFinishesThroughTheTrigger) {
  for (std::uint64_t seed : {1u, 7u}) {
    Race race(GetParam(), seed);
    race.runUntilDone(200.0f);
    Movement* horse = Movement::Instance.get();
    ASSERT_NE(horse, nullptr);
    EXPECT_TRUE(horse->OnDisplay) << "seed " << seed << ": the success panel showed";
    EXPECT_TRUE(race.panel("PanelSuccess"));
    EXPECT_FALSE(race.panel("PanelFail"));
    // A finish leaves the game running, whereas a loss stops it at time scale 0.
    EXPECT_EQ(race.e.time.timeScale, 1.0f);
    Stats* stats = race.stats();
    ASSERT_NE(stats, nullptr);
    // "NULL" marks a place that nobody has taken yet.
    for (int k = 1; k <= 6; ++k)
      EXPECT_NE(stats->identity(k), "NULL") << "place " << k << " taken";
    for (int r = 1; r <= 5; ++r) {
      EXPECT_EQ(Stats::rival(r)->state(), RivalHorse::Finished) << "rival " << r;
      EXPECT_GT(Stats::rival(r)->jumpCount, 0)
          << "rival " << r << " jumped the obstacles in its line";
    }
    // The stored best position is the player's place.
    int place = 0;
    for (int k = 1; k <= 6; ++k)
      if (stats->identity(k) == "HORSE") place = k;
    std::string_view key = keys::bestPositionKey(GetParam());
    EXPECT_EQ(race.e.prefs().getInt(key), place);
  }
}

INSTANTIATE_TEST_SUITE_P(Tracks, TrackRace, ::testing::Values(2, 3, 4));

TEST(TrackRaceNoInput, GallopingIntoAnObstacleLoses) {
  Race race(2, 3, false);
  // This race is expected to be lost, so `done` never holds and all 120 seconds are played, about
  // 7200 steps.
  race.runUntilDone(120.0f);
  EXPECT_TRUE(race.panel("PanelFail"));
  EXPECT_EQ(race.e.time.timeScale, 0.0f);
  EXPECT_FALSE(Movement::Instance->OnDisplay);
}

TEST(Unlocks, BestPositionOnlyImprovesAndOpensTheMountain) {
  Race race(2, 11);
  // 6 is the worst place there is, so whatever the first race brings can only equal or improve it.
  race.e.prefs().setInt(std::string(keys::Sand), 6);
  race.runUntilDone(200.0f);
  int first = race.e.prefs().getInt(keys::Sand);
  ASSERT_GE(first, 1);
  ASSERT_LE(first, 6);
  EXPECT_EQ(keys::mountainOpen(first), first <= 3);
  // A worse stored result is improved; a better one is kept.
  race.e.prefs().setInt(std::string(keys::Sand), 1);
  // Nothing beats a stored 1, so whichever place the second race brings, the value has to stay as
  // it is.
  race.e.scenes.load("sand");
  race.e.step(Dt);
  race.runUntilDone(200.0f);
  EXPECT_EQ(race.e.prefs().getInt(keys::Sand), 1);
  EXPECT_TRUE(keys::mountainOpen(race.e.prefs().getInt(keys::Sand)));
}

namespace {

// The desert track without its random obstacles, with one obstacle placed by hand in the
// player's line 150 m after the start.
std::unique_ptr<Race> handPlacedObstacleRace(bool pilot) {
  // Starts without a pilot because the scene loaded here is replaced below; the pilot is added to
  // the new one at the end.
  auto race = std::make_unique<Race>(2, 5, false);
  Engine& e = race->e;
  auto s = std::make_unique<Scene>("sand", 2);
  scenes::buildTrack(*s, scenes::sandTrack(), scenes::SceneConfig{});
  // Switched off before the scene becomes active, so that the hand-placed obstacle is the only
  // one.
  s->find("ObstaclePlacer")->setActive(false);
  SceneObject* templates = nullptr;
  for (auto& r : s->roots())
    if (r->name() == "Templates") templates = r.get();
  // Moving the pointer hands over ownership without relocating the scene, so `templates` still
  // points to a live object below.
  e.scenes.setActive(std::move(s));
  const scenes::TrackSpec& t = scenes::sandTrack();
  SceneObject* hay = templates ? templates->child("hay") : nullptr;
  EXPECT_NE(hay, nullptr);
  // The race runs towards lower z, so 150 m after the start is `startZ` minus 150. If the template
  // is missing, the expectation above has already failed and the copy is skipped.
  if (hay)
    e.instantiate(*hay, {scenes::lineX(t, scenes::PlayerLine), 0.0f, t.startZ - 150.0f},
                  Quat(1, 0, 0, 0));
  if (pilot) race->addPilot();
  return race;
}

} // namespace

TEST(HandPlacedObstacle, NoInputLosesAutopilotFinishes) {
  {
    auto race = handPlacedObstacleRace(false);
    race->runUntilDone(90.0f);
    EXPECT_TRUE(race->panel("PanelFail"));
    EXPECT_EQ(race->e.time.timeScale, 0.0f);
    EXPECT_FALSE(Movement::Instance->OnDisplay);
    EXPECT_GT(Movement::Instance->distanceToTarget(), 100.0f) << "it stopped at the obstacle";
  }
  {
    auto race = handPlacedObstacleRace(true);
    race->e.step(Dt);
    ASSERT_NE(Movement::Instance.get(), nullptr);
    // Waits only for the player, at most 5400 steps or 90 seconds; `runUntilDone` would wait for
    // the rivals as well.
    for (int i = 0; i < 90 * 60 && !Movement::Instance->OnDisplay; ++i)
      race->e.step(Dt);
    EXPECT_TRUE(Movement::Instance->OnDisplay);
    EXPECT_FALSE(race->panel("PanelFail"));
    EXPECT_LE(Movement::Instance->jumpCount, 1) << "at most one jump: over the obstacle";
  }
}

namespace {

struct SeedRun {
  bool finished = false;
  bool lost = false;
  int rivalsFinished = 0;
  std::string doubles; // the first frame's board that listed a horse twice, or ""
};

// "" when every horse shows on one row at most, else the rows that share one.
std::string boardDoubles(const Stats& stats) {
  // Compares each row with the ones after it, 15 pairs for six rows, and reports the first match.
  for (int k = 1; k <= 6; ++k)
    for (int j = k + 1; j <= 6; ++j) {
      const std::string_view id = stats.rowHorse(k);
      const std::string& name = stats.placeName(k);
      // Rows match by horse or by shown name, and empty values are left out because two unfilled
      // rows are no double. If rows 2 and 5 share a horse, the text starts with "rows 2 and 5: ".
      if ((!id.empty() && stats.rowHorse(j) == id) || (!name.empty() && stats.placeName(j) == name))
        return "rows " + std::to_string(k) + " and " + std::to_string(j) + ": " + name;
    }
  return "";
}

SeedRun raceOnce(int track, std::uint64_t seed, bool pilot) {
  Race race(track, seed, pilot);
  SeedRun r;
  Stats* stats = race.stats();
  for (int i = 0; i < 150 * 60; ++i) {
    race.e.input.beginFrame();
    race.e.step(Dt);
    // The rows are compared from the player's finish on, and the first double found is kept, even
    // if a later frame shows a correct board.
    if (stats && r.doubles.empty() && stats->finishTime("HORSE") >= 0.0f)
      r.doubles = boardDoubles(*stats);
    if (Movement::Instance && Movement::Instance->OnDisplay && race.done()) break;
    if (race.panel("PanelFail")) break; // lost (the countdown also holds the time scale at 0)
  }
  // Read after the loop, so a race that ran out of its 9000 steps comes back neither finished nor
  // lost.
  r.finished = Movement::Instance && Movement::Instance->OnDisplay;
  r.lost = race.panel("PanelFail");
  for (int n = 1; n <= 5; ++n)
    if (Stats::rival(n) && Stats::rival(n)->state() == RivalHorse::Finished) ++r.rivalsFinished;
  return r;
}

} // namespace

TEST_P(TrackRace, TenSeedsWithTheAutopilotFinishWithoutDoublesWithoutItLose) {
  int lostWithout = 0;
  for (std::uint64_t seed = 1; seed <= 10; ++seed) {
    SeedRun r = raceOnce(GetParam(), seed, true);
    EXPECT_TRUE(r.finished) << "seed " << seed;
    EXPECT_FALSE(r.lost) << "seed " << seed;
    EXPECT_EQ(r.rivalsFinished, 5) << "seed " << seed;
    EXPECT_EQ(r.doubles, "") << "seed " << seed << ": a horse listed twice on the results board";
    // The same seed is raced again without the pilot, which makes the pilot the only difference
    // between the two runs.
    if (raceOnce(GetParam(), seed, false).lost) ++lostWithout;
  }
  EXPECT_GE(lostWithout, 6) << "galloping on without jumping should mostly end on an obstacle";
}

TEST(MainMenu, SwitchesStoreMusicAndSoundAndTracksFollowTheUnlockRules) {
  Engine e;
  scenes::registerBuildList(e.scenes, scenes::SceneConfig{});
  // Stored before the menu loads, so that the track buttons are set up from it.
  e.prefs().setInt(std::string(keys::Sand), 3);
  e.prefs().setString(keys::playerName(0), "Ada");
  ASSERT_TRUE(e.scenes.loadNow(1));
  e.step(Dt);
  auto clickAt = [&](const char* name) {
    SceneObject* o = e.find(name);
    // A failed assertion returns from the lambda only, so the test itself goes on to its next
    // click.
    ASSERT_NE(o, nullptr) << name;
    UiRect r = o->get<RectTransform>()->screenRect();
    // Clicks the middle of the element: with x = 100 and w = 80 the pointer lands at 140. Press
    // and release get a frame each, since a click is made of both.
    Vec2 p{r.x + r.w * 0.5f, r.y + r.h * 0.5f};
    e.input.beginFrame();
    e.input.pointerDown(-1, p);
    e.step(Dt);
    e.input.beginFrame();
    e.input.pointerUp(-1, p);
    e.step(Dt);
  };
  clickAt("Button_Setting");
  clickAt("ToggleSound");
  EXPECT_EQ(e.prefs().getInt(keys::Sound), 1);
  // The music value is checked too, to show that the sound switch writes only its own key.
  EXPECT_EQ(e.prefs().getInt(keys::Music), 0);
  clickAt("ToggleSound");
  EXPECT_EQ(e.prefs().getInt(keys::Sound), 0);
  clickAt("ToggleMusic");
  EXPECT_EQ(e.prefs().getInt(keys::Music), 1);
  clickAt("Button_SettingBack");
  clickAt("Button_Play");
  // "sand" = 3 opens the mountain, not the snow.
  EXPECT_NE(e.find("Button_MountainOpen"), nullptr);
  EXPECT_EQ(e.find("Button_MountainClose"), nullptr);
  EXPECT_EQ(e.find("Button_SnowOpen"), nullptr);
  EXPECT_NE(e.find("Button_SnowClose"), nullptr);
  clickAt("Button_MountainOpen");
  clickAt("Button_BoostOk");
  // The scene changes some steps after the click, so the test polls for up to 30 steps, half a
  // second.
  for (int i = 0; i < 30 && e.scenes.activeName() != "mountain"; ++i)
    e.step(Dt);
  EXPECT_EQ(e.scenes.activeName(), "mountain");
}
