// Text: laying it out, and each label composed once, glyphs over their outlines, into the
// label atlas, then drawn as one quad while it shows the same.

#include "engine/render/ui_renderer.h"

#include "engine/core/log.h"
#include "engine/render/shader.h"
#include "engine/render/ui_renderer_internal.h"
#include "engine/render/vertex_layout.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace gallop::render {

using ui_internal::byteOf;

namespace {

float advanceOf(Font& font, uint32_t cp, int px, bool bold) {
  const Font::Glyph* g = font.glyph(cp, px, bold);
  return g ? g->advance : 0.0f;
}

} // namespace

void layoutText(Font& font, const std::string& text, int px, bool bold, float maxWidth, bool wrap,
                std::vector<TextLine>& lines) {
  lines.clear();
  TextLine line;
  size_t i = 0;
  // The last place on this line where it may break: after a space.
  size_t breakEnd = 0, breakNext = 0;
  float breakWidth = 0.0f;
  bool hasBreak = false;
  while (i < text.size()) {
    const size_t at = i;
    const uint32_t cp = decodeUtf8(text, i);
    if (cp == '\n') {
      line.end = at;
      lines.push_back(line);
      line = TextLine{i, i, 0.0f};
      hasBreak = false;
      continue;
    }
    const float adv = advanceOf(font, cp, px, bold);
    if (wrap && cp != ' ' && line.width + adv > maxWidth && at > line.begin) {
      if (hasBreak) {
        // Break after the last space; the next line starts with the word that overflowed.
        TextLine done{line.begin, breakEnd, breakWidth};
        lines.push_back(done);
        float carried = 0.0f;
        for (size_t k = breakNext; k < at;)
          carried += advanceOf(font, decodeUtf8(text, k), px, bold);
        line = TextLine{breakNext, at, carried};
      } else {
        // One word wider than the box: break between letters.
        line.end = at;
        lines.push_back(line);
        line = TextLine{at, at, 0.0f};
      }
      hasBreak = false;
    }
    if (cp == ' ') {
      // Trailing spaces do not count toward the line's width when it breaks here.
      breakEnd = at;
      breakWidth = line.width;
      breakNext = i;
      hasBreak = true;
    }
    line.width += adv;
    line.end = i;
  }
  lines.push_back(line);
}

void UiRenderer::text(const UiDrawCommand& c) {
  if (!font_.ready() || (c.text.empty() && !c.caret)) return;
  const int px =
      std::clamp(static_cast<int>(std::lround(c.fontSize)), Font::MinSize, Font::MaxSize);
  const Font::Metrics m = font_.metrics(px, c.bold);
  const UiRect& r = c.rect;
  layoutText(font_, c.text, px, c.bold, std::max(r.w, 1.0f), c.wrap, lines_);
  const int align = std::clamp(c.align, 0, 8);
  const int hAlign = align % 3, vAlign = align / 3;
  const float total = m.lineSkip * static_cast<float>(lines_.size());
  float top = r.y;
  if (vAlign == 1) top = r.y + (r.h - total) * 0.5f;
  if (vAlign == 2) top = r.y + r.h - total;
  placed_.clear();
  float caretX = -1.0f, caretY = 0.0f;
  const size_t caretByte = static_cast<size_t>(std::max(0, c.caretByte));
  for (size_t li = 0; li < lines_.size(); ++li) {
    const TextLine& line = lines_[li];
    float x = r.x;
    if (hAlign == 1) x = r.x + (r.w - line.width) * 0.5f;
    if (hAlign == 2) x = r.x + r.w - line.width;
    x = std::round(x);
    const float y = std::round(top + m.lineSkip * static_cast<float>(li));
    size_t i = line.begin;
    float pen = x;
    if (c.caret && caretX < 0.0f && caretByte <= line.begin) {
      caretX = pen;
      caretY = y;
    }
    while (i < line.end) {
      const uint32_t cp = decodeUtf8(c.text, i);
      const Font::Glyph* g = font_.glyph(cp, px, c.bold);
      if (!g) continue;
      if (g->w > 0) placed_.push_back({g, cp, pen, y});
      pen += g->advance;
      if (c.caret && caretX < 0.0f && caretByte <= i) {
        caretX = pen;
        caretY = y;
      }
    }
    if (c.caret && caretX < 0.0f && li + 1 == lines_.size()) {
      caretX = pen;
      caretY = y;
    }
  }
  if (!placed_.empty()) label(c, px);
  if (c.caret && caretX >= 0.0f) {
    const float w = std::max(1.0f, std::round(static_cast<float>(px) / 12.0f));
    const float h = m.lineSkip * 0.9f;
    const float cy = caretY + m.lineSkip * 0.05f;
    quad(caretX, cy, caretX + w, cy + h, 0, 0, 0, 0, caretX + w * 0.5f, cy + h * 0.5f, w * 0.5f,
         h * 0.5f, c.color, 0.0f, 0.0f, 0.0f, 1.0f);
  }
}

