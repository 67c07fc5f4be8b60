#pragma once
// Text: a UTF-8 label drawn inside its object's RectTransform.

#include "engine/core/component.h"
#include "engine/core/math.h"

#include <string>

namespace gallop {

class Text : public ComponentOf<Text> {
public:
  enum class Align { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };
  std::string text;            // UTF-8 contents; "\n" breaks a line
  float fontSize = 28.0f;      // reference pixels (1280×720 canvas units)
  Vec4 color{1, 1, 1, 1};      // RGBA, 0..1
  Align align = Align::Center; // placement inside the rectangle
  bool wrap = true;            // wrap words at the rectangle's width
  bool bold = false;           // heavier weight
  Vec4 outline{0, 0, 0, 0};    // outline/shadow colour; alpha 0 for none
  bool raycastTarget = false;  // true: takes pointers and blocks what lies beneath
};

} // namespace gallop
