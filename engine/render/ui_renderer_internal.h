#pragma once
// Helpers shared by the UI renderer's source files (internal to engine/render):
// ui_renderer.cpp (set-up, the quads and the draw), ui_renderer_labels.cpp (text layout and
// the label atlas), ui_renderer_groups.cpp (the group atlas) and ui_renderer_kept.cpp (the
// kept copy of a still frame).

#include <algorithm>
#include <cstdint>

namespace gallop::render::ui_internal {

// A label atlas that fills again within this many frames grows.
inline constexpr long LabelResetFrames = 600;

// A colour channel from 0..1 to a byte, rounded.
inline uint8_t byteOf(float v) {
  return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

} // namespace gallop::render::ui_internal
