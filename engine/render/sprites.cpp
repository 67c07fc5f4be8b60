/*
 * Draws the UI's icons as signed distance fields: a formula per icon tells how far a point lies
 * from the outline, negative inside, and rasteriseSprite samples it into an 8-bit cell. An icon is
 * known by its index, which spriteIndex finds from a name and shapeDistance turns into a formula.
 * Built-in icons take the first indices and added shapes follow. Shape coordinates run from about
 * -1 to 1 with y upward.
 */
#include "engine/render/sprites.h"

#include "engine/core/math.h"
#include "engine/ui/sprite_shapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace gallop::render {

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

// The position of a name here is its case number in shapeDistance, so the two must change
// together. Added shapes are numbered from the end of this list, so a longer list shifts their
// indices.
constexpr std::array<std::string_view, 19> Names = {
    "arrow_left", "arrow_right", "arrow_up", "pause", "play",   "plus", "minus",
    "home",       "restart",     "lock",     "star",  "trophy", "gear", "music",
    "sound",      "circle",      "check",    "bolt",  "close"};

using namespace sdf;

float arrowLeft(Vec2 p) {
  const std::array<Vec2, 3> head = {Vec2(-0.85f, 0.0f), Vec2(-0.05f, 0.75f), Vec2(-0.05f, -0.75f)};
  float d = unite(polygon(p, head), box(p, {0.35f, 0.0f}, {0.45f, 0.26f}));
  // Taking 0.04 off a distance moves the outline outward by that much and rounds the corners: the
  // tip at x = -0.85 ends near -0.89.
  return d - 0.04f;
}

float star(Vec2 p) {
  std::array<Vec2, 10> v;
  for (size_t i = 0; i < 10; ++i) {
    // Ten corners 36 degrees apart, starting straight up, alternate between the outer and inner
    // radius. The first lands at (0, 0.9) after the shift down by 0.05.
    float a = Pi * 0.5f + static_cast<float>(i) * Pi / 5.0f;
    float r = (i % 2 == 0) ? 0.95f : 0.4f;
    v[i] = {std::cos(a) * r, std::sin(a) * r - 0.05f};
  }
  return polygon(p, v) - 0.03f;
}

float restart(Vec2 p) {
  // An open ring with an arrowhead at its open end (top right).
  float d = ring(p, {0, 0}, 0.6f, 0.24f);
  float angle = std::atan2(p.y, p.x);
  // Between about 20 and 77 degrees the distance is raised to at least 0.08, which counts as
  // outside and so opens the ring.
  if (angle > 0.35f && angle < 1.35f) d = std::max(d, 0.08f);
  const std::array<Vec2, 3> head = {Vec2(0.3f, 0.95f), Vec2(0.3f, 0.22f), Vec2(0.88f, 0.6f)};
  return unite(d, polygon(rotate(p, -0.25f), head) - 0.02f);
}

float lock(Vec2 p) {
  float shackle = ring(p, {0, 0.2f}, 0.4f, 0.17f);
  shackle = meet(shackle, -(p.y - 0.1f)); // only the upper half ... and the legs below
  shackle = unite(shackle, unite(box(p, {-0.4f, 0.05f}, {0.085f, 0.17f}),
                                 box(p, {0.4f, 0.05f}, {0.085f, 0.17f})));
  float body = box(p, {0, -0.38f}, {0.62f, 0.48f}, 0.1f);
  float hole = unite(circle(p, {0, -0.3f}, 0.13f), box(p, {0, -0.5f}, {0.05f, 0.16f}));
  // The keyhole is cut from the body before the shackle joins, so it cannot bite into the shackle.
  return unite(shackle, cut(body, hole));
}

float trophy(Vec2 p) {
  const std::array<Vec2, 6> cup = {Vec2(-0.55f, 0.85f), Vec2(0.55f, 0.85f),   Vec2(0.5f, 0.3f),
                                   Vec2(0.15f, -0.05f), Vec2(-0.15f, -0.05f), Vec2(-0.5f, 0.3f)};
  float d = polygon(p, cup) - 0.04f;
  float handles =
      unite(ring(p, {-0.55f, 0.48f}, 0.24f, 0.11f), ring(p, {0.55f, 0.48f}, 0.24f, 0.11f));
  // Takes away the parts of the rings that lie over the cup, leaving loops at its sides.
  handles = cut(handles, box(p, {0, 0.5f}, {0.55f, 0.5f}));
  d = unite(d, handles);
  d = unite(d, box(p, {0, -0.3f}, {0.1f, 0.28f}));
  d = unite(d, box(p, {0, -0.7f}, {0.45f, 0.12f}, 0.04f));
  return d;
}

