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
// same, apart from its corners. Its masked area is three rows of rectangles: a band across
// its whole width between the corners, and a strip between the corners above and below it.
// Translucent pieces, sprites and text never mask: the scene shows through their edges.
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
  for (const UiDrawCommand& c : list.commands) {
    if (c.kind != UiDrawCommand::Kind::Rect || c.fill != UiDrawCommand::Fill::None) continue;
    if (ui_internal::byteOf(c.color.a) != 255) continue;
    const UiRect& r = c.rect;
    if (!(r.w > 0.0f) || !(r.h > 0.0f)) continue;
    // The corner radius as the shader takes it.
    const float radius = std::min({std::max(0.0f, c.cornerRadius), r.w * 0.5f, r.h * 0.5f});
    const float inset = std::max(radius, EdgeMargin);
    const float left = std::ceil(r.x + EdgeMargin), right = std::floor(r.x + r.w - EdgeMargin);
    const float top = std::ceil(r.y + EdgeMargin), bottom = std::floor(r.y + r.h - EdgeMargin);
    const float innerLeft = std::ceil(r.x + inset), innerRight = std::floor(r.x + r.w - inset);
    const float bandTop = std::max(top, std::ceil(r.y + radius));
    const float bandBottom = std::min(bottom, std::floor(r.y + r.h - radius));
    if (bandBottom > bandTop) {
      clearArea(left, bandTop, right, bandBottom);
      clearArea(innerLeft, top, innerRight, bandTop);
      clearArea(innerLeft, bandBottom, innerRight, bottom);
    } else {
      // Too short for a band between its corners: the middle strip alone.
      clearArea(innerLeft, top, innerRight, bottom);
    }
  }
  if (started) {
    glDisable(GL_SCISSOR_TEST);
    glClearDepthf(1.0f);
  }
  return masked;
}

} // namespace gallop::render
