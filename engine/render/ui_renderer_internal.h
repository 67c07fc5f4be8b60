#pragma once
// Helpers shared by the UI renderer's source files (internal to engine/render):
// ui_renderer.cpp (set-up, the quads and the draw), ui_renderer_labels.cpp (text layout and
// the label atlas), ui_renderer_groups.cpp (the group atlas) and ui_renderer_kept.cpp (the
// kept copy of a still frame).

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdint>

namespace gallop::render::ui_internal {

// A label atlas that fills again within this many frames of starting afresh grows: the
// labels on screen then change faster than composing them anew is worth. Filling more slowly,
// it starts afresh at its size, so a long race of changing labels does not grow it.
inline constexpr long LabelResetFrames = 60;
// A group atlas grows only when it fills again this soon, which the groups on screen alone
// do: composing a screen's groups anew costs about one frame of drawing them piece by piece,
// so images of groups that changed (a rank board after each overtaking) never make it grow.
inline constexpr long GroupRefillFrames = 2;
// Draws in a row a group must look the same before it is composed: on a still backdrop, and
// over a 3D view, where a composition costs the next frame a wait (see overWorld).
inline constexpr long GroupHoldFrames = 2;
inline constexpr long HudGroupHoldFrames = 30;

// A colour channel from 0..1 to a byte, rounded.
inline uint8_t byteOf(float v) {
  return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Gives the bound 2D texture fresh RGBA storage of width × height, sampled texel for texel
// (nearest, clamped): the label and group atlases. `texels` (row-major, or none) fills it.
inline void makeAtlasTexture(int width, int height, const uint8_t* texels = nullptr) {
  if (texels) glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

} // namespace gallop::render::ui_internal
