#include "engine/prefs/prefs.h"
#include "engine/runtime/engine.h"
#include "engine/ui/text.h"
#include "game/race/movement.h"
#include "game/rivals/rival_horses.h"
#include "game/standings/race_manager.h"
#include "game/standings/rank_manager.h"
#include "game/standings/stats.h"
#include "game/standings/track_point.h"
#include "game/standings/waypoints_manager.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace gallop;
using namespace gallop::game;

namespace {

constexpr float Dt = 1.0f / 60.0f;

// A waypoint list along -z, a rank board with six texts and one tracked horse named "0".
struct TrackingFixture {
  Engine e;
  SceneObject* list = nullptr;
  SceneObject* horse = nullptr;
  TrackPoint* tracker = nullptr;
  RankManager* board = nullptr;
  std::vector<Text*> texts;

  explicit TrackingFixture(std::vector<Vec3> points, int buildIndex = 2) {
    auto s = std::make_unique<Scene>("track", buildIndex);
    list = &s->create("Waypoints");
    list->add<WaypointsManager>();
    for (size_t i = 0; i < points.size(); ++i)
      list->addChild("W" + std::to_string(i)).setPosition(points[i]);
    auto& boardObj = s->create("Ranks");
    board = &boardObj.add<RankManager>();
    for (int k = 0; k < 6; ++k) {
      Text& t = boardObj.addChild("Rank" + std::to_string(k)).add<Text>();
      texts.push_back(&t);
      board->txtRanks.emplace_back(&t);
    }
    horse = &s->create("0");
    tracker = &horse->add<TrackPoint>();
    e.scenes.setActive(std::move(s));
  }
  void at(Vec3 p) {
    horse->setPosition(p);
    e.step(Dt);
  }
  Vec3 marker() const { return tracker->marker()->position(); }
};

} // namespace

TEST(Tracking, ProjectionAndClamping) {
  TrackingFixture f({{0, 0, 0}, {0, 0, -10}, {0, 0, -20}});
  struct Case {
    Vec3 horse;
    Vec3 expected;
    const char* what;
  } cases[] = {
      {{3, 0, -4}, {0, 0, -4}, "beside the segment: the foot of the perpendicular"},
      {{2, 0, 5}, {0, 0, 0}, "behind the first waypoint: held at its x and z"},
      {{0, 1.5f, -6}, {0, 0, -6}, "on a level segment the marker stays on it"},
  };
  for (const Case& c : cases) {
    f.at(c.horse);
    EXPECT_NEAR(glm::distance(f.marker(), c.expected), 0.0f, 1e-4f) << c.what;
    EXPECT_EQ(f.tracker->activeWaypoint(), 0) << c.what;
  }
}

TEST(Tracking, AdvancesOnePerFrameAndStepsBackNearAWaypoint) {
  TrackingFixture f({{0, 0, 0}, {0, 0, -10}, {0, 0, -20}});
  f.at({0, 0, -25}); // far past: marker held at the segment end, index advances by one
  EXPECT_EQ(f.tracker->activeWaypoint(), 1);
  EXPECT_LE(f.tracker->endDistance(), 0.1f) << "the advance frame reports the old segment's end";
  f.at({0, 0, -25});
  EXPECT_EQ(f.tracker->activeWaypoint(), 2);
  f.at({0, 0, -25});
  EXPECT_EQ(f.tracker->activeWaypoint(), 2) << "never above the last waypoint";
  EXPECT_EQ(f.tracker->endDistance(), 0.0f) << "the last waypoint's segment has no length";

  // Just past waypoint 1 on a fresh tracker: advance, then step back, then advance again.
  TrackingFixture g({{0, 0, 0}, {0, 0, -10}, {0, 0, -20}});
  g.at({0, 0, -10.05f});
  EXPECT_EQ(g.tracker->activeWaypoint(), 1);
  g.at({0, 0, -10.05f});
  EXPECT_EQ(g.tracker->activeWaypoint(), 0) << "within 0.1 of the new segment's start";
  g.at({0, 0, -10.5f});
  EXPECT_EQ(g.tracker->activeWaypoint(), 1);
  g.at({0, 0, -10.5f});
  EXPECT_EQ(g.tracker->activeWaypoint(), 1) << "settled once more than 0.1 past";
}

