#include "engine/ui/selectable.h"

#include "engine/core/engine.h"

namespace gallop {

bool Selectable::pressed() const {
  return Engine::exists() && pressedFrame_ == engine().time.frameCount;
}

Vec4 Selectable::tint() const {
  if (!interactable) return disabledColor;
  return pressed() ? pressedColor : normalColor;
}

} // namespace gallop
