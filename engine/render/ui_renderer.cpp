#include "engine/render/ui_renderer.h"

#include "engine/render/vertex_layout.h"

#include "engine/core/log.h"
#include "engine/render/shader.h"
#include "engine/render/sprites.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace gallop::render {

namespace {

constexpr int MaxQuads = 16000; // per draw call (16-bit indices)
constexpr float SpriteSpread = 10.0f;

const char* UiVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec2 aLocal;
layout(location = 3) in vec2 aHalf;
layout(location = 4) in vec4 aColor;
layout(location = 5) in vec4 aParams;
uniform vec2 uScreen;
out vec2 vUv;
out vec2 vLocal;
out vec2 vHalf;
out vec4 vColor;
out vec4 vParams;
void main() {
  vUv = aUv;
  vLocal = aLocal;
  vHalf = aHalf;
  vColor = aColor;
  vParams = aParams;
  gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// Each kind of quad has its own program (UI_VARIANT: 0 shapes, 1 sprites, 2 either with a
// fill, 3 text labels), so a pixel pays only for its own kind: a software rasteriser runs
// every branch of a shader for every pixel. Colours leave premultiplied by their alpha.
const char* UiFragment = R"(
in vec2 vUv;
in vec2 vLocal;
in vec2 vHalf;
in vec4 vColor;
in vec4 vParams; // corner radius, mode (0 shape, 1 sprite, 3 label), fill kind, amount
uniform sampler2D uAtlas;
uniform sampler2D uLabels;
uniform sampler2D uGroups;
out vec4 fragColor;
float shapeAlpha() {
  float r = min(vParams.x, min(vHalf.x, vHalf.y));
  vec2 d = abs(vLocal) - vHalf + vec2(r);
  float sd = length(max(d, vec2(0.0))) + min(max(d.x, d.y), 0.0) - r;
  return clamp(0.5 - sd, 0.0, 1.0);
}
float spriteAlpha() {
  float v = texture(uAtlas, vUv).r;
  float w = max(fwidth(v), 1e-4);
  return clamp((v - 0.5) / w + 0.5, 0.0, 1.0);
}
void main() {
#if UI_VARIANT == 0
  float a = shapeAlpha();
#elif UI_VARIANT == 1
  float a = spriteAlpha();
#elif UI_VARIANT == 3
  // A label, composed with its colours and outline already in (premultiplied).
  float a = 1.0;
  fragColor = texture(uLabels, vUv) * vColor.a;
  return;
#elif UI_VARIANT == 4
  // A group of quads composed once (premultiplied).
  float a = 1.0;
  fragColor = texture(uGroups, vUv);
  return;
#else
  float a = vParams.y < 0.5 ? shapeAlpha() : spriteAlpha();
  float kind = vParams.z;
  if (kind > 0.5 && kind < 1.5) {
    if (vLocal.x + vHalf.x > vParams.w * 2.0 * vHalf.x) discard;
  } else if (kind > 1.5) {
    // Clockwise from twelve o'clock (screen y grows downward).
    float ang = atan(vLocal.x, -vLocal.y);
    if (ang < 0.0) ang += 6.2831853;
    if (ang > vParams.w * 6.2831853) discard;
  }
#endif
  a *= vColor.a;
  fragColor = vec4(vColor.rgb * a, a);
}
)";

// A label atlas that fills again within this many frames grows.
constexpr long LabelResetFrames = 600;

// Frames in a row that more of the list must stay the same before the kept frame takes it
// in too: a second, so that a blinking caret or a pulsing button is left out of it.
constexpr int GrowFrames = 60;
// Frames since the kept frame last broke after which a still list is kept whole at once.
constexpr long QuietFrames = 120;
// How many leading commands of `a` equal those of `b`.
size_t samePrefix(const std::vector<UiDrawCommand>& a, const std::vector<UiDrawCommand>& b) {
  const size_t n = std::min(a.size(), b.size());
  size_t i = 0;
  while (i < n && a[i] == b[i])
    ++i;
  return i;
}

uint8_t byteOf(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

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

UiRenderer::UiRenderer() = default;

UiRenderer::~UiRenderer() {
  dropKeptFrame();
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (ibo_) glDeleteBuffers(1, &ibo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (texture_) glDeleteTextures(1, &texture_);
  if (labelTexture_) glDeleteTextures(1, &labelTexture_);
  if (groupFbo_) glDeleteFramebuffers(1, &groupFbo_);
  if (groupTexture_) glDeleteTextures(1, &groupTexture_);
}

void UiRenderer::prepare(const std::string& fontPath) {
  if (prepared_) return;
  prepared_ = true;
  // Sprites go into the band at the top of the atlas, each cell written by one job only.
  // The name list is read here, on the calling thread, so the jobs only read it.
  const size_t count = spriteNames().size();
  const size_t perRow = static_cast<size_t>(UiAtlas::Width / UiAtlas::SpriteCell);
  constexpr size_t Jobs = 2;
  uint8_t* pixels = atlas_.stage(0, 0, UiAtlas::Width, UiAtlas::Height);
  for (size_t job = 0; job < Jobs; ++job)
    spriteJobs_.push_back(std::async(std::launch::async, [=] {
      for (size_t i = job; i < count; i += Jobs) {
        const size_t col = i % perRow, row = i / perRow;
        uint8_t* dst = pixels + row * UiAtlas::SpriteCell * UiAtlas::Width +
                       col * static_cast<size_t>(UiAtlas::SpriteCell);
        rasteriseSprite(static_cast<int>(i), UiAtlas::SpriteCell, SpriteSpread, dst,
                        UiAtlas::Width);
      }
    }));
  // Fontconfig's first look-up reads the system's font lists: tens of milliseconds.
  fontJob_ = std::async(std::launch::async, [this, fontPath] {
    std::string message;
    return font_.open(fontPath, message) ? std::string() : message;
  });
}

bool UiRenderer::init(const char* header, const std::string& fontPath, std::string& error) {
  prepare(fontPath);
  bool built = true;
  for (int v = 0; v < VariantCount && built; ++v) {
    const std::string variantHeader =
        std::string(header) + "#define UI_VARIANT " + std::to_string(v) + "\n";
    Program& p = programs_[static_cast<size_t>(v)];
    p.shader = std::make_unique<Shader>();
    built = p.shader->build(variantHeader.c_str(), UiVertex, UiFragment, "ui", error);
    p.screen = p.shader->uniform("uScreen");
    p.atlas = p.shader->uniform("uAtlas");
    p.labels = p.shader->uniform("uLabels");
    p.groups = p.shader->uniform("uGroups");
  }
  for (auto& job : spriteJobs_)
    job.get();
  spriteJobs_.clear();
  if (const std::string message = fontJob_.get(); !message.empty()) Log::warning(message);
  if (!built) return false;

  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, UiAtlas::Width, UiAtlas::Height, 0, GL_RED,
               GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  uploadAtlas(); // the sprites
  glGenTextures(1, &labelTexture_);

  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenBuffers(1, &vbo_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glGenBuffers(1, &ibo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  std::vector<uint16_t> indices(static_cast<size_t>(MaxQuads) * 6);
  for (size_t q = 0; q < static_cast<size_t>(MaxQuads); ++q) {
    const auto base = static_cast<uint16_t>(q * 4);
    const uint16_t idx[6] = {
        base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2),
        base, static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 3)};
    std::copy(idx, idx + 6, indices.begin() + static_cast<long>(q * 6));
  }
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 2), indices.data(),
               GL_STATIC_DRAW);
  setVertexLayout(sizeof(Vertex), {{0, 2, GL_FLOAT, GL_FALSE, offsetof(Vertex, x)},
                                   {1, 2, GL_FLOAT, GL_FALSE, offsetof(Vertex, u)},
                                   {2, 2, GL_FLOAT, GL_FALSE, offsetof(Vertex, lx)},
                                   {3, 2, GL_FLOAT, GL_FALSE, offsetof(Vertex, hw)},
                                   {4, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(Vertex, color)},
                                   {5, 4, GL_FLOAT, GL_FALSE, offsetof(Vertex, radius)}});
  glBindVertexArray(0);
  gles_ = std::string(header).find(" es") != std::string::npos;
  vertices_.reserve(4096);
  lines_.reserve(32);
  placed_.reserve(512);
  runs_.reserve(256);
  groups_.reserve(64);
  seenNow_.reserve(64);
  seenBefore_.reserve(64);
  return true;
}

void UiRenderer::quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                      float v1, float cx, float cy, float hw, float hh, const Vec4& color,
                      float radius, float mode, float fill, float amount) {
  Vertex v{};
  v.hw = hw;
  v.hh = hh;
  v.color[0] = byteOf(color.r);
  v.color[1] = byteOf(color.g);
  v.color[2] = byteOf(color.b);
  v.color[3] = byteOf(color.a);
  v.radius = radius;
  v.mode = mode;
  v.fill = fill;
  v.amount = amount;
  const int variant = fill != 0.0f ? 2 : mode > 3.5f ? 4 : mode > 2.5f ? 3 : mode > 0.5f ? 1 : 0;
  if (runs_.empty() || runs_.back().variant != variant)
    runs_.push_back({variant, static_cast<int>(vertices_.size() / 4), 0});
  ++runs_.back().count;
  const float xs[4] = {x0, x1, x1, x0};
  const float ys[4] = {y0, y0, y1, y1};
  const float us[4] = {u0, u1, u1, u0};
  const float vs[4] = {v0, v0, v1, v1};
  for (int k = 0; k < 4; ++k) {
    v.x = xs[k];
    v.y = ys[k];
    v.u = us[k];
    v.v = vs[k];
    v.lx = xs[k] - cx;
    v.ly = ys[k] - cy;
    vertices_.push_back(v);
  }
}

