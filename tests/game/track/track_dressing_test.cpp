// Whole races of the five rivals on each dressed track (no player's horse): a bare scene
// with dressTrack and a finish trigger, run at 60 frames a second.

#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/runtime/engine.h"
#include "game/rivals/rival_horses.h"
#include "game/track/boost.h"
#include "game/track/instance.h"
#include "scenes/track_dressing.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace gallop::scenes {
namespace {

constexpr float Dt = 1.0f / 60.0f;

// Watches one rival: obstacle contacts, and whether it ever runs above the ground.
class RivalSpy : public ComponentOf<RivalSpy> {
public:
  game::RivalHorse* rival = nullptr;
  int obstacleContacts = 0;
  bool ranInTheAir = false;

  void onCollisionEnter(SceneObject& hit) override {
    if (hit.tag() == "Enemy") ++obstacleContacts;
  }
  void lateUpdate() override {
    if (rival->state() == game::RivalHorse::Running && object().position().y != 0.0f)
      ranInTheAir = true;
  }
};

struct Track {
  const char* name;
  TrackGeometry g;
  int obstacles;
  int boosters;
};
const Track Tracks[] = {
    {"sand", {2, 250, 307, 730, 200, 180}, 6, 7},
    {"mountain", {3, 760, 807, 730, 40, 20}, 9, 10},
    {"snow", {4, 200, 255, 830, -25, -45}, 12, 13},
};

struct DressedRace {
  Engine e;
  std::vector<game::RivalHorse*> rivals;
  std::vector<RivalSpy*> spies;

  // `adjust` may change the dressed scene before it starts.
  DressedRace(const Track& t, std::uint64_t seed, void (*adjust)(Scene&, const Track&) = nullptr) {
    e.random.seed(seed);
    auto scene = std::make_unique<Scene>(t.name, t.g.buildIndex);
    dressTrack(*scene, t.g);
    if (adjust) adjust(*scene, t);
    SceneObject& finish = scene->create("Finish");
    finish.setTag("Win");
    finish.setPosition({(t.g.laneMinX + t.g.laneMaxX) * 0.5f, 0.0f, t.g.finishZ});
    auto& trigger = finish.add<Collider>();
    trigger.isTrigger = true;
    trigger.center = {0.0f, 4.0f, 0.0f};
    trigger.size = {t.g.laneMaxX - t.g.laneMinX + 10.0f, 8.0f, 1.0f};
    for (std::string_view name : RivalObjectNames) {
      SceneObject* horse = scene->find(name);
      auto& spy = horse->add<RivalSpy>();
      spy.rival = horse->get<game::RivalHorse>();
      rivals.push_back(spy.rival);
      spies.push_back(&spy);
    }
    e.scenes.setActive(std::move(scene));
  }