float gear(Vec2 p) {
  float d = circle(p, {0, 0}, 0.58f);
  float a = std::atan2(p.y, p.x);
  float sector = 2.0f * Pi / 8.0f;
  // One tooth serves for all eight: the angle is rounded to the nearest multiple of 45 degrees and
  // the point turned back by it. A point at 100 degrees gives k = 90 and is measured at 10
  // degrees, against the tooth on the x axis.
  float k = std::round(a / sector) * sector;
  Vec2 q = rotate(p, -k);
  d = unite(d, box(q, {0.72f, 0}, {0.2f, 0.15f}, 0.04f));
  return cut(d, circle(p, {0, 0}, 0.24f));
}

float music(Vec2 p) {
  auto head = [&](Vec2 c) {
    Vec2 q = rotate(p - c, 0.35f);
    // An approximate ellipse distance, exactly zero on the outline. Scaling by the shorter
    // half-axis keeps it from changing faster than true distance, which the block fill in
    // rasteriseSprite relies on.
    return (glm::length(q / Vec2(0.26f, 0.19f)) - 1.0f) * 0.19f;
  };
  float d = unite(head({-0.45f, -0.6f}), head({0.5f, -0.42f}));
  d = unite(d, box(p, {-0.24f, 0.05f}, {0.06f, 0.65f}));
  d = unite(d, box(p, {0.71f, 0.22f}, {0.06f, 0.65f}));
  const std::array<Vec2, 4> beam = {Vec2(-0.3f, 0.55f), Vec2(0.77f, 0.75f), Vec2(0.77f, 0.95f),
                                    Vec2(-0.3f, 0.75f)};
  return unite(d, polygon(p, beam));
}

float sound(Vec2 p) {
  const std::array<Vec2, 6> speaker = {Vec2(-0.85f, -0.28f), Vec2(-0.85f, 0.28f),
                                       Vec2(-0.45f, 0.28f),  Vec2(0.05f, 0.72f),
                                       Vec2(0.05f, -0.72f),  Vec2(-0.45f, -0.28f)};
  float d = polygon(p, speaker) - 0.03f;
  float waves = unite(ring(p, {0.05f, 0}, 0.38f, 0.12f), ring(p, {0.05f, 0}, 0.7f, 0.12f));
  float angle = std::atan2(p.y, p.x - 0.05f);
  // Keeps the arcs within 0.8 radians of straight right, seen from their own centre; elsewhere
  // they are pushed outside.
  waves = std::abs(angle) < 0.8f ? waves : std::max(waves, 0.1f);
  return unite(d, waves);
}

float check(Vec2 p) {
  return unite(segment(p, {-0.62f, 0.02f}, {-0.18f, -0.48f}, 0.14f),
               segment(p, {-0.18f, -0.48f}, {0.68f, 0.6f}, 0.14f));
}

float bolt(Vec2 p) {
  const std::array<Vec2, 6> v = {Vec2(0.18f, 0.95f),  Vec2(-0.55f, -0.08f), Vec2(-0.05f, -0.08f),
                                 Vec2(-0.2f, -0.95f), Vec2(0.55f, 0.12f),   Vec2(0.05f, 0.12f)};
  return polygon(p, v) - 0.02f;
}

float shapeDistance(int index, float x, float y);

} // namespace

// The span points into a shared list that is refilled when the number of added shapes changes, so
// don't hold it across additions.
std::span<const std::string_view> spriteNames() {
  // The built-in names, then the added ones (rebuilt when more were added).
  static std::vector<std::string_view> all;
  const auto& added = addedSpriteShapes();
  if (all.size() != Names.size() + added.size()) {
    all.assign(Names.begin(), Names.end());
    for (const NamedSpriteShape& s : added)
      all.push_back(s.name);
  }
  return all;
}

// The first match wins, so a built-in name hides an added shape of the same name. Returns -1 for
// an unknown name.
int spriteIndex(std::string_view name) {
  const auto names = spriteNames();
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  return -1;
}

float spriteDistance(int index, float x, float y) {
  // Shapes are drawn on a unit square and shrunk a little, so that every icon keeps a
  // margin wider than the distance field's spread inside its cell.
  constexpr float Scale = 0.86f;
  // Dividing the point shrinks the shape, and multiplying the result brings the distance back to
  // cell units. The circle of radius 0.9 ends at 0.774, so the point (1, 0) gives (1.163 - 0.9) *
  // 0.86 = 0.226, the true gap.
  return shapeDistance(index, x / Scale, y / Scale) * Scale;
}