namespace {
float fillKind(UiDrawCommand::Fill f) {
  return f == UiDrawCommand::Fill::Horizontal ? 1.0f
         : f == UiDrawCommand::Fill::Radial   ? 2.0f
                                              : 0.0f;
}
} // namespace

void UiRenderer::rect(const UiDrawCommand& c) {
  const UiRect& r = c.rect;
  if (!(r.w > 0.0f) || !(r.h > 0.0f) || c.color.a <= 0.0f) return;
  const float hw = r.w * 0.5f, hh = r.h * 0.5f;
  const float cx = r.x + hw, cy = r.y + hh;
  // One pixel of margin for the anti-aliased edge.
  quad(r.x - 1, r.y - 1, r.x + r.w + 1, r.y + r.h + 1, 0, 0, 0, 0, cx, cy, hw, hh, c.color,
       std::max(0.0f, c.cornerRadius), 0.0f, fillKind(c.fill),
       std::clamp(c.fillAmount, 0.0f, 1.0f));
}

void UiRenderer::sprite(const UiDrawCommand& c) {
  const UiRect& r = c.rect;
  if (!(r.w > 0.0f) || !(r.h > 0.0f) || c.color.a <= 0.0f) return;
  const int index = spriteIndex(c.sprite);
  if (index < 0) {
    // An unknown sprite draws as the plain (rounded) rectangle it would have filled.
    rect(c);
    return;
  }
  const int perRow = UiAtlas::Width / UiAtlas::SpriteCell;
  const float cell = static_cast<float>(UiAtlas::SpriteCell);
  const float du = cell / static_cast<float>(UiAtlas::Width);
  const float dv = cell / static_cast<float>(UiAtlas::Height);
  const float u0 = static_cast<float>(index % perRow) * du;
  const float v0 = static_cast<float>(index / perRow) * dv;
  const float side = std::min(r.w, r.h);
  const float cx = r.x + r.w * 0.5f, cy = r.y + r.h * 0.5f;
  const float h = side * 0.5f;
  quad(cx - h, cy - h, cx + h, cy + h, u0, v0, u0 + du, v0 + dv, cx, cy, h, h, c.color, 0.0f, 1.0f,
       fillKind(c.fill), std::clamp(c.fillAmount, 0.0f, 1.0f));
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
  return true;
}

