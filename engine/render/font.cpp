/*
 * Rasterises glyphs into cached coverage bitmaps, and keeps the CPU side of two texture atlases:
 * which areas are taken and which texels wait for upload. Font::open() must succeed before glyph()
 * returns anything; after that each distinct glyph is rendered once and found by a packed key
 * until beginFrame() drops the cache. Both atlases collect blocks through stage() and forget them
 * in uploaded(), and LabelAtlas also finds room for each label with allocate(). SDL_ttf keeps size
 * and outline as settings of a face, so the methods here set what they need before each use.
 */
#include "engine/render/font.h"

#include "engine/core/log.h"
#include "engine/render/font_finder.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

namespace gallop::render {

// --- atlases --------------------------------------------------------------------------

uint8_t* UiAtlas::stage(int x, int y, int w, int h) {
  // Patches hold offsets rather than pointers because this resize may move the bytes of earlier
  // blocks.
  const size_t offset = staged_.size();
  staged_.resize(offset + static_cast<size_t>(w) * static_cast<size_t>(h), uint8_t{0});
  patches_.push_back({x, y, w, h, offset});
  return staged_.data() + offset;
}

// The swap with an empty vector releases the memory; clear() alone would keep the capacity.
void UiAtlas::uploaded() {
  patches_.clear();
  std::vector<uint8_t>().swap(staged_);
}

// On failure x and y are left untouched. Example at width 1024: a 100 x 20 label takes 101 x 21
// with padding and lands at (0, 0), leaving steps {0, 21, 101} and {101, 0, 923}. A 50 x 10 label
// could then rest at row 21 on the first step or row 0 on the second, so it goes to (101, 0).
bool LabelAtlas::allocate(int w, int h, int& x, int& y) {
  constexpr int Pad = 1;
  const int needW = w + Pad, needH = h + Pad;
  if (needW > Width || needH > height_) return false;
  if (skyline_.empty()) skyline_.push_back({0, 0, Width});
  // Of the places where the area's left edge meets a step of the skyline, the one where it
  // rests nearest the top (then the leftmost): the image fills from the top down.
  size_t best = SIZE_MAX;
  int bestY = 0;
  for (size_t i = 0; i < skyline_.size(); ++i) {
    const int left = skyline_[i].x;
    // Steps run left to right, so once one is too near the right edge the later ones are too.
    if (left + needW > Width) break;
    int top = 0;
    // The area rests on the lowest-reaching step beneath it, so the largest y under its width is
    // its top row.
    for (size_t k = i; k < skyline_.size() && skyline_[k].x < left + needW; ++k)
      top = std::max(top, skyline_[k].y);
    if (top + needH > height_) continue;
    // The strict comparison keeps the leftmost of equally high places.
    if (best == SIZE_MAX || top < bestY) {
      best = i;
      bestY = top;
    }
  }
  if (best == SIZE_MAX) return false;
  x = skyline_[best].x;
  y = bestY;
  // The area becomes a step of its own; the steps it covers shrink or go.
  const int right = x + needW;
  size_t k = best;
  // Steps from best up to k lie wholly under the area and are erased; step k, if the area covers
  // only part of it, loses its left part. This keeps the skyline free of gaps and overlaps.
  while (k < skyline_.size() && skyline_[k].x + skyline_[k].w <= right)
    ++k;
  if (k < skyline_.size() && skyline_[k].x < right) {
    skyline_[k].w -= right - skyline_[k].x;
    skyline_[k].x = right;
  }
  skyline_.erase(skyline_.begin() + static_cast<long>(best),
                 skyline_.begin() + static_cast<long>(k));
  skyline_.insert(skyline_.begin() + static_cast<long>(best), {x, y + needH, needW});
  // Neighbours at one height are one step.
  for (size_t i = 0; i + 1 < skyline_.size();) {
    if (skyline_[i].y == skyline_[i + 1].y) {
      skyline_[i].w += skyline_[i + 1].w;
      skyline_.erase(skyline_.begin() + static_cast<long>(i) + 1);
    } else {
      ++i;
    }
  }
  return true;
}

// Blocks staged but not yet uploaded are dropped too, so the caller must place and stage its
// labels again. The areas are forgotten even when this returns false at MaxHeight. The skyline is
// laid afresh by the next allocate().
bool LabelAtlas::clear(bool grow) {
  patches_.clear();
  staged_.clear();
  skyline_.clear();
  if (!grow) return true;
  if (height_ >= MaxHeight) return false;
  height_ *= 2;
  return true;
}

void LabelAtlas::reset() {
  clear(false);
  std::vector<uint8_t>().swap(staged_);
  height_ = firstHeight_;
}

uint8_t* LabelAtlas::stage(int x, int y, int w, int h) {
  const size_t offset = staged_.size();
  // Four bytes a texel, zeroed to fully transparent: a 10 x 5 block takes 200 bytes.
  staged_.resize(offset + static_cast<size_t>(w) * static_cast<size_t>(h) * 4, uint8_t{0});
  patches_.push_back({x, y, w, h, offset});
  return staged_.data() + offset;
}

void LabelAtlas::uploaded() {
  patches_.clear();
  constexpr size_t KeptBytes = 256 * 1024; // enough for a frame of new labels
  if (staged_.capacity() > KeptBytes)
    std::vector<uint8_t>().swap(staged_);
  else
    staged_.clear();
}

// --- font -----------------------------------------------------------------------------

uint32_t decodeUtf8(const std::string& s, size_t& i) {
  // The caller must keep i below s.size(), as the first byte is read unchecked. Each call advances
  // i by at least one, so a loop over the text ends.
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  const uint8_t c = byte(i);
  if (c < 0x80) {
    ++i;
    return c;
  }
  const int extra = (c >= 0xF0 && c < 0xF8)   ? 3
                    : (c >= 0xE0 && c < 0xF0) ? 2
                    : (c >= 0xC0 && c < 0xE0) ? 1
                                              : -1;
  if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) {
    ++i; // a stray continuation byte, or a sequence cut short by the end of the text
    return 0xFFFD;
  }
  // The mask keeps the payload bits of the lead byte. For C3 A9, extra is 1, the mask is 1F and cp
  // starts at 3; the next byte adds 29, giving E9.
  uint32_t cp = c & (0x3Fu >> extra);
  for (int k = 1; k <= extra; ++k) {
    const uint8_t b = byte(i + static_cast<size_t>(k));
    if ((b & 0xC0) != 0x80) {
      // Stops at the byte that broke the sequence, so that it is decoded in its own right next.
      i += static_cast<size_t>(k);
      return 0xFFFD;
    }
    cp = (cp << 6) | (b & 0x3Fu);
  }
  i += static_cast<size_t>(extra) + 1;
  return cp;
}

