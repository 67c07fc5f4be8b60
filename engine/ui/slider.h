#pragma once
// Slider: a value clamped between min and max, drawn as a bar; optionally draggable.

#include "engine/core/component.h"
#include "engine/core/math.h"

#include <functional>
#include <vector>

namespace gallop {

class Slider : public ComponentOf<Slider> {
public:
  float minValue = 0.0f;     // lower end
  float maxValue = 1.0f;     // upper end
  bool interactable = false; // true: the player can drag it
  Vec4 backColor{0.15f, 0.15f, 0.2f, 0.9f};
  Vec4 fillColor{0.95f, 0.75f, 0.2f, 1.0f};
  float cornerRadius = 0.0f; // reference units, for the back and the fill

  float value() const { return value_; }
  // Sets the value, clamped to [minValue, maxValue]; listeners hear a change.
  // (Ends given the wrong way round are swapped; a NaN is ignored.)
  void setValue(float v);
  // The same without calling the listeners.
  void setValueWithoutNotify(float v);
  // Fraction 0..1 of the way from min to max (0 when min equals max).
  float normalized() const;
  // Sets the value from a pixel x across the bar's rectangle (dragging); listeners hear it.
  void setFromPointer(float pixelX, float barLeft, float barWidth);
  std::vector<std::function<void(float)>> onValueChanged;

private:
  float clamp(float v) const;
  float value_ = 0.0f;
};

} // namespace gallop