bool UiRenderer::reuseFrame(const UiDrawList& list, int width, int height, uint64_t scenePicture) {
  reused_ = false;
  keep_ = false;
  if (scenePicture == 0 || keepingFailed_ || !programs_[0].shader) {
    // A moving scene: nothing to keep, and no memory held for it.
    if (kept_.texture) dropKeptFrame();
    previousPicture_ = 0;
    return false;
  }
  const std::vector<UiDrawCommand>& now = list.commands;
  const bool sameScreen =
      previousPicture_ == scenePicture && previousWidth_ == width && previousHeight_ == height;
  // The leading commands that are the same as on the last frame.
  const size_t stable = sameScreen ? samePrefix(now, previous_) : 0;
  const size_t keptCount = kept_.commands.size();
  if (kept_.valid && kept_.picture == scenePicture && kept_.width == width &&
      kept_.height == height && samePrefix(now, kept_.commands) == keptCount) {
    reused_ = true;
    if (stable > keptCount) {
      growMin_ = growFrames_ == 0 ? stable : std::min(growMin_, stable);
      ++growFrames_;
      // A whole list that holds still is taken in at once, unless the kept frame broke
      // lately (something on screen changes now and then, such as a blinking caret).
      const bool settled =
          stable == now.size() && growFrames_ >= 2 && frame_ - lastBroken_ > QuietFrames;
      if (growFrames_ >= GrowFrames || settled) {
        keep_ = true;
        keepAt_ = growMin_;
      }
    } else {
      growFrames_ = 0;
    }
  } else {
    // What was kept changed (or there is none yet): this frame is drawn whole, and the part
    // that stayed as it was on the last frame is kept for the next.
    if (kept_.valid) lastBroken_ = frame_;
    kept_.valid = false;
    growFrames_ = 0;
    if (sameScreen) {
      keep_ = true;
      keepAt_ = stable;
    }
  }
  previous_ = now;
  previousPicture_ = scenePicture;
  previousWidth_ = width;
  previousHeight_ = height;
  return reused_;
}