namespace {
float shapeDistance(int index, float x, float y) {
  const Vec2 p{x, y};
  switch (index) {
  case 0: return arrowLeft(p);
  case 1: return arrowLeft({-x, y});
  // A quarter turn of the sample point: the upward tip at (0, 0.85) is looked up at (-0.85, 0),
  // the tip of the left arrow.
  case 2: return arrowLeft({-y, x});
  case 3:
    return unite(box(p, {-0.32f, 0}, {0.17f, 0.72f}, 0.06f),
                 box(p, {0.32f, 0}, {0.17f, 0.72f}, 0.06f));
  case 4: {
    const std::array<Vec2, 3> tri = {Vec2(-0.5f, 0.78f), Vec2(-0.5f, -0.78f), Vec2(0.82f, 0.0f)};
    return polygon(p, tri) - 0.05f;
  }
  case 5:
    return unite(box(p, {0, 0}, {0.72f, 0.17f}, 0.05f), box(p, {0, 0}, {0.17f, 0.72f}, 0.05f));
  case 6: return box(p, {0, 0}, {0.72f, 0.17f}, 0.05f);
  case 7: {
    const std::array<Vec2, 3> roof = {Vec2(-0.92f, 0.05f), Vec2(0.0f, 0.88f), Vec2(0.92f, 0.05f)};
    float d = unite(polygon(p, roof) - 0.03f, box(p, {0, -0.38f}, {0.6f, 0.48f}));
    return cut(d, box(p, {0, -0.55f}, {0.17f, 0.32f}));
  }
  case 8: return restart(p);
  case 9: return lock(p);
  case 10: return star(p);
  case 11: return trophy(p);
  case 12: return gear(p);
  case 13: return music(p);
  case 14: return sound(p);
  case 15: return circle(p, {0, 0}, 0.9f);
  case 16: return check(p);
  case 17: return bolt(p);
  case 18: // a cross, for closing
    return unite(segment(p, {-0.62f, -0.62f}, {0.62f, 0.62f}, 0.15f),
                 segment(p, {-0.62f, 0.62f}, {0.62f, -0.62f}, 0.15f));
  default: {
    const auto& added = addedSpriteShapes();
    const size_t i = static_cast<size_t>(index) - Names.size();
    // A negative index wraps in `i`, so its sign is tested first. An unknown index, such as -1
    // from spriteIndex, reads as far outside and leaves the cell blank.
    return index >= 0 && i < added.size() ? added[i].shape(x, y) : 1e3f;
  }
  }
}
} // namespace

// Fills `size` rows of `size` bytes, top row first, with `stride` bytes from one row to the next;
// bytes between rows are left alone. `spread` is in pixels and must be above zero, since it
// divides the distance.
void rasteriseSprite(int index, int size, float spread, uint8_t* out, int stride) {
  if (size <= 0 || !out) return;
  const float unitsPerPixel = 2.0f / static_cast<float>(size);
  const auto texel = [&](int row, int col) {
    const float y = 1.0f - (static_cast<float>(row) + 0.5f) * unitsPerPixel;
    const float x = -1.0f + (static_cast<float>(col) + 0.5f) * unitsPerPixel;
    const float dPixels = spriteDistance(index, x, y) / unitsPerPixel;
    // The outline maps to one half, and `spread` pixels inside or outside reach 255 or 0. With a
    // spread of 4, a point 2 pixels outside gives 0.5 - 2/8 = 0.25, stored as 64.
    const float v = std::clamp(0.5f - dPixels / (2.0f * spread), 0.0f, 1.0f);
    return static_cast<uint8_t>(v * 255.0f + 0.5f);
  };
  // Most of a cell is far from the shape's edge. The distance changes by at most a pixel per
  // pixel, so a block whose centre lies further than the spread plus its half diagonal (and
  // a pixel of margin) is wholly outside or wholly inside: it is filled without measuring.
  constexpr int Block = 8;
  // 0.7072 is half the square root of 2, rounded up. With a spread of 4 the reach is 4 + 5.66 + 1,
  // about 10.7 pixels.
  const float reach = spread + static_cast<float>(Block) * 0.7072f + 1.0f;
  for (int by = 0; by < size; by += Block)
    for (int bx = 0; bx < size; bx += Block) {
      // Blocks at the right and bottom are clipped to the cell, and the centre is taken from the
      // clipped edges: at size 20 the last block covers 16 to 20 with its centre at 18.
      const int ey = std::min(size, by + Block), ex = std::min(size, bx + Block);
      const float cy = 1.0f - static_cast<float>(by + ey) * 0.5f * unitsPerPixel;
      const float cx = -1.0f + static_cast<float>(bx + ex) * 0.5f * unitsPerPixel;
      const float d = spriteDistance(index, cx, cy) / unitsPerPixel;
      const bool outside = d >= reach, inside = d <= -reach;
      for (int row = by; row < ey; ++row)
        for (int col = bx; col < ex; ++col)
          out[row * stride + col] = outside ? uint8_t{0} : inside ? uint8_t{255} : texel(row, col);
    }
}

} // namespace gallop::render
