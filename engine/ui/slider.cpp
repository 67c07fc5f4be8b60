/*
 * Keeps a bar's value within its ends: both setters clamp what they store, and setFromPointer
 * turns a pixel into a value and passes it to setValue, so dragging notifies listeners as code
 * does.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

namespace gallop {

float Slider::clamp(float v) const {
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  return std::clamp(v, lo, hi);
}

void Slider::setValueWithoutNotify(float v) {
  if (std::isnan(v)) return;
  value_ = clamp(v);
}

void Slider::setValue(float v) {
  if (std::isnan(v)) return;
  float c = clamp(v);
  if (c == value_) return;
  value_ = c;
  const size_t n = onValueChanged.size();
  for (size_t i = 0; i < n && i < onValueChanged.size(); ++i)
    if (onValueChanged[i]) onValueChanged[i](c);
}

float Slider::normalized() const {
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  if (hi == lo) return 0.0f;
  // The public ends may have moved since value_ was stored, so the fraction is clamped too: 5 with
  // ends now 0 and 2 gives 1, not 2.5.
  return std::clamp((value_ - lo) / (hi - lo), 0.0f, 1.0f);
}

void Slider::setFromPointer(float pixelX, float barLeft, float barWidth) {
  if (!(barWidth > 0.0f)) return;
  float t = std::clamp((pixelX - barLeft) / barWidth, 0.0f, 1.0f);
  setValue(minValue + (maxValue - minValue) * t);
}

} // namespace gallop