void UiRenderer::emit(const UiDrawCommand& c) {
  switch (c.kind) {
  case UiDrawCommand::Kind::Rect: rect(c); break;
  case UiDrawCommand::Kind::Sprite: sprite(c); break;
  case UiDrawCommand::Kind::Text: text(c); break;
  }
}

namespace {

bool inside(const UiRect& a, const UiRect& outer) {
  return a.x >= outer.x && a.y >= outer.y && a.x + a.w <= outer.x + outer.w &&
         a.y + a.h <= outer.y + outer.h;
}

uint64_t mixBits(uint64_t h, const void* data, size_t bytes) {
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < bytes; ++i)
    h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

uint64_t hashCommand(uint64_t h, const UiDrawCommand& c) {
  const float numbers[] = {c.rect.x,   c.rect.y,    c.rect.w,    c.rect.h,       c.color.r,
                           c.color.g,  c.color.b,   c.color.a,   c.cornerRadius, c.fillAmount,
                           c.fontSize, c.outline.r, c.outline.g, c.outline.b,    c.outline.a};
  h = mixBits(h, numbers, sizeof numbers);
  const int flags[] = {static_cast<int>(c.kind),
                       static_cast<int>(c.fill),
                       c.align,
                       c.wrap,
                       c.bold,
                       c.caret,
                       c.caretByte};
  h = mixBits(h, flags, sizeof flags);
  h = mixBits(h, c.sprite.data(), c.sprite.size());
  return mixBits(h, c.text.data(), c.text.size());
}

} // namespace

