#pragma once
// Font: the UI's typeface through SDL2_ttf, with glyphs rasterised on first use at the
// exact pixel size asked for and kept on the CPU as coverage bitmaps. The regular and bold
// faces of DejaVu Sans are found at run time (override path, then $GALLOP_FONT, then
// fontconfig).
//
// UiAtlas: the single-channel texture of the procedural sprites, with the blocks of texels
// still to upload.
//
// LabelAtlas: the colour texture that holds whole text labels, each composed once on the
// CPU from its glyphs and outlines and then drawn as one quad, packed along a skyline (each
// area as near the top as it fits); it grows when a screen's labels do not fit.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace gallop::render {

// A block of texels waiting for upload: its place in the image and its bytes in the stage.
struct AtlasPatch {
  int x = 0, y = 0, w = 0, h = 0;
  size_t offset = 0;
};

class UiAtlas {
public:
  static constexpr int SpriteCell = 128;                 // each sprite's square, texels
  static constexpr int SpriteRows = 2;                   // rows of sprite cells
  static constexpr int Width = 2048;                     // texels across
  static constexpr int Height = SpriteCell * SpriteRows; // texels down
  using Patch = AtlasPatch;

  // A zeroed w × h block (row-major) for the caller to fill now, uploaded to (x, y) with
  // the next upload. Valid until the next stage call. The image itself lives only on the
  // GPU: the CPU holds nothing but these blocks until they are uploaded.
  uint8_t* stage(int x, int y, int w, int h);
  // The blocks staged since the last upload, in order.
  const std::vector<Patch>& patches() const { return patches_; }
  // The bytes of a staged block.
  const uint8_t* staged(const Patch& p) const { return staged_.data() + p.offset; }
  // Called once the blocks are on the GPU: forgets them and gives their memory back.
  void uploaded();

private:
  std::vector<uint8_t> staged_;
  std::vector<Patch> patches_;
};

class LabelAtlas {
public:
  static constexpr int Width = 1024;      // texels across
  static constexpr int FirstHeight = 256; // texels down at first; doubles as needed
  static constexpr int MaxHeight = 2048;
  using Patch = AtlasPatch;

  // An empty atlas of `firstHeight` texels down.
  explicit LabelAtlas(int firstHeight = FirstHeight)
      : height_(firstHeight), firstHeight_(firstHeight) {}
  // Reserves a w × h area (with a texel of padding right and below) as near the top as it
  // fits on what is already there, so areas of many sizes share the image without wasting
  // its rows; false when full.
  bool allocate(int w, int h, int& x, int& y);
  // Forgets every area; with `grow`, the image doubles in height (up to MaxHeight).
  // Returns false when it had to grow but could not.
  bool clear(bool grow);
  // Forgets every area and goes back to its first height, giving its staging memory back.
  void reset();
  // A w × h block of RGBA texels (premultiplied alpha, row-major), uploaded to (x, y) with
  // the next upload. Valid until the next stage call.
  uint8_t* stage(int x, int y, int w, int h);
  // The blocks staged since the last upload, in order.
  const std::vector<Patch>& patches() const { return patches_; }
  // The bytes of a staged block.
  const uint8_t* staged(const Patch& p) const { return staged_.data() + p.offset; }
  // Called once the blocks are on the GPU: forgets them.
  void uploaded();
  // The image's height in texels now.
  int height() const { return height_; }

private:
  // A step of the skyline: the lowest free row over columns x .. x + w - 1.
  struct Step {
    int x, y, w; // texels
  };
  std::vector<uint8_t> staged_;
  std::vector<Patch> patches_;
  std::vector<Step> skyline_; // left to right, covering the width once in use
  int height_ = FirstHeight;
  int firstHeight_ = FirstHeight;
};

class Font {
public:
  // A rasterised glyph: its coverage bitmap and how it stands on the line.
  struct Glyph {
    int w = 0, h = 0;     // the ink's size, px (0: nothing to draw)
    int ox = 0, oy = 0;   // ink offset from the pen (x) and the line top (y), px
    float advance = 0.0f; // pen advance, px
    size_t offset = 0;    // where its w × h coverage bytes start in coverage()
  };
  // Vertical metrics of one pixel size.
  struct Metrics {
    float ascent = 0.0f;   // baseline below the line top, px
    float lineSkip = 0.0f; // distance between lines, px
  };
  static constexpr int MinSize = 4; // pixel sizes are clamped to MinSize..MaxSize
  static constexpr int MaxSize = 200;

  Font();
  ~Font(); // closes the faces and stops the font library
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Opens the faces: the override when it is a usable font (else one log line says why and
  // the system font serves), then the system font found through fontconfig. Returns false
  // with a one-line message when no font at all can be opened; the UI then draws no text.
  bool open(const std::string& overridePath, std::string& message);
  // True when a face is open (text can be drawn).
  bool ready() const { return regular_ != nullptr; }
  // The path the regular face came from ("" when none).
  const std::string& path() const { return path_; }

  static constexpr int MaxOutline = 7; // outline widths are clamped to 0..MaxOutline px

  // The glyph of a code point at a pixel size, rasterised on first use; nullptr without a
  // font. A code point the font lacks shows as '?'. With `outline` > 0 it is the glyph's
  // outline of that many pixels (drawn under the glyph, same pen position).
  const Glyph* glyph(uint32_t codepoint, int px, bool bold, int outline = 0);
  // The coverage bytes (0..255) of a glyph, w × h, row-major.
  const uint8_t* coverage(const Glyph& g) const { return bitmaps_.data() + g.offset; }
  // Line metrics at a pixel size.
  Metrics metrics(int px, bool bold);
  // Call once per frame before laying out text: forgets the glyphs once their bitmaps have
  // grown past MaxBitmapBytes (they are rasterised again as they are needed).
  void beginFrame();
  static constexpr size_t MaxBitmapBytes = 8u << 20;

  // The font files tried before the system font: the settings' override, then $GALLOP_FONT.
  static std::vector<std::string> overrides(const std::string& overridePath);

private:
  TTF_Font* face(bool bold) const { return bold && bold_ ? bold_ : regular_; }
  bool ttfStarted_ = false;
  TTF_Font* regular_ = nullptr;
  TTF_Font* bold_ = nullptr;
  std::string path_;
  std::unordered_map<uint64_t, Glyph> glyphs_;
  std::vector<uint8_t> bitmaps_; // every glyph's coverage, one after another
  Metrics metrics_[2][MaxSize + 1] = {};
};

// Decodes one UTF-8 code point at text[i], advancing i; malformed bytes read as U+FFFD.
uint32_t decodeUtf8(const std::string& text, size_t& i);

} // namespace gallop::render
