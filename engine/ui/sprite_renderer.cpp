/*
 * Picks a name by index, falling back to a static empty string so the returned reference stays
 * valid.
 */
#include "engine/ui/sprite_renderer.h"

namespace gallop {

const std::string& SpriteRenderer::sprite() const {
  static const std::string none;
  if (index < 0 || static_cast<size_t>(index) >= sprites.size()) return none;
  return sprites[static_cast<size_t>(index)];
}

} // namespace gallop