// A group is a panel (a plain, visible rectangle) and the commands after it that lie inside
// it: a button with its icon and label, the rank board with its rows. A group that stays the
// same for two frames in a row is composed once into the group atlas and then drawn as one
// quad: over the frame, the composed image blends exactly as its commands would one by one.
void UiRenderer::findGroups(const UiDrawList& list, size_t first, int width, int height) {
  groups_.clear();
  std::swap(seenBefore_, seenNow_);
  seenNow_.clear();
  if (groupsFull_) {
    // Too full for a group last frame: start afresh, larger when that comes again soon or
    // the group was too tall for the atlas at all.
    groupCache_.clear();
    const bool soon = frame_ - lastGroupReset_ < LabelResetFrames;
    lastGroupReset_ = frame_;
    groupAtlas_.clear(soon || groupTooTall_);
    groupsFull_ = groupTooTall_ = false;
  }
  if (groupsBroken_) return;
  const auto& commands = list.commands;
  const float largest = 0.25f * static_cast<float>(width) * static_cast<float>(height);
  for (size_t i = first; i < commands.size();) {
    const UiDrawCommand& panel = commands[i];
    // A group never straddles the point where the kept frame is copied.
    const size_t limit = keep_ && i < keepAt_ ? keepAt_ : commands.size();
    size_t end = i + 1;
    if (panel.kind == UiDrawCommand::Kind::Rect && panel.fill == UiDrawCommand::Fill::None &&
        panel.color.a > 0.0f && panel.rect.w > 0.0f && panel.rect.h > 0.0f &&
        panel.rect.w * panel.rect.h <= largest)
      while (end < limit && !commands[end].caret && inside(commands[end].rect, panel.rect))
        ++end;
    if (end == i + 1) {
      ++i;
      continue;
    }
    uint64_t hash = 1469598103934665603ull;
    for (size_t k = i; k < end; ++k)
      hash = hashCommand(hash, commands[k]);
    seenNow_.push_back(hash);
    const GroupImage* image = nullptr;
    if (auto it = groupCache_.find(hash);
        it != groupCache_.end() && it->second.commands.size() == end - i &&
        std::equal(commands.begin() + static_cast<long>(i),
                   commands.begin() + static_cast<long>(end), it->second.commands.begin())) {
      image = &it->second;
    } else if (std::find(seenBefore_.begin(), seenBefore_.end(), hash) != seenBefore_.end()) {
      image = composeGroup(list, i, end, hash, width, height);
    }
    groups_.push_back({i, end, image});
    i = end;
  }
}

const UiRenderer::GroupImage* UiRenderer::composeGroup(const UiDrawList& list, size_t begin,
                                                       size_t end, uint64_t hash, int width,
                                                       int height) {
  vertices_.clear();
  runs_.clear();
  labelsFull_ = false;
  for (size_t k = begin; k < end; ++k)
    emit(list.commands[k]);
  const GroupImage* made = nullptr;
  if (!labelsFull_ && !vertices_.empty()) {
    float x0 = vertices_[0].x, y0 = vertices_[0].y, x1 = x0, y1 = y0;
    for (const Vertex& v : vertices_) {
      x0 = std::min(x0, v.x);
      y0 = std::min(y0, v.y);
      x1 = std::max(x1, v.x);
      y1 = std::max(y1, v.y);
    }
    // The image starts and ends on even pixels, here and in the atlas, so that the 2 × 2
    // blocks in which the shaders measure their derivatives are the same pixels in both.
    auto even = [](int v) { return v & ~1; };
    GroupImage g;
    g.ox = even(static_cast<int>(std::floor(x0)));
    g.oy = even(static_cast<int>(std::floor(y0)));
    g.w = even(static_cast<int>(std::ceil(x1)) - g.ox + 1);
    g.h = even(static_cast<int>(std::ceil(y1)) - g.oy + 1);
    // One more texel right and below keeps the next area on even texels too.
    if (g.h + 2 > groupAtlas_.height() && g.h + 2 <= LabelAtlas::MaxHeight) groupTooTall_ = true;
    if (g.w > 0 && g.h > 0 && groupAtlas_.allocate(g.w + 1, g.h + 1, g.x, g.y)) {
      for (Vertex& v : vertices_) {
        v.x -= static_cast<float>(g.ox);
        v.y -= static_cast<float>(g.oy);
      }
      if (!renderGroup(g, width, height)) {
        vertices_.clear();
        runs_.clear();
        return nullptr;
      }
      g.commands.assign(list.commands.begin() + static_cast<long>(begin),
                        list.commands.begin() + static_cast<long>(end));
      made = &groupCache_.insert_or_assign(hash, std::move(g)).first->second;
    } else {
      groupsFull_ = true;
    }
  }
  vertices_.clear();
  runs_.clear();
  labelsFull_ = false;
  return made;
}

