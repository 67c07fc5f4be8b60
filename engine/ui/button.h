#pragma once
// Button: runs its callbacks when clicked (pressed and released on it). An Image on the
// same object is its face; the draw list tints that Image with the pressed or disabled
// colour. The Button's RectTransform is where it takes pointers.

#include "engine/core/component.h"
#include "engine/ui/selectable.h"

#include <functional>
#include <vector>

namespace gallop {

class Button : public ComponentOf<Button>, public Selectable {
public:
  std::vector<std::function<void()>> onClick; // called in order on each click

  // Runs onClick as a click would: only while interactable and active. Callbacks added
  // during the call wait for the next click.
  void click();
  void onPointerClick() override { click(); }
};

} // namespace gallop
