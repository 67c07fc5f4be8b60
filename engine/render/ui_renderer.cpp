#include "engine/render/ui_renderer.h"

#include "engine/render/vertex_layout.h"

#include "engine/core/log.h"
#include "engine/render/shader.h"
#include "engine/render/sprites.h"
#include "engine/render/ui_renderer_internal.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdint>

namespace gallop::render {

using ui_internal::byteOf;
using ui_internal::LabelResetFrames;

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
// The same at the four corners of a quad: flat, so the rasteriser does not interpolate them.
flat out vec2 vHalf;
flat out vec4 vColor;
flat out vec4 vParams;
void main() {
  vUv = aUv;
  vLocal = aLocal;
  vHalf = aHalf;
  vColor = aColor;
  vParams = aParams;
  gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// Three programs (UI_PROGRAM): 0 shapes and sprites, 1 either with a fill, 2 composed images
// (text labels and groups). A software rasteriser runs every branch of a shader for every
// pixel, so the costly fills keep a program of their own; shapes and sprites share one,
// since a race draws few of them outside composed groups, and each program costs the driver
// about a megabyte. Colours leave premultiplied by their alpha.
const char* UiFragment = R"(
in vec2 vUv;
in vec2 vLocal;
flat in vec2 vHalf;
flat in vec4 vColor;
flat in vec4 vParams; // corner radius, mode (0 shape, 1 sprite, 3 label, 4 group), fill kind, amount
uniform sampler2D uAtlas;
uniform sampler2D uImage; // the label atlas or the group atlas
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
#if UI_PROGRAM == 2
  // Composed with its colours and outline already in (premultiplied); a label fades by the
  // quad's alpha, a group's quad is opaque white.
  fragColor = texture(uImage, vUv) * vColor.a;
#else
  float a = vParams.y < 0.5 ? shapeAlpha() : spriteAlpha();
#if UI_PROGRAM == 1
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
#endif
}
)";

} // namespace

UiRenderer::UiRenderer() = default;

UiRenderer::~UiRenderer() {
  dropKeptFrame();
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (ibo_) glDeleteBuffers(1, &ibo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (texture_) glDeleteTextures(1, &texture_);
  if (labelTexture_) glDeleteTextures(1, &labelTexture_);
  dropSpareLabels();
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
  header_ = header;
  // The fills' program waits for the first fill: a game may show none.
  const bool built = buildProgram(0, error) && buildProgram(2, error);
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

bool UiRenderer::buildProgram(int v, std::string& error) {
  const std::string programHeader = header_ + "#define UI_PROGRAM " + std::to_string(v) + "\n";
  Program& p = programs_[static_cast<size_t>(v)];
  auto shader = std::make_unique<Shader>();
  if (!shader->build(programHeader.c_str(), UiVertex, UiFragment, "ui", error)) return false;
  p.shader = std::move(shader);
  p.screen = p.shader->uniform("uScreen");
  p.atlas = p.shader->uniform("uAtlas");
  p.image = p.shader->uniform("uImage");
  return true;
}

int UiRenderer::programFor(QuadKind kind) {
  const int v = programOf(kind);
  if (programs_[static_cast<size_t>(v)].shader || fillsFailed_)
    return programs_[static_cast<size_t>(v)].shader ? v : 0;
  std::string error;
  if (buildProgram(v, error)) return v;
  // Fills then show whole: a shape too much rather than none.
  fillsFailed_ = true;
  Log::warning("ui: partial fills cannot be drawn; they show whole (" + error + ")");
  return 0;
}

void UiRenderer::releaseCaches() {
  dropKeptFrame();
  restartLabels();
  groupCache_.clear();
  groupAtlas_.reset();
  groups_.clear();
  seenNow_.clear();
  seenBefore_.clear();
  groupsFull_ = groupTooTall_ = false;
  lastGroupReset_ = -100000;
  if (groupFbo_) glDeleteFramebuffers(1, &groupFbo_);
  if (groupTexture_) glDeleteTextures(1, &groupTexture_);
  groupFbo_ = groupTexture_ = 0;
  groupTextureHeight_ = 0;
}

void UiRenderer::restartLabels() {
  labelCache_.clear();
  labels_.reset();
  labelsFull_ = false;
  lastLabelReset_ = -100000;
  if (labelTexture_) {
    // A new name gives the texture fresh (small) storage at its next use.
    glDeleteTextures(1, &labelTexture_);
    glGenTextures(1, &labelTexture_);
    labelTextureHeight_ = 0;
  }
  std::vector<uint8_t>().swap(labelImage_);
  dropSpareLabels();
}

void UiRenderer::overWorld(bool on) {
  if (on == overWorld_) return;
  overWorld_ = on;
  // The labels start afresh, so that the image kept over a 3D view holds all of them.
  restartLabels();
}

void UiRenderer::quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                      float v1, float cx, float cy, float hw, float hh, const Vec4& color,
                      float radius, float mode, float fill, float amount) {
  // Cut at the row below which a later opaque band hides everything (the atlas rows follow
  // in proportion, and the shape's own coordinates come from the corners as they stand).
  if (y1 > clipBelow_) {
    if (y0 >= clipBelow_) return;
    v1 = v0 + (v1 - v0) * ((clipBelow_ - y0) / (y1 - y0));
    y1 = clipBelow_;
  }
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
  const QuadKind kind = fill != 0.0f  ? QuadKind::Filled
                        : mode > 3.5f ? QuadKind::Group
                        : mode > 2.5f ? QuadKind::Label
                                      : QuadKind::Shape;
  if (runs_.empty() || runs_.back().kind != kind)
    runs_.push_back({kind, static_cast<int>(vertices_.size() / 4), 0});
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

void UiRenderer::emit(const UiDrawCommand& c) {
  switch (c.kind) {
  case UiDrawCommand::Kind::Rect: rect(c); break;
  case UiDrawCommand::Kind::Sprite: sprite(c); break;
  case UiDrawCommand::Kind::Text: text(c); break;
  }
}

void UiRenderer::draw(const UiDrawList& list, int width, int height) {
  ++frame_;
  draws_ = 0;
  reusedCommands_ = 0;
  labelRenewals_ = 0;
  if (!programs_[0].shader || width <= 0 || height <= 0) return;
  font_.beginFrame();
  const size_t first = reused_ ? std::min(kept_.commands.size(), list.commands.size()) : 0;
  reusedCommands_ = first;
  findGroups(list, first, width, height);
  findHiddenBelow(list, first, width, height);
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
          // Cut only by bands after the group: those inside are in its image.
          clipBelow_ = hiddenBelow_[g.end - 1 - first];
          groupQuad(*image);
          i = g.end - 1;
          continue;
        }
      }
      clipBelow_ = hiddenBelow_[i - first];
      emit(list.commands[i]);
    }
    clipBelow_ = HugeClip;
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
  fenceSpareLabels();
  // The next draw starts afresh unless reuseFrame says otherwise.
  reused_ = false;
  keep_ = false;
}

