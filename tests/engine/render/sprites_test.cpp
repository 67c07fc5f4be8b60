// UI sprites fit their atlas cells and point their way.

#include "engine/render/sprites.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace gallop::render {
namespace {

TEST(Sprites, EveryIconFillsItsCellAndLeavesTheEdgesClear) {
  constexpr int Size = 64;
  std::vector<uint8_t> cell(Size * Size);
  for (size_t i = 0; i < spriteNames().size(); ++i) {
    const std::string_view name = spriteNames()[i];
    EXPECT_EQ(spriteIndex(name), static_cast<int>(i));
    rasteriseSprite(static_cast<int>(i), Size, 4.0f, cell.data(), Size);
    int inside = 0, edge = 0;
    for (int y = 0; y < Size; ++y)
      for (int x = 0; x < Size; ++x) {
        const uint8_t v = cell[static_cast<size_t>(y * Size + x)];
        inside += v > 128;
        if (x == 0 || y == 0 || x == Size - 1 || y == Size - 1) edge += v > 64;
      }
    EXPECT_GT(inside, Size * Size / 12) << name;
    EXPECT_EQ(edge, 0) << name << " touches its cell's edge, so it would bleed into a neighbour";
  }
  EXPECT_EQ(spriteIndex("no-such-icon"), -1);
  EXPECT_GT(spriteDistance(-1, 0, 0), 0.0f);
  EXPECT_GT(spriteDistance(999, 0, 0), 0.0f);
}

TEST(Sprites, ArrowsPointTheirWay) {
  const int left = spriteIndex("arrow_left"), right = spriteIndex("arrow_right"),
            up = spriteIndex("arrow_up");
  // The tip is inside, the opposite end's corner outside.
  EXPECT_LT(spriteDistance(left, -0.75f, 0.0f), 0.0f);
  EXPECT_GT(spriteDistance(left, 0.75f, 0.6f), 0.0f);
  EXPECT_LT(spriteDistance(right, 0.75f, 0.0f), 0.0f);
  EXPECT_LT(spriteDistance(up, 0.0f, 0.75f), 0.0f);
  EXPECT_GT(spriteDistance(up, 0.6f, -0.75f), 0.0f);
}

} // namespace
} // namespace gallop::render
