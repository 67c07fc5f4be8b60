/*
 * Draws a horse's head as a distance function, a polygon with a round hole for the eye, and
 * registers it with the UI's sprite shapes under the name "horse".
 */
#include "art/icons.h"

#include "engine/ui/sprite_shapes.h"

namespace gallop::art {

namespace {

using namespace sdf;

float horseIcon(float x, float y) {
  const Vec2 p{x, y};
  // A horse's head and neck in profile, facing right.
  const std::array<Vec2, 13> v = {Vec2(-0.55f, -0.9f), Vec2(-0.6f, -0.2f),  Vec2(-0.45f, 0.35f),
                                  Vec2(-0.15f, 0.72f), Vec2(-0.05f, 0.95f), Vec2(0.08f, 0.74f),
                                  Vec2(0.3f, 0.6f),    Vec2(0.82f, 0.05f),  Vec2(0.78f, -0.18f),
                                  Vec2(0.55f, -0.22f), Vec2(0.2f, 0.02f),   Vec2(0.12f, -0.35f),
                                  Vec2(0.45f, -0.9f)};
  // Subtracting 0.03 grows the outline slightly and rounds its corners.
  float d = polygon(p, v) - 0.03f;
  return cut(d, circle(p, {0.12f, 0.42f}, 0.08f)); // the eye
}

} // namespace

void addIcons() {
  // The UI's own list shows whether an earlier call registered the shape.
  for (const NamedSpriteShape& s : addedSpriteShapes())
    if (s.name == "horse") return;
  addSpriteShape("horse", horseIcon);
}

} // namespace gallop::art