bool UiRenderer::renderGroup(const GroupImage& g, int width, int height) {
  if (!groupFbo_) glGenFramebuffers(1, &groupFbo_);
  if (!groupTexture_) glGenTextures(1, &groupTexture_);
  GLint drawn = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawn);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, groupFbo_);
  if (groupTextureHeight_ != groupAtlas_.height()) {
    groupTextureHeight_ = groupAtlas_.height();
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, groupTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, LabelAtlas::Width, groupTextureHeight_, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glActiveTexture(GL_TEXTURE0);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, groupTexture_,
                           0);
    if (glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      Log::warning("ui: the group atlas cannot be drawn into; panels are drawn piece by piece");
      groupsBroken_ = true;
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawn));
      return false;
    }
  }
  // The group's area starts clear; its quads then blend over it as they would over the frame.
  glViewport(g.x, g.y, g.w, g.h);
  glEnable(GL_SCISSOR_TEST);
  glScissor(g.x, g.y, g.w, g.h);
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  bool keeping = false;
  intoGroup_ = true;
  drawQuads(g.w, g.h, keeping);
  intoGroup_ = false;
  glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawn));
  glViewport(0, 0, width, height);
  return true;
}

void UiRenderer::groupQuad(const GroupImage& g) {
  const float du = 1.0f / static_cast<float>(LabelAtlas::Width);
  const float dv = 1.0f / static_cast<float>(groupAtlas_.height());
  const float x0 = static_cast<float>(g.ox), y0 = static_cast<float>(g.oy);
  const float w = static_cast<float>(g.w), h = static_cast<float>(g.h);
  // The image stands upright in the texture: its top row is the highest.
  quad(x0, y0, x0 + w, y0 + h, static_cast<float>(g.x) * du, static_cast<float>(g.y + g.h) * dv,
       static_cast<float>(g.x + g.w) * du, static_cast<float>(g.y) * dv, x0 + w * 0.5f,
       y0 + h * 0.5f, w * 0.5f, h * 0.5f, Vec4(1.0f), 0.0f, 4.0f, 0.0f, 1.0f);
}

