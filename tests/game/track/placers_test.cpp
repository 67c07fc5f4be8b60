// The obstacle placer (Instance) and the booster placer (boost).
//
// Fixture: candidate points "Point<c><r>" at (10 r, 0, -10 c) for columns 1 to 12, the
// nine obstacle templates (named after their field) and a booster template under an
// inactive root, and one object carrying both placers.

#include "engine/core/log.h"
#include "engine/runtime/engine.h"
#include "game/track/boost.h"
#include "game/track/instance.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace gallop::game::track {
namespace {

constexpr float Dt = 1.0f / 60.0f;
// Indexed by column minus one. Columns 10 to 12 repeat the kinds of 7 to 9, so a track with fewer
// columns uses just the front of the list.
const std::array<const char*, 12> ColumnKinds{"tree",   "cart1", "cart2", "borrow", "hay",  "wagon",
                                              "piller", "rock",  "jar",   "piller", "rock", "jar"};

struct PlacerFixture {
  Engine e;
  Instance* obstacles = nullptr;
  boost* boosters = nullptr;

  explicit PlacerFixture(int buildIndex, std::uint64_t seed = 1) {
    // Seeded before the scene becomes active, so the placers' draws all come from the seeded
    // sequence and a failing seed can be replayed.
    e.random.seed(seed);
    auto scene = std::make_unique<Scene>("track", buildIndex);
    // The row is a single digit at the end, so no two names collide: column 11, row 1 is
    // "Point111", and column 12, row 3 is "Point123" at (30, 0, -120).
    for (int c = 1; c <= 12; ++c)
      for (int r = 1; r <= 3; ++r)
        scene->create("Point" + std::to_string(c) + std::to_string(r))
            .setPosition({10.0f * static_cast<float>(r), 0.0f, -10.0f * static_cast<float>(c)});
    SceneObject& templates = scene->create("Templates");
    // The templates carry the same tags as their copies. The inactive root keeps them out of the
    // tag searches, so the counts below cover placed objects alone.
    templates.setActive(false);
    auto templ = [&](const char* name, const char* tag) {
      SceneObject& o = templates.addChild(name);
      o.setTag(tag);
      return &o;
    };
    SceneObject& placers = scene->create("Placers");
    obstacles = &placers.add<Instance>();
    Instance& o = *obstacles;
    const std::pair<Handle<SceneObject>*, const char*> kinds[] = {
        {&o.tree, "tree"},     {&o.cart1, "cart1"}, {&o.cart2, "cart2"},
        {&o.borrow, "borrow"}, {&o.hay, "hay"},     {&o.wagon, "wagon"},
        {&o.piller, "piller"}, {&o.rock, "rock"},   {&o.jar, "jar"}};
    // The fields are filled before the scene is activated, so both placers have their templates by
    // the first frame.
    for (auto [field, name] : kinds)
      field->reset(templ(name, "Enemy"));
    boosters = &placers.add<boost>();
    boosters->boost1.reset(templ("Booster", "Boost"));
    e.scenes.setActive(std::move(scene));
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i)
      e.step(Dt);
  }
  std::vector<SceneObject*> tagged(const char* tag) {
    std::vector<SceneObject*> out;
    e.findAllWithTag(tag, out);
    return out;
  }
};

