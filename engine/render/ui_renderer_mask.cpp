// The depth mask under the UI: the pixels that the list's opaque pieces will paint over
// whole get the nearest depth before the scene is drawn, so that the scene's passes skip
// them by the depth test instead of shading pixels that the UI then hides.

#include "engine/render/ui_renderer.h"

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

} // namespace

// A plain rectangle of alpha 1 (and without a partial fill) covers every pixel whose centre
// lies half a pixel or more inside its edge, whatever is drawn after it; a rounded one the
// same, apart from its corners. Its mask is one rectangle, inset far enough that its corners
// lie that deep inside the corner arcs too: one clear per piece costs less than the few
// pixels that more rectangles would add. Translucent pieces, sprites and text never mask:
// the scene shows through their edges.
long UiRenderer::maskOpaque(const UiDrawList& list, int width, int height) {
  // draw() paints nothing without its program: nothing may be masked then.
  if (!programs_[0].shader || width <= 0 || height <= 0) return 0;
  const float screenW = static_cast<float>(width), screenH = static_cast<float>(height);
  long masked = 0;
  bool started = false;
  // Clears the depth of the pixels whose centres lie in [x0, x1) × [y0, y1) (whole pixels,
  // rows from the top).
  auto clearArea = [&](float x0, float y0, float x1, float y1) {
    x0 = std::max(x0, 0.0f);
    y0 = std::max(y0, 0.0f);
    x1 = std::min(x1, screenW);
    y1 = std::min(y1, screenH);
    if (!(x1 > x0) || !(y1 > y0)) return;
    if (!started) {
      started = true;
      glEnable(GL_SCISSOR_TEST);
      glDepthMask(GL_TRUE);
      glClearDepthf(0.0f);
    }
    const int ix = static_cast<int>(x0), iy = static_cast<int>(y0);
    const int iw = static_cast<int>(x1) - ix, ih = static_cast<int>(y1) - iy;
    glScissor(ix, height - iy - ih, iw, ih);
    glClear(GL_DEPTH_BUFFER_BIT);
    masked += static_cast<long>(iw) * ih;
  };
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
    clearArea(std::ceil(r.x + inset - 0.5f), std::ceil(r.y + inset - 0.5f),
              std::floor(r.x + r.w - inset + 0.5f), std::floor(r.y + r.h - inset + 0.5f));
  }
  if (started) {
    glDisable(GL_SCISSOR_TEST);
    glClearDepthf(1.0f);
  }
  return masked;
}

} // namespace gallop::render