void UiRenderer::draw(const UiDrawList& list, int width, int height) {
  ++frame_;
  draws_ = 0;
  reusedCommands_ = 0;
  if (!programs_[0].shader || width <= 0 || height <= 0) return;
  font_.beginFrame();
  const size_t first = reused_ ? std::min(kept_.commands.size(), list.commands.size()) : 0;
  reusedCommands_ = first;
  findGroups(list, first, width, height);
  for (int attempt = 0;; ++attempt) {
    vertices_.clear();
    runs_.clear();
    keepQuad_ = SIZE_MAX;
    labelsFull_ = false;
    size_t nextGroup = 0;
    for (size_t i = first; i < list.commands.size(); ++i) {
      if (keep_ && i == keepAt_) keepQuad_ = vertices_.size() / 4;
      if (nextGroup < groups_.size() && groups_[nextGroup].begin == i) {
        const FoundGroup& g = groups_[nextGroup++];
        if (const GroupImage* image = g.image) {
          groupQuad(*image);
          i = g.end - 1;
          continue;
        }
      }
      emit(list.commands[i]);
    }
    if (!labelsFull_) break;
    // The frame's labels did not fit beside the older ones: start the label atlas afresh,
    // and larger when even a fresh one could not hold them. At its largest, what fits shows.
    labelCache_.clear();
    // Labels that keep changing fill the atlas again and again: grow it then, too.
    const bool soon = frame_ - lastLabelReset_ < LabelResetFrames;
    lastLabelReset_ = frame_;
    if (!labels_.clear(attempt > 0 || soon)) {
      if (!warnedLabels_) Log::warning("ui: too much text on screen; some labels are left out");
      warnedLabels_ = true;
      break;
    }
    Log::info("ui: label atlas started afresh (" + std::to_string(LabelAtlas::Width) + "x" +
              std::to_string(labels_.height()) + ")");
  }
  if (keep_ && keepQuad_ == SIZE_MAX) keepQuad_ = vertices_.size() / 4;
  if (keep_) {
    kept_.commands.assign(list.commands.begin(),
                          list.commands.begin() +
                              static_cast<long>(std::min(keepAt_, list.commands.size())));
  }
  flush(width, height);
  // The next draw starts afresh unless reuseFrame says otherwise.
  reused_ = false;
  keep_ = false;
}

// The kept frame goes to and from the framebuffer by blits, texel for texel.
void UiRenderer::keepFrame(int width, int height) {
  while (glGetError() != GL_NO_ERROR) {
  }
  GLint drawn = 0, read = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawn);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
  if (!kept_.texture || kept_.width != width || kept_.height != height) {
    if (!kept_.texture) glGenTextures(1, &kept_.texture);
    if (!kept_.framebuffer) glGenFramebuffers(1, &kept_.framebuffer);
    glBindTexture(GL_TEXTURE_2D, kept_.texture);
    // On desktop GL, BGRA data makes the driver pick the window's own pixel layout.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, gles_ ? GL_RGBA : GL_BGRA,
                 GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, kept_.framebuffer);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, kept_.texture,
                           0);
    kept_.width = width;
    kept_.height = height;
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(drawn));
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, kept_.framebuffer);
  glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawn));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
  if (const GLenum e = glGetError(); e != GL_NO_ERROR) {
    Log::warning("ui: the frame cannot be kept; still screens are drawn whole every frame (GL "
                 "error " +
                 std::to_string(e) + ")");
    keepingFailed_ = true;
    dropKeptFrame();
    return;
  }
  kept_.valid = true;
  kept_.picture = previousPicture_;
}

void UiRenderer::drawKeptFrame(int width, int height) {
  GLint read = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, kept_.framebuffer);
  glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
  ++draws_;
}

void UiRenderer::dropKeptFrame() {
  if (kept_.framebuffer) glDeleteFramebuffers(1, &kept_.framebuffer);
  if (kept_.texture) glDeleteTextures(1, &kept_.texture);
  kept_.framebuffer = kept_.texture = 0;
  kept_.width = kept_.height = 0;
  kept_.valid = false;
  kept_.commands.clear();
  kept_.commands.shrink_to_fit();
  std::vector<UiDrawCommand>().swap(previous_);
}

void UiRenderer::uploadAtlas() {
  if (atlas_.patches().empty()) return;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (const UiAtlas::Patch& p : atlas_.patches())
    glTexSubImage2D(GL_TEXTURE_2D, 0, p.x, p.y, p.w, p.h, GL_RED, GL_UNSIGNED_BYTE,
                    atlas_.staged(p));
  atlas_.uploaded();
}

void UiRenderer::uploadLabels() {
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, labelTexture_);
  if (labelTextureHeight_ != labels_.height()) {
    // Made at first use and again when the atlas grows; every label is composed anew then,
    // so the old texels are not needed.
    labelTextureHeight_ = labels_.height();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, LabelAtlas::Width, labelTextureHeight_, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  if (!labels_.patches().empty()) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (const LabelAtlas::Patch& p : labels_.patches())
      glTexSubImage2D(GL_TEXTURE_2D, 0, p.x, p.y, p.w, p.h, GL_RGBA, GL_UNSIGNED_BYTE,
                      labels_.staged(p));
    labels_.uploaded();
  }
  glActiveTexture(GL_TEXTURE0);
}

