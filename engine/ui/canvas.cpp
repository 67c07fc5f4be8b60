/*
 * Registers live canvases, maps the world's screen size to reference units, and orders the
 * canvases for drawing. The constructors and destructor keep LiveList in step with object
 * lifetimes; collect filters that list by state and scene, then sorts the result in place. Screen
 * sizes are read from the world on each call, so nothing here goes stale after a resize.
 */
#include "engine/ui/canvas.h"

#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/ui/live_list.h"

#include <algorithm>
#include <tuple>

namespace gallop {

Canvas::Canvas() { LiveList<Canvas>::add(this); }
// A copy has to add itself too, since collect finds canvases only through the list.
Canvas::Canvas(const Canvas& other) : ComponentOf<Canvas>(other), sortOrder(other.sortOrder) {
  LiveList<Canvas>::add(this);
}
Canvas::~Canvas() { LiveList<Canvas>::remove(this); }

float Canvas::scaleFor(int width, int height) {
  if (width <= 0 || height <= 0) return 0.0f;
  return std::min(static_cast<float>(width) / ReferenceWidth,
                  static_cast<float>(height) / ReferenceHeight);
}

float Canvas::scale() const {
  const World& e = world();
  return scaleFor(e.screenWidth, e.screenHeight);
}

Vec2 Canvas::referenceSize() const {
  float s = scale();
  // An empty screen has scale 0, which would divide by zero below. At 1024×768 the scale is 0.8,
  // giving 1280×960 units.
  if (s <= 0.0f) return Vec2(0.0f);
  UiRect r = screenRect();
  return Vec2(r.w / s, r.h / s);
}

UiRect Canvas::screenRect() const {
  const World& e = world();
  return UiRect{0.0f, 0.0f, static_cast<float>(std::max(0, e.screenWidth)),
                static_cast<float>(std::max(0, e.screenHeight))};
}

namespace {

// Position of the canvas's root among its scene's roots: hierarchy order between canvases.
int rootIndex(const Canvas& c) {
  // A nested canvas takes its topmost ancestor's index, so canvases under one root tie.
  const SceneObject* o = &c.object();
  while (o->parent())
    o = o->parent();
  const auto& roots = o->scene().roots();
  for (size_t i = 0; i < roots.size(); ++i)
    if (roots[i].get() == o) return static_cast<int>(i);
  return 0;
}

} // namespace

void Canvas::collect(World& e, std::vector<Canvas*>& out) {
  out.clear();
  Scene* active = &e.scenes.active();
  Scene* persistent = &e.scenes.persistent();
  for (Canvas* c : LiveList<Canvas>::all()) {
    if (!c->isActiveAndEnabled()) continue;
    Scene* s = &c->object().scene();
    if (s == active || s == persistent) out.push_back(c);
  }
  // Insertion sort: a handful of canvases, and std::stable_sort may allocate. Ties keep
  // construction order, which is hierarchy order for canvases built under one root.
  auto key = [active](const Canvas* c) {
    int sceneRank = &c->object().scene() == active ? 0 : 1;
    return std::tuple(c->sortOrder, sceneRank, rootIndex(*c));
  };
  for (size_t i = 1; i < out.size(); ++i) {
    Canvas* c = out[i];
    auto k = key(c);
    size_t j = i;
    // The strict comparison stops at an equal key, which keeps ties in list order. With sort
    // orders 0, 2, 1, the last moves past 2 and stops at 0.
    while (j > 0 && k < key(out[j - 1])) {
      out[j] = out[j - 1];
      --j;
    }
    out[j] = c;
  }
}

} // namespace gallop
