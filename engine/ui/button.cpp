#include "engine/ui/button.h"

namespace gallop {

void Button::click() {
  if (!interactable || !isActiveAndEnabled()) return;
  // By index over the count at the start: a callback may add callbacks (they wait for
  // the next click) without invalidating the walk.
  const size_t n = onClick.size();
  for (size_t i = 0; i < n && i < onClick.size(); ++i)
    if (onClick[i]) onClick[i]();
}

} // namespace gallop
