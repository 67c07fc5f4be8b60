#pragma once
// SpriteRenderer: a 2D picture that shows one sprite out of a list, such as a menu
// background. It draws over its object's rectangle when it sits under a Canvas (give it a
// stretched RectTransform for a full-screen background); it never takes pointers.

#include "engine/core/component.h"
#include "engine/core/math.h"

#include <string>
#include <vector>

namespace gallop {

class SpriteRenderer : public ComponentOf<SpriteRenderer> {
public:
  std::vector<std::string> sprites;   // named procedural sprites to choose from
  int index = 0;                      // the one shown; out of range shows nothing
  Vec4 color{1.0f, 1.0f, 1.0f, 1.0f}; // RGBA tint 0..1

  // The sprite shown, or an empty name when `index` is outside the list.
  const std::string& sprite() const;
};

} // namespace gallop
