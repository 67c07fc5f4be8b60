#include "art/menu_backgrounds.h"

#include "engine/ui/sprite_shapes.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace gallop::art {

namespace {

using namespace sdf;

// Every shape repeats every 2 units of shape x. The sprite cell spans a little more than
// that (its margin), so cells laid BackgroundCellStep of a cell apart overlap their soft
// edges and join into one endless landscape.
constexpr float Cell = 1.0f;
constexpr float Pi = 3.14159265f;

// x as an angle: one cell is one turn.
float turn(float x) { return x * (Pi / Cell); }

// x moved by whole cells into -Cell..Cell.
float wrapped(float x) {
  const float period = 2.0f * Cell;
  return x - period * std::floor((x + Cell) / period);
}

// Half the width a tiled shape fills. The sprite cell reaches a little further (its margin);
// that fringe is left empty so the atlas's filtering at a cell's edge finds nothing to smear
// into the neighbouring sprite or into this one from it, which showed as faint vertical
// lines where cells meet. Neighbouring cells still overlap inside this width.
constexpr float TileHalfWidth = 1.02f * Cell;

// A tiled shape, cut off at TileHalfWidth on both sides.
template <float (*Shape)(float, float)> float tile(float x, float y) {
  return std::max(Shape(x, y), std::abs(x) - TileHalfWidth);
}

// A region below a wavy line: distance measured straight up or down, scaled down a little
// so the edge stays soft where the line is steep.
float below(float y, float line) { return (y - line) * 0.7f; }

float dunes(float x, float y) {
  const float u = turn(x);
  const float line = -0.15f + 0.22f * std::sin(u + 0.5f) + 0.1f * std::sin(3.0f * u + 1.7f);
  return below(y, line);
}

// Jagged peaks: the highest of a few triangles standing on a low base.
float peaksLine(float x) {
  struct Peak {
    float at, height, slope;
  };
  static constexpr std::array<Peak, 4> Peaks{
      {{-0.8f, 0.5f, 1.7f}, {-0.25f, 0.85f, 1.4f}, {0.3f, 0.55f, 1.9f}, {0.8f, 0.95f, 1.3f}}};
  float line = -0.7f;
  for (const Peak& p : Peaks)
    line = std::max(line, p.height - std::abs(wrapped(x - p.at)) * p.slope);
  return line;
}

float peaks(float x, float y) { return below(y, peaksLine(x)); }

// The snow on the peaks: the part of each peak above its snow line.
float caps(float x, float y) {
  return meet(below(y, peaksLine(x)), below(0.48f + 0.05f * std::sin(5.0f * turn(x)), y));
}

// A row of pines of varied heights standing on a strip of ground.
float pines(float x, float y) {
  const Vec2 p{wrapped(x), y};
  float d = box(p, {0.0f, -1.0f}, {2.0f * Cell, 0.3f});
  for (int i = 0; i < 6; ++i) {
    const float h = 0.7f + 0.35f * std::abs(std::sin(2.3f * static_cast<float>(i) + 1.0f));
    const float w = 0.16f + 0.04f * static_cast<float>(i % 3);
    // Each tree also stands one cell to either side, so a tree on the seam is whole.
    for (float shift : {-2.0f * Cell, 0.0f, 2.0f * Cell}) {
      const float cx = -Cell + (2.0f * Cell / 6.0f) * (static_cast<float>(i) + 0.5f) + shift;
      // A tree lies within w of its centre line, so it is at least this far away: when that
      // is no nearer than what is already found, it cannot change the union.
      if (std::abs(p.x - cx) - w >= d) continue;
      const std::array<Vec2, 3> tree{Vec2(cx - w, -0.75f), Vec2(cx + w, -0.75f),
                                     Vec2(cx, -0.75f + h)};
      d = unite(d, polygon(p, tree));
    }
  }
  return d;
}

// Saguaro cacti: a trunk with two arms each, two of them in a cell.
float cacti(float x, float y) {
  const Vec2 p{wrapped(x), y};
  float d = box(p, {0.0f, -1.05f}, {2.0f * Cell, 0.12f});
  for (const Vec2& c : {Vec2(-0.55f, 0.1f), Vec2(0.5f, -0.2f)}) {
    // A cactus with its arms lies within 0.26 of its trunk's line (see the pines).
    if (std::abs(p.x - c.x) - 0.26f >= d) continue;
    d = unite(d, segment(p, {c.x, -1.0f}, {c.x, c.y + 0.25f}, 0.08f));
    d = unite(d, segment(p, {c.x, c.y - 0.4f}, {c.x - 0.2f, c.y - 0.4f}, 0.055f));
    d = unite(d, segment(p, {c.x - 0.2f, c.y - 0.4f}, {c.x - 0.2f, c.y - 0.08f}, 0.055f));
    d = unite(d, segment(p, {c.x, c.y - 0.6f}, {c.x + 0.19f, c.y - 0.6f}, 0.055f));
    d = unite(d, segment(p, {c.x + 0.19f, c.y - 0.6f}, {c.x + 0.19f, c.y - 0.3f}, 0.055f));
  }
  return d;
}

constexpr std::array<BackgroundLayer, 4> DesertLayers{{
    {"bg_dunes", {0.95f, 0.7f, 0.46f, 1.0f}, 0.84f, 360.0f},
    {"bg_dunes", {0.9f, 0.58f, 0.32f, 1.0f}, 0.88f, 260.0f},
    {"bg_cacti", {0.2f, 0.44f, 0.24f, 1.0f}, 0.86f, 200.0f},
    {"bg_dunes", {0.82f, 0.5f, 0.26f, 1.0f}, 0.93f, 170.0f},
}};
constexpr std::array<BackgroundLayer, 4> MountainLayers{{
    {"bg_peaks", {0.42f, 0.4f, 0.6f, 1.0f}, 0.8f, 420.0f},
    {"bg_caps", {0.96f, 0.96f, 1.0f, 1.0f}, 0.8f, 420.0f},
    {"bg_dunes", {0.33f, 0.56f, 0.32f, 1.0f}, 0.9f, 250.0f},
    {"bg_pines", {0.1f, 0.3f, 0.18f, 1.0f}, 0.88f, 190.0f},
}};
constexpr std::array<BackgroundLayer, 4> SnowLayers{{
    {"bg_peaks", {0.6f, 0.68f, 0.86f, 1.0f}, 0.8f, 420.0f},
    {"bg_caps", {1.0f, 1.0f, 1.0f, 1.0f}, 0.8f, 420.0f},
    {"bg_dunes", {0.9f, 0.94f, 1.0f, 1.0f}, 0.9f, 250.0f},
    {"bg_pines", {0.18f, 0.34f, 0.36f, 1.0f}, 0.88f, 190.0f},
}};
constexpr std::array<BackgroundPicture, 3> Pictures{{
    {"desert", "bg_dunes", DesertLayers},
    {"mountain", "bg_peaks", MountainLayers},
    {"snow", "bg_peaks", SnowLayers},
}};

} // namespace

void addBackgroundShapes() {
  for (const NamedSpriteShape& s : addedSpriteShapes())
    if (s.name == "bg_dunes") return;
  addSpriteShape("bg_dunes", tile<dunes>);
  addSpriteShape("bg_peaks", tile<peaks>);
  addSpriteShape("bg_caps", tile<caps>);
  addSpriteShape("bg_pines", tile<pines>);
  addSpriteShape("bg_cacti", tile<cacti>);
}

std::span<const BackgroundPicture> menuBackgrounds() { return Pictures; }

} // namespace gallop::art
