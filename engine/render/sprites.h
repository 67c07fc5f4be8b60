#pragma once
// Procedural UI sprites: each named icon is a signed distance shape, rasterised once into
// a square of the UI atlas as a distance field (0.5 on the edge, more inside), so it stays
// crisp at any size and takes any tint. Pure CPU code: no GL.

#include <cstdint>
#include <span>
#include <string_view>

namespace gallop::render {

// Every sprite name, in atlas order: the built-in icons, then the shapes the game added
// (see engine/ui/sprite_shapes.h).
std::span<const std::string_view> spriteNames();
// Index of a sprite in spriteNames(), or -1 for an unknown name.
int spriteIndex(std::string_view name);
// Signed distance of sprite `index` at (x, y) in its unit square (-1..1, y up); negative
// inside. An out-of-range index is empty everywhere.
float spriteDistance(int index, float x, float y);
// Rasterises sprite `index` into a size × size distance field (row 0 at the top); `spread`
// is the distance in pixels from the edge to full inside or full outside. `out` points at
// the top-left byte, rows `stride` bytes apart.
void rasteriseSprite(int index, int size, float spread, uint8_t* out, int stride);

} // namespace gallop::render