Font::Font() = default;

Font::~Font() {
  if (regular_) TTF_CloseFont(regular_);
  if (bold_ && bold_ != regular_) TTF_CloseFont(bold_);
  if (ttfStarted_) TTF_Quit();
}

std::vector<std::string> Font::overrides(const std::string& overridePath) {
  std::vector<std::string> out;
  if (!overridePath.empty()) out.push_back(overridePath);
  if (const char* env = std::getenv("GALLOP_FONT"); env && *env) out.emplace_back(env);
  return out;
}

bool Font::open(const std::string& overridePath, std::string& message) {
  if (!ttfStarted_) {
    if (TTF_Init() != 0) {
      message = std::string("text is off: the font library did not start: ") + TTF_GetError();
      return false;
    }
    // Remembered so that a second open() after a failure does not start the library again, and the
    // destructor stops it only if it started.
    ttfStarted_ = true;
  }
  // An override that cannot serve is said once and passed over: text never goes off for a
  // bad settings value while the system has a font.
  for (const std::string& path : overrides(overridePath)) {
    const std::string origin = path == overridePath ? "the font in the settings" : "GALLOP_FONT";
    std::string problem = fontFileProblem(path);
    if (problem.empty()) {
      // The size 24 is only a starting value: glyph() and metrics() set their own.
      regular_ = TTF_OpenFont(path.c_str(), 24);
      if (regular_) {
        path_ = path;
        break;
      }
      problem = std::string("it is not a font the font library can open: ") + TTF_GetError();
    }
    Log::warning("font: " + origin + " '" + path + "' cannot be used (" + problem +
                 "); using the system font");
  }
  if (!regular_) {
    const std::string regularPath = findSystemFont(false);
    if (!regularPath.empty()) regular_ = TTF_OpenFont(regularPath.c_str(), 24);
    if (!regular_) {
      message = regularPath.empty()
                    ? "text is off: no font was found (install fonts-dejavu-core, or name a .ttf "
                      "file under \"font\" in the settings)"
                    : "text is off: cannot open the system font '" + regularPath +
                          "': " + TTF_GetError() + " (install fonts-dejavu-core)";
      return false;
    }
    path_ = regularPath;
    const std::string boldPath = findSystemFont(true);
    // Bold is opened only alongside the system font. With an override, or when both searches give
    // the same file, bold_ stays null and face() falls back to the regular face.
    if (!boldPath.empty() && boldPath != regularPath) bold_ = TTF_OpenFont(boldPath.c_str(), 24);
  }
  for (TTF_Font* f : {regular_, bold_})
    if (f) TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  return true;
}

