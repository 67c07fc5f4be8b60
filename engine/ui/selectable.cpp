/*
 * The pressed look holds only while the stored frame number equals the current one;
 * non-interactable overrides it.
 */
#include "engine/ui/selectable.h"

#include "engine/core/world.h"

namespace gallop {

bool Selectable::pressed() const {
  return World::exists() && pressedFrame_ == world().time.frameCount;
}

Vec4 Selectable::tint() const {
  if (!interactable) return disabledColor;
  return pressed() ? pressedColor : normalColor;
}

} // namespace gallop
