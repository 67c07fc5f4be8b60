#include "game/state/keys.h"

#include <gtest/gtest.h>

using namespace gallop::game;

TEST(Keys, UnlockRules) {
  struct Case {
    int best;
    bool mountain; // opened by this "sand" value
    bool snow;     // opened by this "mountain" value
  };
  const Case cases[] = {
      {0, false, false}, // never finished
      {1, true, true},   {2, true, true},    {3, true, false},  {4, false, false},
      {6, false, false}, {-1, false, false}, {7, false, false}, // values the game never writes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.best);
    EXPECT_EQ(keys::mountainOpen(c.best), c.mountain);
    EXPECT_EQ(keys::snowOpen(c.best), c.snow);
  }
}

TEST(Keys, BestPositionOnlyImproves) {
  struct Case {
    int stored, place, expected;
  };
  const Case cases[] = {
      {0, 4, 4}, // first finish is stored
      {4, 2, 2}, // better replaces
      {2, 5, 2}, // worse keeps
      {2, 2, 2}, {0, 1, 1}, {3, 1, 1},  {0, 6, 6},
      {3, 0, 3}, {3, 7, 3}, {0, -1, 0}, // no place at all must not wipe or corrupt the best
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stored << " then " << c.place);
    EXPECT_EQ(keys::improvedBest(c.stored, c.place), c.expected);
  }

  // The desert track: 4th, then 2nd opens the mountain, then 5th keeps it open.
  int sand = keys::BestDefault;
  sand = keys::improvedBest(sand, 4);
  EXPECT_FALSE(keys::mountainOpen(sand));
  sand = keys::improvedBest(sand, 2);
  EXPECT_TRUE(keys::mountainOpen(sand));
  sand = keys::improvedBest(sand, 5);
  EXPECT_EQ(sand, 2);
}

TEST(Keys, BestPositionKeyByBuildIndex) {
  EXPECT_EQ(keys::bestPositionKey(2), "sand");
  EXPECT_EQ(keys::bestPositionKey(3), "mountain");
  EXPECT_EQ(keys::bestPositionKey(4), "snow");
  for (int outside : {-1, 0, 1, 5})
    EXPECT_TRUE(keys::bestPositionKey(outside).empty()) << outside;
}

TEST(Keys, NameKeysFollowOnePattern) {
  for (int slot = 0; slot <= 5; ++slot) {
    std::string n = std::to_string(slot);
    EXPECT_EQ(keys::playerName(slot), "player" + n + "name");
    EXPECT_EQ(keys::playerNameDefault(slot), "player " + n);
    // Built from a label's or a tracker's name, the key is the same.
    EXPECT_EQ(keys::playerName(std::string_view(n)), keys::playerName(slot));
    EXPECT_EQ(keys::playerNameDefault(std::string_view(n)), keys::playerNameDefault(slot));
  }
}
