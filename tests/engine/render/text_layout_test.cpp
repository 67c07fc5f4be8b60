// UI text: UTF-8 decoding that never reads past the text, and line breaking.

#include "engine/render/font.h"
#include "engine/render/ui_renderer.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace gallop::render {
namespace {

TEST(Utf8, DecodesValidTextAndSurvivesBrokenBytes) {
  struct Case {
    std::string text;
    std::vector<uint32_t> codepoints;
  };
  const Case cases[] = {
      {"Az", {'A', 'z'}},
      {"\xC3\xA9", {0xE9}},                 // é
      {"\xE2\x9C\x93", {0x2713}},           // ✓
      {"\xF0\x9F\x90\x8E", {0x1F40E}},      // a horse
      {"\x80x", {0xFFFD, 'x'}},             // stray continuation byte
      {"a\xE2\x9C", {'a', 0xFFFD, 0xFFFD}}, // cut short at the end
      {"\xC3(", {0xFFFD, '('}},             // a lead byte without its follower
      {"\xFF", {0xFFFD}},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> got;
    for (size_t i = 0; i < c.text.size();) {
      const size_t before = i;
      got.push_back(decodeUtf8(c.text, i));
      ASSERT_GT(i, before);
      ASSERT_LE(i, c.text.size());
    }
    EXPECT_EQ(got, c.codepoints) << c.text;
  }
}

class TextLayout : public ::testing::Test {
protected:
  void SetUp() override {
    std::string message;
    if (!font.open("", message)) GTEST_SKIP() << message;
  }
  std::vector<std::string> lines(const std::string& text, float width, bool wrap = true) {
    std::vector<TextLine> out;
    layoutText(font, text, 20, false, width, wrap, out);
    std::vector<std::string> s;
    for (const TextLine& l : out)
      s.push_back(text.substr(l.begin, l.end - l.begin));
    return s;
  }
  Font font;
};

TEST_F(TextLayout, BreaksAtNewlinesAndBetweenWords) {
  using V = std::vector<std::string>;
  EXPECT_EQ(lines("DISTANCE\n530m", 1000), (V{"DISTANCE", "530m"}));
  EXPECT_EQ(lines("one two three", 1000), (V{"one two three"}));
  const float width = 0.0f + 70.0f; // room for about one short word at 20 px
  EXPECT_EQ(lines("one two three", width), (V{"one", "two", "three"}));
  EXPECT_EQ(lines("one two three", width, false), (V{"one two three"}));
  // A word wider than the box breaks between letters and loses nothing.
  const V broken = lines("abcdefghijklmnopqrstuvwxyz", width);
  EXPECT_GT(broken.size(), 1u);
  std::string joined;
  for (const std::string& l : broken)
    joined += l;
  EXPECT_EQ(joined, "abcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(lines("", 100), (V{""}));
  EXPECT_EQ(lines("a\n", 100), (V{"a", ""}));
}

// A glyph keeps its ink on the CPU, cropped: every row and column of its bitmap has ink at
// its edges, and its outline is larger on every side by the outline's width.
TEST_F(TextLayout, GlyphsKeepTheirInkCropped) {
  const Font::Glyph* g = font.glyph('A', 40, false);
  ASSERT_TRUE(g);
  ASSERT_GT(g->w, 0);
  const uint8_t* ink = font.coverage(*g);
  int top = 0, left = 0;
  for (int x = 0; x < g->w; ++x)
    top += ink[x] > 0;
  for (int y = 0; y < g->h; ++y)
    left += ink[y * g->w] > 0;
  EXPECT_GT(top, 0);
  EXPECT_GT(left, 0);
  const Font::Glyph* o = font.glyph('A', 40, false, 3);
  ASSERT_TRUE(o);
  EXPECT_NEAR(o->w, g->w + 6, 2);
  EXPECT_NEAR(o->ox, g->ox - 3, 1);
  EXPECT_EQ(font.glyph(' ', 40, false)->w, 0) << "a space has no ink";
}

// Labels pack as near the top as they fit, so short and tall ones share the image without
// wasting its rows; a full atlas says so, and starts afresh, doubling in height when asked,
// up to its largest size, or going back to its first height when reset.
TEST(LabelAtlasTest, PacksTightlyFillsAndGrows) {
  LabelAtlas atlas;
  int x = 0, y = 0;
  const int half = LabelAtlas::Width / 2 - 20;
  ASSERT_TRUE(atlas.allocate(half, 60, x, y));
  EXPECT_EQ(std::vector<int>({x, y}), std::vector<int>({0, 0}));
  ASSERT_TRUE(atlas.allocate(half, 20, x, y));
  EXPECT_EQ(std::vector<int>({x, y}), std::vector<int>({half + 1, 0})) << "beside, with a pad";
  ASSERT_TRUE(atlas.allocate(half, 20, x, y));
  EXPECT_EQ(std::vector<int>({x, y}), std::vector<int>({half + 1, 21}))
      << "under the short one, beside the tall one";
  ASSERT_TRUE(atlas.allocate(100, 30, x, y));
  EXPECT_EQ(std::vector<int>({x, y}), std::vector<int>({half + 1, 42}));
  ASSERT_TRUE(atlas.allocate(100, 30, x, y));
  EXPECT_EQ(std::vector<int>({x, y}), std::vector<int>({half + 102, 42}))
      << "where it sits highest";
  ASSERT_TRUE(atlas.allocate(400, 30, x, y));
  EXPECT_EQ(std::vector<int>({x, y}), std::vector<int>({0, 61})) << "under the tall one";
  const int room = LabelAtlas::FirstHeight - 92;
  EXPECT_FALSE(atlas.allocate(LabelAtlas::Width - 1, room, x, y))
      << "taller than the room left below";
  ASSERT_TRUE(atlas.allocate(LabelAtlas::Width - 1, room - 1, x, y)) << "just fits";
  EXPECT_EQ(y, 92);
  EXPECT_FALSE(atlas.allocate(10, 10, x, y)) << "full";
  EXPECT_FALSE(atlas.allocate(LabelAtlas::Width, 10, x, y)) << "wider than the atlas";

  uint8_t* block = atlas.stage(0, 0, 2, 3);
  block[2 * 3 * 4 - 1] = 7;
  ASSERT_EQ(atlas.patches().size(), 1u);
  EXPECT_EQ(atlas.staged(atlas.patches()[0])[23], 7) << "four bytes a texel";

  ASSERT_TRUE(atlas.clear(false));
  EXPECT_TRUE(atlas.patches().empty());
  EXPECT_EQ(atlas.height(), LabelAtlas::FirstHeight);
  ASSERT_TRUE(atlas.allocate(100, 60, x, y));
  EXPECT_EQ(y, 0);
  int grown = 0;
  while (atlas.clear(true))
    ++grown;
  EXPECT_EQ(atlas.height(), LabelAtlas::MaxHeight);
  EXPECT_EQ(LabelAtlas::FirstHeight << grown, LabelAtlas::MaxHeight);
  EXPECT_TRUE(atlas.allocate(500, LabelAtlas::MaxHeight - 1, x, y));
  atlas.reset();
  EXPECT_EQ(atlas.height(), LabelAtlas::FirstHeight);
  ASSERT_TRUE(atlas.allocate(100, 60, x, y));
  EXPECT_EQ(std::vector<int>({x, y}), std::vector<int>({0, 0}));
}

} // namespace
} // namespace gallop::render
