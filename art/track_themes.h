#pragma once
// The track themes: one table per theme with everything that makes a track look like its
// place — the sky, sun, fog and ambient light, the ground and track colours, and the props
// that stand around the lane.

#include "engine/core/scene.h"

#include <array>
#include <string_view>

namespace gallop::art {

// Colours of a theme's ground and track surface.
struct ThemePalette {
  Vec3 ground;    // the land around the track
  Vec3 groundAlt; // patches in it
  Vec3 track;     // the racing surface
  Vec3 trackEdge; // the strips along both lane bounds
};

// The kinds of prop that stand beside the lane.
enum class PropKind { Cactus, Rock, Shrub, Pine, SnowyPine };

// One kind of near prop: picked while a uniform draw is below `upTo`.
struct NearProp {
  PropKind kind = PropKind::Rock;
  float upTo = 1.0f;    // cumulative share of the near props, 0..1
  Vec3 color{1.0f};     // rocks and shrubs; the others have their own colours
  float sizeMin = 0.6f; // rocks: size range, metres
  float sizeMax = 1.9f;
};

// The middle distance: dunes (long ridges) or domes (hills, drifts).
enum class HillKind { Dune, Dome };
// The horizon: flat-topped mesas or mountain ranges.
enum class HorizonKind { Mesa, Range };

// What stands around the lane.
struct PropTable {
  int nearCount = 0;              // near props along both sides
  std::array<NearProp, 3> near{}; // kinds by cumulative share
  int groves = 0;                 // groves of pines a little further out
  bool snowyGroves = false;       // the groves' pines carry snow
  int hills = 0;                  // hills in the middle distance
  HillKind hill = HillKind::Dome;
  Vec3 hillColor{1.0f};
  int horizon = 0; // landmarks on the horizon
  HorizonKind horizonKind = HorizonKind::Range;
  Vec3 rockColor{0.5f};     // the ranges' rock
  float snowLineMin = 0.6f; // share of a peak's height where snow starts
  float snowLineMax = 0.7f;
  int clouds = 0;        // clouds in the sky
  Vec3 cloudColor{1.0f}; // their colour (they are self-lit)
};

// Everything a theme sets.
struct TrackTheme {
  std::string_view name; // "desert", "mountain", "snow", "plain"
  Environment look;      // sky, fog, sun, ambient light, falling snow
  ThemePalette palette;  // ground and track colours
  PropTable props;       // what stands around the lane
};

// The desert track's theme: dunes, cacti and mesas under a warm sky.
const TrackTheme& desertTheme();
// The mountain track's theme: green hills, pines and snow-capped ranges.
const TrackTheme& mountainTheme();
// The snow track's theme: white ground, snowy pines and drifts, falling snow.
const TrackTheme& snowTheme();
// A plain green field with nothing around it.
const TrackTheme& plainTheme();
// The theme of that name, or the plain one.
const TrackTheme& themeNamed(std::string_view name);

} // namespace gallop::art