namespace {
uint32_t packColor(const Vec4& c) {
  return static_cast<uint32_t>(byteOf(c.r)) | static_cast<uint32_t>(byteOf(c.g)) << 8 |
         static_cast<uint32_t>(byteOf(c.b)) << 16 | static_cast<uint32_t>(byteOf(c.a)) << 24;
}
} // namespace

void UiRenderer::label(const UiDrawCommand& c, int px) {
  // The outline grows with the size, so that it reads the same at every size.
  const int o = c.outline.a > 0.0f
                    ? std::clamp(static_cast<int>(std::lround(static_cast<float>(px) / 14.0f)), 1,
                                 Font::MaxOutline)
                    : 0;
  // What the label shows, as numbers: its look, then each glyph at its place relative to the
  // first. Labels that show the same share one composed image, wherever they stand.
  const float anchorX = placed_[0].penX, anchorY = placed_[0].y;
  signature_.clear();
  signature_.push_back(static_cast<uint32_t>(px) | (c.bold ? 1u << 16 : 0u));
  // A label fading in or out keeps its image: it is composed at full strength (the larger
  // of its two alphas made 1) and the quad carries the fade.
  const float strength = std::max(c.color.a, o > 0 ? c.outline.a : 0.0f);
  if (strength <= 0.0f) return;
  const Vec4 ink(Vec3(c.color), c.color.a / strength);
  const Vec4 rim(Vec3(c.outline), c.outline.a / strength);
  signature_.push_back(packColor(ink));
  signature_.push_back(o > 0 ? packColor(rim) : 0u);
  for (const Placed& p : placed_) {
    signature_.push_back(p.codepoint);
    signature_.push_back(static_cast<uint32_t>(static_cast<int32_t>(p.penX - anchorX)));
    signature_.push_back(static_cast<uint32_t>(static_cast<int32_t>(p.y - anchorY)));
  }
  uint64_t hash = 1469598103934665603ull;
  for (const uint32_t v : signature_)
    hash = (hash ^ v) * 1099511628211ull;
  auto it = labelCache_.find(hash);
  if (it == labelCache_.end() || it->second.signature != signature_) {
    Label made;
    if (!composeLabel(ink, rim, c.bold, px, o, made)) {
      labelsFull_ = true;
      return;
    }
    made.signature = signature_;
    it = labelCache_.insert_or_assign(hash, std::move(made)).first;
  }
  const Label& l = it->second;
  if (l.w <= 0) return;
  const float x0 = anchorX + static_cast<float>(l.ox), y0 = anchorY + static_cast<float>(l.oy);
  const float w = static_cast<float>(l.w), h = static_cast<float>(l.h);
  const float du = 1.0f / static_cast<float>(LabelAtlas::Width);
  const float dv = 1.0f / static_cast<float>(labels_.height());
  quad(x0, y0, x0 + w, y0 + h, static_cast<float>(l.x) * du, static_cast<float>(l.y) * dv,
       static_cast<float>(l.x + l.w) * du, static_cast<float>(l.y + l.h) * dv, x0 + w * 0.5f,
       y0 + h * 0.5f, w * 0.5f, h * 0.5f, Vec4(1.0f, 1.0f, 1.0f, strength), 0.0f, 3.0f, 0.0f, 1.0f);
}