  bool allFinished() const {
    for (auto* r : rivals)
      if (r->state() != game::RivalHorse::Finished) return false;
    return true;
  }
  // Obstacles whose body spans the rival's line.
  int obstaclesInLine(const game::RivalHorse& r) {
    std::vector<SceneObject*> obstacles;
    e.findAllWithTag("Enemy", obstacles);
    const float x = r.object().position().x;
    int n = 0;
    for (SceneObject* o : obstacles) {
      Vec3 lo, hi;
      o->get<Collider>()->worldBounds(lo, hi);
      if (x > lo.x && x < hi.x) ++n;
    }
    return n;
  }
};

// Runs a race to the end and checks every rival: no obstacle touched, each obstacle in its
// line jumped, on the ground whenever it runs, through the finish and stopped. With
// `onlyItsLine`, it jumps nothing else.
void expectCleanRace(const Track& t, DressedRace& race, const LogCapture& log, bool onlyItsLine) {
  int frame = 0;
  for (; frame < 8000 && !race.allFinished(); ++frame)
    race.e.step(Dt);
  ASSERT_TRUE(race.allFinished()) << "after " << frame << " frames";

  std::vector<SceneObject*> found;
  race.e.findAllWithTag("Enemy", found);
  EXPECT_EQ(static_cast<int>(found.size()), t.obstacles);
  EXPECT_EQ(race.e.find("BoosterPlacer")->get<game::track::boost>()->placed, t.boosters);

  int jumps = 0;
  for (size_t i = 0; i < race.rivals.size(); ++i) {
    const game::RivalHorse& r = *race.rivals[i];
    SCOPED_TRACE(r.object().name());
    EXPECT_EQ(race.spies[i]->obstacleContacts, 0);
    EXPECT_FALSE(race.spies[i]->ranInTheAir);
    if (onlyItsLine)
      EXPECT_EQ(r.jumpCount, race.obstaclesInLine(r));
    else
      EXPECT_GE(r.jumpCount, race.obstaclesInLine(r));
    EXPECT_TRUE(r.Onreach);
    EXPECT_LT(r.Distance, 10.0f);
    EXPECT_EQ(r.object().position().y, 0.0f);
    jumps += r.jumpCount;
  }
  EXPECT_GT(jumps, 0);
  for (const std::string& m : log.messages())
    ADD_FAILURE() << "logged: " << m;
}

TEST(TrackDressing, EveryRivalJumpsTheObstaclesInItsLineAndFinishes) {
  for (const Track& t : Tracks) {
    for (std::uint64_t seed : {1u, 2u, 3u}) {
      SCOPED_TRACE(testing::Message() << t.name << " seed " << seed);
      LogCapture log;
      DressedRace race(t, seed);
      expectCleanRace(t, race, log, true);
    }
  }
}

// Head-on: every obstacle narrowed to 4 m and centred on one rival's line, so that rival
// senses it straight ahead and takes off just inside 10 units of its centre. The rivals on
// the neighbouring lines, under 10 units to the side, sense it too and jump it as well.
TEST(TrackDressing, ATakeOffTenUnitsShortOfAnObstacleClearsIt) {
  auto headOn = [](Scene& scene, const Track& t) {
    // The templates sit under an inactive root, out of reach of find.
    for (auto& root : scene.roots())
      if (root->name() == "Templates")
        for (auto& templ : root->children())
          if (templ->tag() == "Enemy")
            templ->setLocalScale({4.0f / ObstacleModelWidth, 1.0f, 1.0f});
    for (int c = 1; c <= t.obstacles; ++c) {
      const float x = startSlotX(t.g, RivalStartSlots[static_cast<size_t>((c - 1) % 5)]);
      for (int r = 1; r <= 3; ++r) {
        SceneObject* p = scene.find("Point" + std::to_string(c) + std::to_string(r));
        p->setPosition({x, 0.0f, p->position().z});
      }
    }
  };
  for (const Track& t : Tracks) {
    SCOPED_TRACE(t.name);
    LogCapture log;
    DressedRace race(t, 1, headOn);
    expectCleanRace(t, race, log, false);
  }
}

TEST(TrackDressing, LeavesThePlayersStartSlotFreeAndBuildsTheTracksColumns) {
  for (const Track& t : Tracks) {
    SCOPED_TRACE(t.name);
    Engine e;
    Scene scene(t.name, t.g.buildIndex);
    dressTrack(scene, t.g);
    const float playerX = startSlotX(t.g, PlayerStartSlot);
    for (std::string_view name : RivalObjectNames) {
      SceneObject* horse = scene.find(name);
      ASSERT_NE(horse, nullptr);
      EXPECT_NE(horse->position().x, playerX);
      EXPECT_EQ(horse->position().z, t.g.startZ);
    }
    const std::string last = "Point" + std::to_string(t.obstacles) + "3";
    ASSERT_NE(scene.find(last), nullptr);
    EXPECT_EQ(scene.find("Point" + std::to_string(t.obstacles + 1) + "1"), nullptr);
    EXPECT_LE(scene.find("Point11")->position().z, t.g.startZ - ObstacleRunUp);
    EXPECT_GE(scene.find(last)->position().z, t.g.finishZ + ObstacleFinishRoom);
    EXPECT_NE(scene.find("Point2up "), nullptr);
    EXPECT_EQ(scene.findWithTag("Enemy"), nullptr); // templates stay out of lookups
  }
}

} // namespace
} // namespace gallop::scenes
