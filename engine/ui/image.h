#pragma once
// Image: a coloured rectangle or a named procedural sprite filling its object's
// RectTransform, optionally rounded and partly filled (progress bars, radial timers).

#include "engine/core/component.h"
#include "engine/core/math.h"

#include <string>

namespace gallop {

class Image : public ComponentOf<Image> {
public:
  enum class FillMode { None, Horizontal, Radial };

  Vec4 color{1.0f, 1.0f, 1.0f, 1.0f}; // RGBA 0..1; multiplied by a Button's tint
  std::string sprite; // named procedural sprite ("arrow_left", "pause", ...); "" = plain rect
  float cornerRadius = 0.0f;          // reference units
  FillMode fillMode = FillMode::None; // None draws it whole
  float fillAmount = 1.0f;            // 0..1 of the fill (left to right, or clockwise from the top)
  bool raycastTarget = true;          // true: takes pointers, so it blocks whatever lies beneath
};

} // namespace gallop