bool UiRenderer::composeLabel(const Vec4& ink, const Vec4& rim, bool bold, int px, int outline,
                              Label& out) {
  const float anchorX = placed_[0].penX, anchorY = placed_[0].y;
  // Every glyph and outline, relative to the anchor.
  int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
  auto extend = [&](const Font::Glyph& g, const Placed& p) {
    const int gx = static_cast<int>(p.penX - anchorX) + g.ox;
    const int gy = static_cast<int>(p.y - anchorY) + g.oy;
    x0 = std::min(x0, gx);
    y0 = std::min(y0, gy);
    x1 = std::max(x1, gx + g.w);
    y1 = std::max(y1, gy + g.h);
  };
  for (const Placed& p : placed_) {
    if (outline > 0)
      if (const Font::Glyph* g = font_.glyph(p.codepoint, px, bold, outline); g && g->w > 0)
        extend(*g, p);
    extend(*p.glyph, p);
  }
  const int w = x1 - x0, h = y1 - y0;
  if (w <= 0 || h <= 0) return true; // no ink: nothing to draw
  if (!labels_.allocate(w, h, out.x, out.y)) return false;
  out.w = w;
  out.h = h;
  out.ox = x0;
  out.oy = y0;
  // The same blending as drawing the outlines and then the letters one by one over the
  // screen, done here once: premultiplied colour, each layer over the ones before.
  compose_.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0.0f);
  auto paint = [&](const Font::Glyph& g, const Placed& p, const Vec4& colour) {
    const uint8_t* coverage = font_.coverage(g);
    const int gx = static_cast<int>(p.penX - anchorX) + g.ox - x0;
    const int gy = static_cast<int>(p.y - anchorY) + g.oy - y0;
    for (int y = 0; y < g.h; ++y)
      for (int x = 0; x < g.w; ++x) {
        const float a = colour.a * static_cast<float>(coverage[y * g.w + x]) / 255.0f;
        if (a <= 0.0f) continue;
        float* d = &compose_[(static_cast<size_t>(gy + y) * static_cast<size_t>(w) +
                              static_cast<size_t>(gx + x)) *
                             4];
        for (int k = 0; k < 3; ++k)
          d[k] = colour[k] * a + d[k] * (1.0f - a);
        d[3] = a + d[3] * (1.0f - a);
      }
  };
  // Colours as the vertex bytes would carry them.
  auto quantised = [](const Vec4& v) {
    return Vec4(byteOf(v.r), byteOf(v.g), byteOf(v.b), byteOf(v.a)) / 255.0f;
  };
  if (outline > 0) {
    // The outlines go under every letter, so a neighbour's outline never covers a letter.
    const Vec4 colour = quantised(rim);
    for (const Placed& p : placed_)
      if (const Font::Glyph* g = font_.glyph(p.codepoint, px, bold, outline); g && g->w > 0)
        paint(*g, p, colour);
  }
  const Vec4 colour = quantised(ink);
  for (const Placed& p : placed_)
    paint(*p.glyph, p, colour);
  uint8_t* texels = labels_.stage(out.x, out.y, w, h);
  for (size_t i = 0; i < compose_.size(); ++i)
    texels[i] = static_cast<uint8_t>(std::clamp(compose_[i], 0.0f, 1.0f) * 255.0f + 0.5f);
  // The scratch of a large label (a countdown's digit, a headline: up to a megabyte) goes
  // with it; that of an ordinary one is kept for the next.
  constexpr size_t KeptFloats = 64 * 1024;
  if (compose_.capacity() > KeptFloats) std::vector<float>().swap(compose_);
  return true;
}