TEST(Tracking, SingleWaypointAndTheFloatNearestPointOne) {
  TrackingFixture one({{5, 0, -5}});
  one.at({9, 0, 9});
  EXPECT_EQ(one.marker(), Vec3(5, 0, -5));
  EXPECT_EQ(one.tracker->activeWaypoint(), 0);
  EXPECT_EQ(one.tracker->endDistance(), 0.0f);

  // 0.1f is a little above 0.1 in double precision: not within the threshold.
  TrackingFixture f({{0, 0, 0}, {0, 0, -10}});
  f.at({0, 0, -(10.0f - 0.1f)});
  float d = f.tracker->endDistance();
  ASSERT_GT(static_cast<double>(d), 0.1);
  EXPECT_EQ(f.tracker->activeWaypoint(), 0);
}

TEST(Tracking, InactiveWaypointLeavesTheListAndIsReachedFreezes) {
  TrackingFixture f({{0, 0, 0}, {0, 0, -10}, {0, 0, -20}});
  f.at({0, 0, -5});
  auto* wm = WaypointsManager::instance.get();
  ASSERT_EQ(wm->waypoints.size(), 3u);
  f.list->children()[1]->setActive(false);
  f.at({0, 0, -5});
  ASSERT_EQ(wm->waypoints.size(), 2u);
  EXPECT_EQ(wm->waypoints[1].get(), f.list->children()[2].get()) << "later waypoints move down";

  std::string before = f.texts[0]->text;
  wm->IsReached = true;
  Vec3 m = f.marker();
  f.at({0, 0, -30});
  EXPECT_EQ(f.marker(), m) << "trackers stand still";
  EXPECT_EQ(f.texts[0]->text, before);
}

TEST(RankBoard, OrderingTiesAndNames) {
  TrackingFixture f({{0, 0, 0}});
  f.horse->setActive(false); // only the records below reach the board
  f.e.step(Dt);
  RankManager& b = *f.board;
  f.e.prefs().setString("player2name", "Ada");
  auto rec = [](const char* n, int wp, float d) {
    Player p;
    p.name = n;
    p.activeWaypointIndex = wp;
    p.distanceToWaypoint = d;
    return p;
  };
  for (Text* t : f.texts)
    t->text = "old";
  b.txtRanks.resize(6);
  b.SetRank(rec("1", 3, 5.0f));
  EXPECT_EQ(f.texts[0]->text, "1. player 1");
  EXPECT_EQ(f.texts[1]->text, "old") << "places not yet reported keep their text";
  b.SetRank(rec("2", 3, 2.0f));  // same waypoint, smaller distance: ahead
  b.SetRank(rec("3", 4, 99.0f)); // a waypoint ahead beats any distance
  b.SetRank(rec("4", 3, 2.0f));  // equal to "2" in both keys: arrival order
  EXPECT_EQ(f.texts[0]->text, "1. player 3");
  EXPECT_EQ(f.texts[1]->text, "2. Ada");
  EXPECT_EQ(f.texts[2]->text, "3. player 4");
  EXPECT_EQ(f.texts[3]->text, "4. player 1");
  b.SetRank(rec("1", 9, 0.0f)); // a known name keeps its place in the map, no duplicate
  EXPECT_EQ(f.texts[0]->text, "1. player 1");
  EXPECT_EQ(b.records().size(), 4u);
  f.e.prefs().setString("player4name", "");
  b.SetRank(rec("4", 0, 0.0f));
  EXPECT_EQ(f.texts[4 - 1]->text, "4. ") << "an empty stored name shows the place alone";
  auto other = std::make_unique<Prefs>(); // another store: its names show from the next call
  other->setString("player1name", "Bo");
  f.e.setPrefs(std::move(other));
  b.SetRank(rec("1", 9, 0.0f));
  EXPECT_EQ(f.texts[0]->text, "1. Bo");
  EXPECT_EQ(f.texts[2]->text, "3. player 2") << "the old store's name is gone with it";
}

TEST(Contestants, PositionAndLeader) {
  EXPECT_EQ((Contestant{"a", 0, 9}.Position()), 0.0f);
  EXPECT_EQ((Contestant{"b", 1, 10}.Position()), 2.0f);
  EXPECT_EQ((Contestant{"c", 2, 37}.Position()), 5.0f);
  RaceManager::contestants.clear();
  EXPECT_EQ(RaceManager::CurrentLeader(), "");
  RaceManager::contestants = {{"x", 3, 0}, {"y", 1, 5}, {"z", 1, 9}};
  EXPECT_EQ(RaceManager::CurrentLeader(), "y");
  RaceManager::contestants.clear();
}

namespace {

// The player's horse, five rivals (with names) and a results board with its texts.
struct ResultsFixture {
  Engine e;
  Movement* horse = nullptr;
  std::array<RivalHorse*, 6> rivals{};
  Stats* stats = nullptr;
  std::array<Text*, 6> places{};
  Text* distance = nullptr;
  Text* time = nullptr;

