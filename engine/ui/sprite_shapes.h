#pragma once
// Sprite shapes a game adds to the UI's built-in icons: each is a signed distance function
// over its unit square, drawn by name like the built-in ones (Image::sprite). Add them
// before the renderer starts; it rasterises every shape into its atlas once.

#include "engine/core/math.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace gallop {

// Signed distance at (x, y) in the sprite's unit square (-1..1, y up); negative inside.
using SpriteShape = float (*)(float x, float y);

// A shape under its name.
struct NamedSpriteShape {
  std::string name;
  SpriteShape shape;
};

// Most shapes a game can add (the atlas has room for this many beyond the built-in ones).
inline constexpr size_t MaxAddedSpriteShapes = 12;

// Adds a shape under `name`; false (logged) for an empty name or shape, a name already
// added, or once MaxAddedSpriteShapes are in.
bool addSpriteShape(std::string name, SpriteShape shape);
// The added shapes, in the order they were added.
const std::vector<NamedSpriteShape>& addedSpriteShapes();

// Building blocks for shapes: signed distances of primitives and their combinations.
namespace sdf {

inline float circle(Vec2 p, Vec2 c, float r) { return glm::length(p - c) - r; }

inline float box(Vec2 p, Vec2 c, Vec2 half, float round = 0.0f) {
  Vec2 d = glm::abs(p - c) - half + Vec2(round);
  return glm::length(glm::max(d, Vec2(0.0f))) + std::min(std::max(d.x, d.y), 0.0f) - round;
}

inline float segment(Vec2 p, Vec2 a, Vec2 b, float r) {
  Vec2 pa = p - a, ba = b - a;
  float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
  return glm::length(pa - ba * h) - r;
}

// Exact signed distance to a simple polygon (convex or not).
template <size_t N> inline float polygon(Vec2 p, const std::array<Vec2, N>& v) {
  float d = glm::dot(p - v[0], p - v[0]);
  float s = 1.0f;
  for (size_t i = 0, j = N - 1; i < N; j = i, ++i) {
    Vec2 e = v[j] - v[i];
    Vec2 w = p - v[i];
    Vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
    d = std::min(d, glm::dot(b, b));
    bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}

inline float ring(Vec2 p, Vec2 c, float r, float width) {
  return std::abs(glm::length(p - c) - r) - width * 0.5f;
}

inline float unite(float a, float b) { return std::min(a, b); }
inline float cut(float a, float b) { return std::max(a, -b); }
inline float meet(float a, float b) { return std::max(a, b); }

inline Vec2 rotate(Vec2 p, float a) {
  float c = std::cos(a), s = std::sin(a);
  return {c * p.x - s * p.y, s * p.x + c * p.y};
}

} // namespace sdf

} // namespace gallop
