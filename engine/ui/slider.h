#pragma once
// Slider: a value clamped between min and max, drawn as a bar; optionally draggable.

#include "engine/core/component.h"
#include "engine/core/math.h"

#include <functional>
#include <vector>

namespace gallop {

class Slider : public ComponentOf<Slider> {
public:
  float minValue = 0.0f;    // lower end
  float maxValue = 1.0f;    // upper end
  bool interactable = false; // true: the player can drag it
  Vec4 backColor{0.15f, 0.15f, 0.2f, 0.9f};
  Vec4 fillColor{0.95f, 0.75f, 0.2f, 1.0f};

  float value() const { return value_; }
  // Sets the value, clamped to [minValue, maxValue]; listeners hear a change.
  void setValue(float v);
  // Fraction 0..1 of the way from min to max.
  float normalized() const;
  std::vector<std::function<void(float)>> onValueChanged;

private:
  float value_ = 0.0f;
};

} // namespace gallop