  explicit ResultsFixture(int buildIndex = 2, int storedBest = -1) {
    if (storedBest >= 0) e.prefs().setInt("sand", storedBest);
    e.prefs().setString("player0name", "Me");
    auto s = std::make_unique<Scene>("results", buildIndex);
    horse = &s->create("Horse").add<Movement>();
    rivals[1] = &s->create("R1").add<Movement1>();
    rivals[2] = &s->create("R2").add<Movement2>();
    rivals[3] = &s->create("R3").add<Movement3>();
    rivals[4] = &s->create("R4").add<Movement4>();
    rivals[5] = &s->create("R5").add<Movement5>();
    auto& board = s->create("Stats");
    stats = &board.add<Stats>();
    std::array<Handle<Text>*, 6> slots = {&stats->TextPosition1, &stats->TextPosition2,
                                          &stats->TextPosition3, &stats->TextPosition4,
                                          &stats->TextPosition5, &stats->TextPosition6};
    for (int k = 0; k < 6; ++k) {
      places[static_cast<size_t>(k)] = &board.addChild("P" + std::to_string(k + 1)).add<Text>();
      slots[static_cast<size_t>(k)]->reset(places[static_cast<size_t>(k)]);
    }
    distance = &board.addChild("D").add<Text>();
    time = &board.addChild("T").add<Text>();
    stats->TextDistance.reset(distance);
    stats->TextBestTime.reset(time);
    e.scenes.setActive(std::move(s));
    e.step(0.0f);
    for (int r = 1; r <= 5; ++r)
      rivals[static_cast<size_t>(r)]->MyName = "R" + std::to_string(r);
  }
  // Raises the finish flags of the given horses (0 the player) in one frame.
  void cross(std::initializer_list<int> who) {
    for (int h : who) {
      if (h == 0)
        horse->Onreach = true;
      else
        rivals[static_cast<size_t>(h)]->Onreach = true;
    }
    e.step(Dt);
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (int k = 1; k <= 6; ++k)
      out.push_back(stats->placeName(k));
    return out;
  }
};

} // namespace

TEST(Results, ExpectedFollowersForEachPlace) {
  using V = std::vector<std::string>;
  struct Case {
    std::vector<int> ahead; // rivals crossing before the player, in order
    V expected;
  } cases[] = {
      {{}, {"Me", "R5", "R1", "R4", "R3", "R2"}},
      {{4}, {"R4", "Me", "R5", "R1", "R3", "R2"}},
      {{2}, {"R2", "Me", "R5", "R1", "R4", "R3"}},
      // Third behind 4 and 1: the rest of the order without the rivals already placed.
      {{4, 1}, {"R4", "R1", "Me", "R5", "R3", "R2"}},
      {{3, 2, 5}, {"R3", "R2", "R5", "Me", "R1", "R4"}},
  };
  for (const Case& c : cases) {
    ResultsFixture f;
    for (int r : c.ahead)
      f.cross({r});
    f.cross({0});
    EXPECT_EQ(f.names(), c.expected);
  }
}

