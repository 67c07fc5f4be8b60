#pragma once
// The menu's painted backgrounds: three landscapes, one per track (desert dunes with cacti,
// mountain peaks with pines, snowy peaks with snowy pines), each painted as a few tinted
// silhouette layers from the shapes added here. The sky is the scene's own gradient.

#include "engine/core/math.h"

#include <span>
#include <string_view>

namespace gallop::art {

// Cells of a layer stand this fraction of their size apart: each shape repeats exactly that
// far, and the overlap hides the soft edges of the cells.
inline constexpr float BackgroundCellStep = 0.86f;

// One silhouette layer of a picture: a shape repeated in square cells side by side across
// the screen's width (each shape joins its neighbours seamlessly), cells of `size`
// reference units whose bottom edge sits at `bottom` (a fraction of the screen's height).
struct BackgroundLayer {
  std::string_view shape;
  Vec4 colour;
  float bottom;
  float size;
};

// A picture: its name, the faint far shape the scene's background renderer shows, and its
// coloured layers, back to front.
struct BackgroundPicture {
  std::string_view name;
  std::string_view farShape;
  std::span<const BackgroundLayer> layers;
};

// Adds the background shapes to the UI's sprites (once; again does nothing). Call before
// the renderer starts.
void addBackgroundShapes();

// The three pictures, in track order.
std::span<const BackgroundPicture> menuBackgrounds();

} // namespace gallop::art
