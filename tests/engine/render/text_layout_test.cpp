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
    layoutText(font, atlas, text, 20, false, width, wrap, out);
    std::vector<std::string> s;
    for (const TextLine& l : out)
      s.push_back(text.substr(l.begin, l.end - l.begin));
    return s;
  }
  Font font;
  UiAtlas atlas;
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

// The atlas image lives only on the GPU: a new glyph is staged as one block (its ink and a
// zeroed pad), and a recycle drops the glyph blocks still waiting but keeps the sprite band.
TEST_F(TextLayout, AtlasStagesGlyphBlocksUntilUploaded) {
  const int band = UiAtlas::SpriteCell * UiAtlas::SpriteRows;
  EXPECT_EQ(atlas.clearFrom(), band);
  atlas.stage(0, 0, UiAtlas::Size, band);
  const Font::Glyph* g = font.glyph('A', 40, false, atlas);
  ASSERT_TRUE(g);
  ASSERT_EQ(atlas.patches().size(), 2u);
  const UiAtlas::Patch& p = atlas.patches()[1];
  EXPECT_EQ(std::vector<int>({p.x, p.y, p.w, p.h}),
            std::vector<int>({g->x, g->y, g->w + 1, g->h + 1}));
  const uint8_t* texels = atlas.staged(p);
  int ink = 0, pad = 0;
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x)
      (x == g->w || y == g->h ? pad : ink) += texels[y * p.w + x] > 0;
  EXPECT_GT(ink, 0);
  EXPECT_EQ(pad, 0);

  atlas.clearGlyphs();
  ASSERT_EQ(atlas.patches().size(), 1u);
  EXPECT_EQ(atlas.patches()[0].y, 0);
  atlas.uploaded();
  EXPECT_TRUE(atlas.patches().empty());
  EXPECT_EQ(atlas.clearFrom(), UiAtlas::Size);
}

} // namespace
} // namespace gallop::render
