/*
 * Turns anchored layout into window pixels by recursing up the parent chain until a Canvas or, at
 * the root, the whole screen supplies the starting rectangle. No result is stored here, so every
 * query walks the chain again with the current anchors and offsets. rectIn does the arithmetic for
 * one level, and setScreenPosition inverts it for the pivot.
 */
#include "engine/ui/rect_transform.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"

namespace gallop {

UiRect RectTransform::rectIn(const UiRect& p, float s) const {
  float ax0 = p.x + anchorMin.x * p.w, ax1 = p.x + anchorMax.x * p.w;
  float ay0 = p.y + anchorMin.y * p.h, ay1 = p.y + anchorMax.y * p.h;
  float w = (ax1 - ax0) + sizeDelta.x * s;
  float h = (ay1 - ay0) + sizeDelta.y * s;
  // Across a 200-pixel parent at x 0, with anchors and pivot 0.5, size 100, offset 10 and scale 2:
  // w is 200, px 120 and the left edge 20.
  float px = ax0 + (ax1 - ax0) * pivot.x + anchoredPosition.x * s;
  float py = ay0 + (ay1 - ay0) * pivot.y + anchoredPosition.y * s;
  return UiRect{px - w * pivot.x, py - h * pivot.y, w, h};
}

UiFrame uiFrameOf(const SceneObject& o) {
  // A Canvas ends the walk, so a RectTransform on the same object is ignored here.
  if (const Canvas* c = o.get<Canvas>()) return UiFrame{c->screenRect(), c->scale()};
  UiFrame parent;
  if (o.parent()) {
    parent = uiFrameOf(*o.parent());
  } else {
    const World& e = world();
    parent.rect =
        UiRect{0.0f, 0.0f, static_cast<float>(e.screenWidth), static_cast<float>(e.screenHeight)};
  }
  if (const RectTransform* rt = o.get<RectTransform>())
    return UiFrame{rt->rectIn(parent.rect, parent.scale), parent.scale};
  return parent;
}

namespace {

// Starts at the parent, so screenRect applies its own RectTransform even where a Canvas shares the
// object.
UiFrame parentFrame(const RectTransform& rt) {
  const SceneObject& o = rt.object();
  if (o.parent()) return uiFrameOf(*o.parent());
  const World& e = world();
  return UiFrame{
      UiRect{0.0f, 0.0f, static_cast<float>(e.screenWidth), static_cast<float>(e.screenHeight)},
      1.0f};
}

} // namespace

UiRect RectTransform::screenRect() const {
  UiFrame p = parentFrame(*this);
  return rectIn(p.rect, p.scale);
}

Vec2 RectTransform::screenPosition() const {
  UiRect r = screenRect();
  return Vec2(r.x + r.w * pivot.x, r.y + r.h * pivot.y);
}

void RectTransform::setScreenPosition(Vec2 pixels) {
  UiFrame p = parentFrame(*this);
  if (p.scale <= 0.0f) return; // an empty screen has no pixel to move to
  Vec2 anchorPoint(p.rect.x + glm::mix(anchorMin.x, anchorMax.x, pivot.x) * p.rect.w,
                   p.rect.y + glm::mix(anchorMin.y, anchorMax.y, pivot.y) * p.rect.h);
  // Solves rectIn's px and py for the offset; sizeDelta drops out because size grows around the
  // pivot.
  anchoredPosition = (pixels - anchorPoint) / p.scale;
}

Canvas* RectTransform::canvas() const {
  for (const SceneObject* o = &object(); o; o = o->parent())
    if (Canvas* c = o->get<Canvas>()) return c;
  return nullptr;
}

Vec2 RectTransform::canvasPosition() const {
  Vec2 px = screenPosition();
  const Canvas* c = canvas();
  float s = c ? c->scale() : 1.0f;
  if (s <= 0.0f) return Vec2(0.0f);
  UiRect origin = c ? c->screenRect() : UiRect{};
  return Vec2((px.x - origin.x) / s, (px.y - origin.y) / s);
}

void RectTransform::set(Vec2 anchorMinV, Vec2 anchorMaxV, Vec2 pivotV, Vec2 position, Vec2 size) {
  anchorMin = anchorMinV;
  anchorMax = anchorMaxV;
  pivot = pivotV;
  anchoredPosition = position;
  sizeDelta = size;
}

// The inset comes off both sides: 10 in a 200-unit parent leaves 180, centred by the pivot.
void RectTransform::stretch(float inset) {
  set(Vec2(0.0f), Vec2(1.0f), Vec2(0.5f), Vec2(0.0f), Vec2(-2.0f * inset));
}

} // namespace gallop