Font::Metrics Font::metrics(int px, bool bold) {
  px = std::clamp(px, MinSize, MaxSize);
  Metrics& m = metrics_[bold ? 1 : 0][px];
  // A positive lineSkip marks an entry as already measured; without a font the entry stays zero.
  if (m.lineSkip > 0.0f || !ready()) return m;
  TTF_Font* f = face(bold);
  TTF_SetFontSize(f, px);
  m.ascent = static_cast<float>(TTF_FontAscent(f));
  m.lineSkip = static_cast<float>(TTF_FontLineSkip(f));
  return m;
}

void Font::beginFrame() {
  if (bitmaps_.size() <= MaxBitmapBytes) return;
  // Both go together, because each glyph's offset points into bitmaps_. Glyph pointers from
  // earlier frames are invalid after this.
  glyphs_.clear();
  bitmaps_.clear();
}

const Font::Glyph* Font::glyph(uint32_t cp, int px, bool bold, int outline) {
  if (!ready()) return nullptr;
  px = std::clamp(px, MinSize, MaxSize);
  outline = std::clamp(outline, 0, MaxOutline);
  // The clamps above make the fields fit: bold in bit 0, outline (up to 7) in bits 1 to 3, size
  // (up to 200) in bits 4 to 11, the code point above. Bold 'A' at 24 px with outline 2 gives
  // 266240 + 384 + 4 + 1 = 266629.
  const uint64_t key = (static_cast<uint64_t>(cp) << 12) | (static_cast<uint64_t>(px) << 4) |
                       (static_cast<uint64_t>(outline) << 1) | (bold ? 1u : 0u);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;
  TTF_Font* f = face(bold);
  TTF_SetFontSize(f, px);
  TTF_SetFontOutline(f, outline);
  uint32_t shown = cp;
  // The replacement is cached under the code point asked for, so the lookup is not repeated.
  if (!TTF_GlyphIsProvided32(f, shown)) shown = '?';
  Glyph g;
  int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
  if (TTF_GlyphMetrics32(f, shown, &minx, &maxx, &miny, &maxy, &adv) == 0)
    g.advance = static_cast<float>(adv);
  if (shown != ' ' && shown != '\t') {
    SDL_Color white{255, 255, 255, 255};
    SDL_Surface* s = TTF_RenderGlyph32_Blended(f, shown, white);
    if (s) {
      SDL_Surface* argb = s->format->format == SDL_PIXELFORMAT_ARGB8888
                              ? s
                              : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
      if (argb && SDL_LockSurface(argb) == 0) {
        // Crop to the ink so that only what is drawn is kept.
        int x0 = argb->w, x1 = -1, y0 = argb->h, y1 = -1;
        auto alpha = [&](int x, int y) {
          const auto* row = static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch;
          // Pitch counts bytes, so the row is found before the cast; alpha is the top byte of the
          // 32-bit pixel.
          return static_cast<uint8_t>(reinterpret_cast<const uint32_t*>(row)[x] >> 24);
        };
        for (int y = 0; y < argb->h; ++y)
          for (int x = 0; x < argb->w; ++x)
            if (alpha(x, y)) {
              x0 = std::min(x0, x);
              x1 = std::max(x1, x);
              y0 = std::min(y0, y);
              y1 = std::max(y1, y);
            }
        // With no ink x1 is still -1, and the glyph keeps zero size but has its advance.
        if (x1 >= x0) {
          g.w = x1 - x0 + 1;
          g.h = y1 - y0 + 1;
          g.offset = bitmaps_.size();
          bitmaps_.resize(g.offset + static_cast<size_t>(g.w) * static_cast<size_t>(g.h));
          uint8_t* dst = bitmaps_.data() + g.offset;
          for (int y = 0; y < g.h; ++y)
            for (int x = 0; x < g.w; ++x)
              dst[y * g.w + x] = alpha(x0 + x, y0 + y);
          // The rendered image starts at the pen, or left of it for a glyph that reaches
          // back; its top is the line's top. An outline grows it on all sides.
          g.ox = x0 + std::min(0, minx) - outline;
          g.oy = y0 - outline;
        }
        SDL_UnlockSurface(argb);
      }
      // When no conversion was needed argb is s itself, which must be freed only once.
      if (argb && argb != s) SDL_FreeSurface(argb);
      SDL_FreeSurface(s);
    }
  }
  // metrics() does not set the outline, so it is put back to 0 for it.
  TTF_SetFontOutline(f, 0);
  // Map entries do not move when the map grows, so the pointer holds until the cache is cleared; a
  // coverage() pointer may not survive the next new glyph.
  return &glyphs_.emplace(key, g).first->second;
}

} // namespace gallop::render
