#pragma once
// Font: the UI's typeface through SDL2_ttf, with glyphs rasterised on first use into the
// UI atlas at the exact pixel size asked for. The regular and bold faces of DejaVu Sans
// are found at run time (override path, then $GALLOP_FONT, then fontconfig).
//
// UiAtlas: the layout of the single-channel texture that holds the procedural sprites (a
// fixed band at the top) and the glyphs (packed in shelves below), with the blocks of
// texels still to upload.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace gallop::render {

class UiAtlas {
public:
  static constexpr int Size = 2048;      // width and height in texels
  static constexpr int SpriteCell = 128; // each sprite's square, texels
  static constexpr int SpriteRows = 2;   // sprite band height in cells

  // A block of texels waiting for upload: its place in the image and its bytes in staged().
  struct Patch {
    int x = 0, y = 0, w = 0, h = 0;
    size_t offset = 0;
  };

  // An empty atlas; its glyph rows wait to be cleared on the GPU.
  UiAtlas();
  // Reserves a w × h area in the glyph shelves; false when the atlas is full.
  bool allocate(int w, int h, int& x, int& y);
  // Forgets every glyph area (sprites stay); the glyph rows are cleared at the next upload.
  void clearGlyphs();
  // A zeroed w × h block (row-major) for the caller to fill now, uploaded to (x, y) with
  // the next upload. Valid until the next stage call. The image itself lives only on the
  // GPU: the CPU holds nothing but these blocks until they are uploaded.
  uint8_t* stage(int x, int y, int w, int h);
  // The blocks staged since the last upload, in order.
  const std::vector<Patch>& patches() const { return patches_; }
  // The bytes of a staged block.
  const uint8_t* staged(const Patch& p) const { return staged_.data() + p.offset; }
  // The first row to clear before the blocks go up (rows clearFrom..Size); Size when none.
  int clearFrom() const { return clearFrom_; }
  // Called once the blocks are on the GPU: forgets them (a large buffer, such as the
  // sprite band's, is given back).
  void uploaded();

private:
  std::vector<uint8_t> staged_;
  std::vector<Patch> patches_;
  int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
  int clearFrom_ = Size;
};

class Font {
public:
  // Where a rasterised glyph sits in the atlas and how it stands on the line.
  struct Glyph {
    int x = 0, y = 0, w = 0, h = 0; // atlas texels of the ink (w or h 0: nothing to draw)
    int ox = 0, oy = 0;             // ink offset from the pen (x) and the line top (y), px
    float advance = 0.0f;           // pen advance, px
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

  // The glyph of a code point at a pixel size, rasterised into the atlas on first use;
  // nullptr when it cannot be drawn now (no font, or the atlas is full until the next
  // beginFrame). A code point the font lacks shows as '?'. With `outline` > 0 it is the
  // glyph's outline of that many pixels (drawn under the glyph, same pen position).
  const Glyph* glyph(uint32_t codepoint, int px, bool bold, UiAtlas& atlas, int outline = 0);
  // Line metrics at a pixel size.
  Metrics metrics(int px, bool bold);
  // Call once per frame before drawing: recycles the atlas if it filled up last frame.
  void beginFrame(UiAtlas& atlas);

  // The font files tried before the system font: the settings' override, then $GALLOP_FONT.
  static std::vector<std::string> overrides(const std::string& overridePath);

private:
  TTF_Font* face(bool bold) const { return bold && bold_ ? bold_ : regular_; }
  bool ttfStarted_ = false;
  TTF_Font* regular_ = nullptr;
  TTF_Font* bold_ = nullptr;
  std::string path_;
  std::unordered_map<uint64_t, Glyph> glyphs_;
  Metrics metrics_[2][MaxSize + 1] = {};
  bool atlasFull_ = false;
  bool warnedFull_ = false;
};

// Decodes one UTF-8 code point at text[i], advancing i; malformed bytes read as U+FFFD.
uint32_t decodeUtf8(const std::string& text, size_t& i);

} // namespace gallop::render