TEST(Results, FifthPlaceExpectsARivalStillFarFromTheTargetAndNotPlaced) {
  struct Case {
    const char* what;
    std::array<float, 6> distance; // by rival number; [0] unused
    const char* sixth;
  } cases[] = {
      {"the rival still out is far", {0, 12, 40, 12, 12, 12}, "R2"},
      {"every rival within 15: place 6 keeps its name", {0, 12, 12, 12, 12, 12}, ""},
      // Rival 5 comes first in the placement order but has already finished ahead.
      {"a placed rival far away is skipped", {0, 12, 12, 12, 12, 40}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResultsFixture f; // one fixture at a time: the registrations are per class
    for (int r : {1, 3, 4, 5})
      f.cross({r});
    for (int r = 1; r <= 5; ++r)
      f.rivals[static_cast<size_t>(r)]->Distance = c.distance[static_cast<size_t>(r)];
    f.cross({0});
    EXPECT_EQ(f.stats->placeName(6), c.sixth);
  }
}

// Every finishing place of the player, with the rivals crossing in the expected order, against
// it and shuffled: from the player's crossing on, every frame shows each horse on one row at
// most, and once all have crossed the rows are the real finishing order.
TEST(Results, EachHorseOnOneRowAtMostWhateverTheFinishingOrder) {
  const std::vector<std::vector<int>> rivalOrders = {
      {5, 1, 4, 3, 2}, // the placement order itself
      {2, 3, 4, 1, 5}, // against it
      {1, 2, 3, 4, 5}, // shuffled
      {4, 5, 2, 1, 3}, // shuffled
  };
  for (int playerPlace = 1; playerPlace <= 6; ++playerPlace) {
    for (const std::vector<int>& order : rivalOrders) {
      std::string trace = "player " + std::to_string(playerPlace) + ", rivals";
      for (int r : order)
        trace += " " + std::to_string(r);
      SCOPED_TRACE(trace);
      ResultsFixture f;
      // Far from their targets, as rivals are while their finish flag is first seen; the
      // fifth-place rule must still skip the rivals already placed.
      for (int r = 1; r <= 5; ++r)
        f.rivals[static_cast<size_t>(r)]->Distance = 40.0f;
      std::vector<int> crossing(order.begin(), order.end());
      crossing.insert(crossing.begin() + (playerPlace - 1), 0);
      bool playerIn = false;
      for (int h : crossing) {
        f.cross({h});
        playerIn = playerIn || h == 0;
        if (!playerIn) continue;
        for (int k = 1; k <= 6; ++k) {
          const std::string_view id = f.stats->rowHorse(k);
          for (int j = k + 1; j <= 6 && !id.empty(); ++j)
            EXPECT_NE(f.stats->rowHorse(j), id) << "rows " << k << " and " << j;
          for (int j = k + 1; j <= 6 && !f.stats->placeName(k).empty(); ++j)
            EXPECT_NE(f.stats->placeName(j), f.stats->placeName(k)) << "names " << k << ", " << j;
        }
      }
      for (int k = 1; k <= 6; ++k) {
        const int h = crossing[static_cast<size_t>(k - 1)];
        EXPECT_EQ(f.stats->identity(k), h == 0 ? "HORSE" : "HORSE" + std::to_string(h));
        EXPECT_EQ(f.stats->placeName(k), h == 0 ? "Me" : "R" + std::to_string(h));
      }
    }
  }
}

TEST(Results, SameFrameOrderDoubleEntriesAndBestPosition) {
  {
    ResultsFixture f(2, 5);
    f.cross({3, 0, 1}); // same frame: the player first, then rivals in number order
    EXPECT_EQ(f.stats->identity(1), "HORSE");
    EXPECT_EQ(f.stats->identity(2), "HORSE1");
    EXPECT_EQ(f.stats->identity(3), "HORSE3");
    EXPECT_EQ(f.e.prefs().getInt("sand"), 1);
    f.cross({3});
    EXPECT_EQ(f.stats->identity(4), "NULL") << "a second flag changes nothing";
    EXPECT_FALSE(f.rivals[3]->Onreach) << "but is cleared";
  }

  struct Best {
    int stored, place, after;
  } table[] = {{0, 4, 4}, {5, 4, 4}, {6, 4, 4}, {3, 4, 3}, {4, 4, 4}, {1, 2, 1}};
  for (const Best& b : table) {
    ResultsFixture g(2, b.stored);
    for (int r = 1; r < b.place; ++r)
      g.cross({r});
    g.cross({0});
    EXPECT_EQ(g.e.prefs().getInt("sand"), b.after) << b.stored << " then " << b.place;
  }
}

TEST(Results, TextsOncePanelShowsTimesAndTrackLengths) {
  struct Case {
    int buildIndex;
    const char* distance;
    const char* key;
  } cases[] = {{2, "DISTANCE\n530m", "sand"},
               {3, "DISTANCE\n690m", "mountain"},
               {4, "DISTANCE\n855m", "snow"},
               {7, "DISTANCE\n530m", nullptr}};
  for (const Case& c : cases) {
    ResultsFixture f(c.buildIndex);
    f.cross({0});
    EXPECT_EQ(f.distance->text, "") << "nothing is written before the success panel";
    f.horse->OnDisplay = true;
    f.e.step(Dt);
    EXPECT_EQ(f.distance->text, c.distance);
    EXPECT_EQ(f.places[0]->text, "Me");
    if (c.key)
      EXPECT_EQ(f.e.prefs().getInt(c.key), 1);
    else
      EXPECT_TRUE(f.e.prefs().values().count("sand") == 0) << "no best position off the tracks";
  }
  for (auto [quarterSeconds, shown] :
       {std::pair{170, "BEST TIME\n42"}, std::pair{174, "BEST TIME\n44"}}) {
    ResultsFixture f; // its first frame lasts 0 s
    // Quarter seconds are exact in float: the crossing frame's timer is 42.5 (or 43.5) exactly.
    for (int i = 0; i < quarterSeconds - 1; ++i)
      f.e.step(0.25f);
    f.horse->Onreach = true;
    f.e.step(0.25f);
    ASSERT_EQ(f.stats->winningTime(), static_cast<float>(quarterSeconds) / 4.0f);
    f.horse->OnDisplay = true;
    f.e.step(0.0f);
    EXPECT_EQ(f.time->text, shown);
  }
}