void UiRenderer::uploadAtlas() {
  if (atlas_.patches().empty()) return;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (const UiAtlas::Patch& p : atlas_.patches())
    glTexSubImage2D(GL_TEXTURE_2D, 0, p.x, p.y, p.w, p.h, GL_RED, GL_UNSIGNED_BYTE,
                    atlas_.staged(p));
  atlas_.uploaded();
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

void UiRenderer::uploadVertices() {
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  streamBuffer(GL_ARRAY_BUFFER, vertices_.size() * sizeof(Vertex), vboBytes_, vertices_.data());
}

// The attributes start at a batch of MaxQuads quads, so 16-bit indices reach them.
void UiRenderer::bindBatch(size_t base) {
  const size_t offset = base * 4 * sizeof(Vertex);
  auto attr = [&](GLuint loc, GLint k, GLenum type, GLboolean norm, size_t at) {
    glVertexAttribPointer(loc, k, type, norm, static_cast<GLsizei>(sizeof(Vertex)),
                          reinterpret_cast<const void*>(offset + at));
  };
  attr(0, 2, GL_FLOAT, GL_FALSE, offsetof(Vertex, x));
  attr(1, 2, GL_FLOAT, GL_FALSE, offsetof(Vertex, u));
  attr(2, 2, GL_FLOAT, GL_FALSE, offsetof(Vertex, lx));
  attr(3, 2, GL_FLOAT, GL_FALSE, offsetof(Vertex, hw));
  attr(4, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(Vertex, color));
  attr(5, 4, GL_FLOAT, GL_FALSE, offsetof(Vertex, radius));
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
  uploadVertices();
  const size_t batch = static_cast<size_t>(MaxQuads);
  size_t boundBase = SIZE_MAX;
  int boundProgram = -1;
  QuadKind boundKind = QuadKind::Shape;
  // The runs keep the list's order (each quad blends over those before it); a run changes
  // program only where the kind of quad changes.
  for (const Run& run : runs_) {
    const int program = programFor(run.kind);
    Program& p = programs_[static_cast<size_t>(program)];
    if (program != boundProgram) {
      p.shader->use();
      glUniform2f(p.screen, static_cast<float>(width), static_cast<float>(height));
      glUniform1i(p.atlas, 0);
      boundProgram = program;
      boundKind = QuadKind::Shape; // the image sampler is set below
    }
    if (run.kind != boundKind && (run.kind == QuadKind::Label || run.kind == QuadKind::Group))
      glUniform1i(p.image, run.kind == QuadKind::Group ? 2 : 1);
    boundKind = run.kind;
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
      // A software driver builds a program's code at its first draw, on this thread, while
      // its rasteriser threads wait for the frame to end. Handing them what is drawn so far
      // lets them draw it meanwhile: the first frame (the sky, then the shapes under the
      // first labels) is about 5 ms shorter. Once per program, so nothing for later frames.
      if (!p.drawn) {
        glFlush();
        p.drawn = true;
      }
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(n * 6), GL_UNSIGNED_SHORT,
                     reinterpret_cast<const void*>((q - base) * 6 * sizeof(uint16_t)));
      ++draws_;
      q += n;
    }
  }
}

} // namespace gallop::render