void UiRenderer::flush(int width, int height) {
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  if (reused_) {
    glViewport(0, 0, width, height);
    drawKeptFrame(width, height);
  }
  bool keeping = keep_;
  if (vertices_.empty()) {
    if (keeping) keepFrame(width, height);
    glBindVertexArray(0);
    return;
  }
  drawQuads(width, height, keeping);
  if (keeping) keepFrame(width, height);
  glBindVertexArray(0);
  glDisable(GL_BLEND);
}

void UiRenderer::drawQuads(int width, int height, bool& keeping) {
  uploadLabels();
  glBindTexture(GL_TEXTURE_2D, texture_);
  uploadAtlas();
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); // the shaders give premultiplied colours
  glActiveTexture(GL_TEXTURE2);
  // Not while drawing into it: a group's own quads never sample the group atlas.
  glBindTexture(GL_TEXTURE_2D, intoGroup_ ? 0 : groupTexture_);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const size_t bytes = vertices_.size() * sizeof(Vertex);
  if (bytes > vboBytes_) vboBytes_ = std::max(bytes, vboBytes_ * 2);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboBytes_), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices_.data());
  const GLsizei stride = sizeof(Vertex);
  // The attributes start at a batch of MaxQuads quads, so 16-bit indices reach them.
  auto bindBatch = [&](size_t base) {
    const size_t offset = base * 4 * sizeof(Vertex);
    auto attr = [&](GLuint loc, GLint k, GLenum type, GLboolean norm, size_t at) {
      glVertexAttribPointer(loc, k, type, norm, stride, reinterpret_cast<const void*>(offset + at));
    };
    attr(0, 2, GL_FLOAT, GL_FALSE, offsetof(Vertex, x));
    attr(1, 2, GL_FLOAT, GL_FALSE, offsetof(Vertex, u));
    attr(2, 2, GL_FLOAT, GL_FALSE, offsetof(Vertex, lx));
    attr(3, 2, GL_FLOAT, GL_FALSE, offsetof(Vertex, hw));
    attr(4, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(Vertex, color));
    attr(5, 4, GL_FLOAT, GL_FALSE, offsetof(Vertex, radius));
  };
  const size_t batch = static_cast<size_t>(MaxQuads);
  size_t boundBase = SIZE_MAX;
  int boundVariant = -1;
  // The runs keep the list's order (each quad blends over those before it); a run changes
  // program only where the kind of quad changes.
  for (const Run& run : runs_) {
    if (run.variant != boundVariant) {
      const Program& p = programs_[static_cast<size_t>(run.variant)];
      p.shader->use();
      glUniform2f(p.screen, static_cast<float>(width), static_cast<float>(height));
      glUniform1i(p.atlas, 0);
      glUniform1i(p.labels, 1);
      glUniform1i(p.groups, 2);
      boundVariant = run.variant;
    }
    size_t q = static_cast<size_t>(run.first);
    const size_t end = q + static_cast<size_t>(run.count);
    while (q < end) {
      if (keeping && q == keepQuad_) {
        keepFrame(width, height);
        keeping = false;
      }
      const size_t base = q / batch * batch;
      size_t stop = std::min(end, base + batch);
      if (keeping && keepQuad_ > q) stop = std::min(stop, keepQuad_);
      const size_t n = stop - q;
      if (base != boundBase) {
        bindBatch(base);
        boundBase = base;
      }
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(n * 6), GL_UNSIGNED_SHORT,
                     reinterpret_cast<const void*>((q - base) * 6 * sizeof(uint16_t)));
      ++draws_;
      q += n;
    }
  }
}

} // namespace gallop::render
