// UI sprites fit their atlas cells and point their way.

#include "engine/render/sprites.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The rasteriser fills the blocks far from an edge without measuring them; every texel must
// still be what measuring it gives, at the game's cell size and spread.
TEST(Sprites, SkippedBlocksMatchTheMeasuredField) {
  constexpr int Size = 128;
  constexpr float Spread = 10.0f;
  std::vector<uint8_t> cell(Size * Size);
  for (size_t i = 0; i < spriteNames().size(); ++i) {
    const int index = static_cast<int>(i);
    rasteriseSprite(index, Size, Spread, cell.data(), Size);
    int wrong = 0;
    for (int row = 0; row < Size; ++row)
      for (int col = 0; col < Size; ++col) {
        const float unit = 2.0f / Size;
        const float d = spriteDistance(index, -1.0f + (static_cast<float>(col) + 0.5f) * unit,
                                       1.0f - (static_cast<float>(row) + 0.5f) * unit) /
                        unit;
        const float v = std::clamp(0.5f - d / (2.0f * Spread), 0.0f, 1.0f);
        wrong +=
            cell[static_cast<size_t>(row * Size + col)] != static_cast<uint8_t>(v * 255.0f + 0.5f);
      }
    EXPECT_EQ(wrong, 0) << spriteNames()[i];
  }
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