TEST(Placers, EachTrackGetsItsObstaclesOnePerColumnAndItsBoosters) {
  struct Case {
    int buildIndex;
    int obstacles;
    int boosters;
    int xMin, xMax, zMin, zMax;
  };
  // The x and z bounds are inclusive and apply to the boosters; obstacles are checked against the
  // candidate points instead.
  const Case cases[] = {{2, 6, 7, 250, 306, 350, 699},
                        {3, 9, 10, 760, 806, 250, 699},
                        {4, 12, 13, 200, 254, 100, 799}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.buildIndex);
    PlacerFixture f(c.buildIndex);
    // One of each per frame: after the last one, the counts hold.
    f.frames(c.obstacles - 1);
    EXPECT_EQ(static_cast<int>(f.tagged("Enemy").size()), c.obstacles - 1);
    f.frames(1);
    EXPECT_EQ(static_cast<int>(f.tagged("Enemy").size()), c.obstacles);
    // Extra frames must add nothing, although the column counter keeps running: on the first track
    // 6 + 30 frames take it from 1 to 37, which is 6 + 31.
    f.frames(30);
    auto placed = f.tagged("Enemy");
    ASSERT_EQ(static_cast<int>(placed.size()), c.obstacles);
    EXPECT_EQ(f.obstacles->placed, c.obstacles);
    EXPECT_EQ(f.obstacles->level, c.buildIndex);
    EXPECT_EQ(f.obstacles->column, c.obstacles + 31); // 1 at start, +1 every frame

    std::map<int, int> perColumn;
    for (SceneObject* o : placed) {
      const Vec3 p = o->position();
      // Inverts the fixture's layout: a position of (20, 0, -70) gives column 7, row 2. Rounding
      // rather than truncating keeps a tiny float error from shifting the result by one.
      const int column = static_cast<int>(std::lround(-p.z / 10.0f));
      const int row = static_cast<int>(std::lround(p.x / 10.0f));
      // Fatal checks, because the column indexes ColumnKinds below.
      ASSERT_GE(column, 1);
      ASSERT_LE(column, c.obstacles);
      EXPECT_TRUE(row >= 1 && row <= 3) << o->name();
      EXPECT_EQ(p, f.e.find("Point" + std::to_string(column) + std::to_string(row))->position());
      EXPECT_EQ(o->name(), std::string(ColumnKinds[static_cast<size_t>(column - 1)]) + "(Clone)");
      EXPECT_EQ(o->rotation(), Quat(1.0f, 0.0f, 0.0f, 0.0f));
      ++perColumn[column];
    }
    // As many distinct columns as obstacles means that no column was used twice and none was left
    // empty.
    EXPECT_EQ(static_cast<int>(perColumn.size()), c.obstacles);

    auto boosters = f.tagged("Boost");
    ASSERT_EQ(static_cast<int>(boosters.size()), c.boosters);
    EXPECT_EQ(f.boosters->placed, c.boosters);
    // The limit is the index of the last booster, one below the count.
    EXPECT_EQ(f.boosters->limit, c.boosters - 1);
    for (SceneObject* b : boosters) {
      const Vec3 p = b->position();
      EXPECT_EQ(p.y, 3.0f);
      EXPECT_EQ(p.x, std::round(p.x));
      EXPECT_EQ(p.z, std::round(p.z));
      EXPECT_TRUE(p.x >= static_cast<float>(c.xMin) && p.x <= static_cast<float>(c.xMax)) << p.x;
      EXPECT_TRUE(p.z >= static_cast<float>(c.zMin) && p.z <= static_cast<float>(c.zMax)) << p.z;
    }
  }
}

TEST(Placers, RowsComeUpAboutEquallyOften) {
  // 200 snow races, 12 columns each: 2400 draws, 800 expected per row. A chi-square above
  // 13.8 (two degrees of freedom) would happen by chance once in a thousand seeds.
  std::array<int, 3> counts{};
  for (std::uint64_t seed = 1; seed <= 200; ++seed) {
    PlacerFixture f(4, seed);
    // One obstacle appears per frame, so twelve frames fill every snow column.
    f.frames(12);
    for (SceneObject* o : f.tagged("Enemy"))
      ++counts[static_cast<size_t>(std::lround(o->position().x / 10.0f) - 1)];
  }
  // Sums the squared deviations over the expected count. Counts of 880, 760 and 760 give 9600 /
  // 800 = 12 and pass; 900, 750 and 750 give 18.75 and fail. The seeds are fixed, so the outcome
  // does not vary between runs.
  double chi2 = 0.0;
  for (int n : counts)
    chi2 += (n - 800.0) * (n - 800.0) / 800.0;
  EXPECT_LT(chi2, 13.8) << counts[0] << " " << counts[1] << " " << counts[2];
}

TEST(Placers, ASceneThatIsNoTrackGetsOneBoosterAtTheOriginAndNoObstacle) {
  PlacerFixture f(7);
  f.frames(20);
  EXPECT_TRUE(f.tagged("Enemy").empty());
  EXPECT_EQ(f.obstacles->level, 0);
  auto boosters = f.tagged("Boost");
  ASSERT_EQ(boosters.size(), 1u);
  EXPECT_EQ(boosters[0]->position(), Vec3(0.0f));
  EXPECT_EQ(f.boosters->limit, 0);
  // Counts the frames stepped, not the boosters placed.
  EXPECT_EQ(f.boosters->start, 20);
}

TEST(Placers, AMissingPointOrTemplateIsReportedAndTheOtherColumnsAreFilled) {
  // Created before the fixture, so messages logged during setup are captured too.
  LogCapture log;
  PlacerFixture f(2);
  // All three rows are renamed because the row is drawn at random; whichever one comes up for
  // column 2 has to be missing.
  for (int r = 1; r <= 3; ++r)
    f.e.find("Point2" + std::to_string(r))->setName("gone");
  // Column 3 takes its obstacle from this field.
  f.obstacles->cart2.reset();
  f.boosters->boost1.reset();
  f.frames(10);
  // Six columns less the two broken ones. A failed column is passed over, not retried, otherwise
  // the later ones would stay empty.
  EXPECT_EQ(f.tagged("Enemy").size(), 4u);
  // The text stops before the row digit, which depends on the draw.
  EXPECT_TRUE(log.contains("candidate point \"Point2"));
  EXPECT_TRUE(log.contains("column 3"));
  EXPECT_TRUE(f.tagged("Boost").empty());
  // Ten frames ran without a booster template, yet the problem may be logged just once, not on
  // every frame.
  int boosterMessages = 0;
  for (const std::string& m : log.messages())
    if (m.find("booster placer") != std::string::npos) ++boosterMessages;
  EXPECT_EQ(boosterMessages, 1);
}

} // namespace
} // namespace gallop::game::track