void UiRenderer::uploadLabels() {
  glActiveTexture(GL_TEXTURE1);
  if (!labels_.patches().empty()) {
    const int height = labels_.height();
    const size_t rowBytes = static_cast<size_t>(LabelAtlas::Width) * 4;
    const bool hadTexels = labelTextureHeight_ == height;
    if (!hadTexels && overWorld_) {
      // Made at first use and again when the atlas grows; every label is composed anew
      // then, so the old texels are not needed, and the image on the CPU starts afresh.
      labelImage_.assign(rowBytes * static_cast<size_t>(height), 0);
      // The spare holds the old image, at the old height: it goes.
      dropSpareLabels();
    }
    // Kept only over a 3D view, and only from the atlas's start (see overWorld).
    const bool keepImage = !labelImage_.empty();
    int top = height, bottom = 0; // the rows these blocks write
    if (keepImage)
      for (const LabelAtlas::Patch& p : labels_.patches()) {
        const uint8_t* from = labels_.staged(p);
        const size_t blockRow = static_cast<size_t>(p.w) * 4;
        for (int y = 0; y < p.h; ++y)
          std::copy_n(from + static_cast<size_t>(y) * blockRow, blockRow,
                      labelImage_.data() + static_cast<size_t>(p.y + y) * rowBytes +
                          static_cast<size_t>(p.x) * 4);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y + p.h);
      }
    if (hadTexels && keepImage) {
      switchLabelTexture(top, bottom);
    } else {
      glBindTexture(GL_TEXTURE_2D, labelTexture_);
      if (keepImage) {
        ui_internal::makeAtlasTexture(LabelAtlas::Width, height, labelImage_.data());
      } else {
        if (!hadTexels) ui_internal::makeAtlasTexture(LabelAtlas::Width, height);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        for (const LabelAtlas::Patch& p : labels_.patches())
          glTexSubImage2D(GL_TEXTURE_2D, 0, p.x, p.y, p.w, p.h, GL_RGBA, GL_UNSIGNED_BYTE,
                          labels_.staged(p));
      }
    }
    labelTextureHeight_ = height;
    labels_.uploaded();
  } else {
    glBindTexture(GL_TEXTURE_2D, labelTexture_);
  }
  glActiveTexture(GL_TEXTURE0);
}

// Over a 3D view, texels written into a texture that a frame in flight has drawn with would
// make the driver wait for that frame (and all before it): new labels go to the other of two
// textures used in turn, once the frames that drew with it are drawn (its fence, set at the
// end of the draw that gave it up, says so). It then lacks only the rows written since, which
// the image on the CPU holds. When it is not free yet (labels that change in two frames in a
// row), the atlas moves to a new texture instead, and that spare goes. A screen over a still
// backdrop writes in place: its frames cost little.
void UiRenderer::switchLabelTexture(int top, int bottom) {
  const size_t rowBytes = static_cast<size_t>(LabelAtlas::Width) * 4;
  bool ready = false;
  if (spare_.texture && spare_.drawn) {
    const GLenum state = glClientWaitSync(static_cast<GLsync>(spare_.drawn), 0, 0);
    ready = state == GL_ALREADY_SIGNALED || state == GL_CONDITION_SATISFIED;
  }
  const unsigned old = labelTexture_;
  if (ready) {
    labelTexture_ = spare_.texture;
    glBindTexture(GL_TEXTURE_2D, labelTexture_);
    const int from = std::min(top, spare_.staleTop), to = std::max(bottom, spare_.staleBottom);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (to > from)
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, from, LabelAtlas::Width, to - from, GL_RGBA,
                      GL_UNSIGNED_BYTE, labelImage_.data() + static_cast<size_t>(from) * rowBytes);
  } else {
    if (spare_.texture) glDeleteTextures(1, &spare_.texture);
    glGenTextures(1, &labelTexture_);
    glBindTexture(GL_TEXTURE_2D, labelTexture_);
    ui_internal::makeAtlasTexture(LabelAtlas::Width, labels_.height(), labelImage_.data());
    ++labelRenewals_;
  }
  if (spare_.drawn) glDeleteSync(static_cast<GLsync>(spare_.drawn));
  spare_.drawn = nullptr;
  spare_.texture = old;
  spare_.staleTop = top;
  spare_.staleBottom = bottom;
}

void UiRenderer::fenceSpareLabels() {
  if (spare_.texture && !spare_.drawn) spare_.drawn = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

void UiRenderer::dropSpareLabels() {
  if (spare_.drawn) glDeleteSync(static_cast<GLsync>(spare_.drawn));
  if (spare_.texture) glDeleteTextures(1, &spare_.texture);
  spare_ = SpareLabels{};
}

} // namespace gallop::render
