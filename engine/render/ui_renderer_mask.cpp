// The depth mask under the UI: the pixels that the list's opaque pieces will paint over
// whole get the nearest depth before the scene is drawn, so that the scene's passes skip
// them by the depth test instead of shading pixels that the UI then hides.

#include "engine/render/ui_renderer.h"

#include "engine/render/shader.h"
#include "engine/render/ui_renderer_internal.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

namespace gallop::render {

namespace {

// Pixels left out along the outer edge of every masked piece: the shaders find a pixel
// there fully opaque only up to their rounding, which differs between drivers (and a
// composed group is sampled texel for texel from its atlas). One pixel keeps the mask well
// inside what the UI covers, for the price of the pieces' rims.
constexpr float EdgeMargin = 1.0f;
// More opaque pieces than this on one screen are left unmasked (one draw of 16-bit indices).
constexpr size_t MaskQuads = 1024;

} // namespace

// A plain rectangle of alpha 1 (and without a partial fill) covers every pixel whose centre
// lies half a pixel or more inside its edge, whatever is drawn after it; a rounded one the
// same, apart from its corners. Its mask is one rectangle, inset far enough that its corners
// lie that deep inside the corner arcs too. Translucent pieces, sprites and text never mask:
// the scene shows through their edges.
//
// The rectangles are drawn as one batch of quads by the composed images' program with colour
// writes off, at depth 0: the driver then runs no shading for them, and one draw costs far
// less than a scissored clear per piece, which it would make into a draw of its own each.
long UiRenderer::maskOpaque(const UiDrawList& list, int width, int height) {
  // draw() paints nothing without its program: nothing may be masked then.
  if (!programs_[0].shader || !programs_[2].shader || width <= 0 || height <= 0) return 0;
  const float screenW = static_cast<float>(width), screenH = static_cast<float>(height);
  long masked = 0;
  vertices_.clear();
  runs_.clear();
  clipBelow_ = HugeClip; // the mask's quads are never cut
  // A frame that keeps a copy of itself keeps it after its first keepAt_ commands: the
  // pieces after those are drawn again over the copy in later frames, where they may have
  // moved or gone, so only the kept ones may mask.
  const size_t end = keep_ ? std::min(keepAt_, list.commands.size()) : list.commands.size();
  for (size_t i = 0; i < end; ++i) {
    const UiDrawCommand& c = list.commands[i];
    if (c.kind != UiDrawCommand::Kind::Rect || c.fill != UiDrawCommand::Fill::None) continue;
    if (ui_internal::byteOf(c.color.a) != 255) continue;
    const UiRect& r = c.rect;
    if (!(r.w > 0.0f) || !(r.h > 0.0f)) continue;
    // The corner radius as the shader takes it, and how deep a pixel centre must lie.
    const float radius = std::min({std::max(0.0f, c.cornerRadius), r.w * 0.5f, r.h * 0.5f});
    const float depth = 0.5f + EdgeMargin;
    // Inset by k, a corner of the mask lies (radius - k) * sqrt 2 from its arc's centre.
    const float inset = std::max(depth, radius - (radius - depth) * 0.70710678f);
    // Whole pixels: those whose centres lie in [x0, x1) × [y0, y1), rows from the top.
    const float x0 = std::max(0.0f, std::ceil(r.x + inset - 0.5f));
    const float y0 = std::max(0.0f, std::ceil(r.y + inset - 0.5f));
    const float x1 = std::min(screenW, std::floor(r.x + r.w - inset + 0.5f));
    const float y1 = std::min(screenH, std::floor(r.y + r.h - inset + 0.5f));
    if (!(x1 > x0) || !(y1 > y0) || vertices_.size() / 4 >= MaskQuads) continue;
    quad(x0, y0, x1, y1, 0, 0, 0, 0, x0, y0, 0, 0, Vec4(1.0f), 0.0f, 4.0f, 0.0f, 1.0f);
    masked += static_cast<long>(x1 - x0) * static_cast<long>(y1 - y0);
  }
  if (vertices_.empty()) return 0;
  uploadVertices();
  bindBatch(0);
  const Program& p = programs_[2];
  p.shader->use();
  glUniform2f(p.screen, screenW, screenH);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_ALWAYS);
  glDepthMask(GL_TRUE);
  glDepthRangef(0.0f, 0.0f);
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(vertices_.size() / 4 * 6), GL_UNSIGNED_SHORT,
                 nullptr);
  glDepthRangef(0.0f, 1.0f);
  glDepthFunc(GL_LEQUAL);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glBindVertexArray(0);
  vertices_.clear();
  runs_.clear();
  return masked;
}

void UiRenderer::findHiddenBelow(const UiDrawList& list, size_t first, int width, int height) {
  const size_t count = list.commands.size() > first ? list.commands.size() - first : 0;
  hiddenBelow_.assign(count, HugeClip);
  const float screenW = static_cast<float>(width), screenH = static_cast<float>(height);
  // The highest top of the bands after the command, and of those of them the kept copy holds.
  float below = HugeClip, belowKept = HugeClip;
  if (!cutHidden_) return;
  for (size_t i = list.commands.size(); i-- > first;) {
    const bool kept = keep_ && i < keepAt_;
    hiddenBelow_[i - first] = kept ? belowKept : below;
    const UiDrawCommand& c = list.commands[i];
    if (c.kind != UiDrawCommand::Kind::Rect || c.fill != UiDrawCommand::Fill::None) continue;
    if (ui_internal::byteOf(c.color.a) != 255 || c.cornerRadius > 0.0f) continue;
    const UiRect& r = c.rect;
    if (r.x > 0.0f || r.x + r.w < screenW || r.y + r.h < screenH) continue;
    // Rows whose pixel centres lie half a pixel inside the edge are covered whole; a pixel
    // more keeps the cut clear of the driver's rounding, as the depth mask does.
    const float top = r.y + 0.5f + EdgeMargin;
    below = std::min(below, top);
    if (kept) belowKept = std::min(belowKept, top);
  }
}

} // namespace gallop::render
