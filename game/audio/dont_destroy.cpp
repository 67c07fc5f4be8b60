/*
 * Marks the object at start, skipping one that already survives loads.
 */
#include "game/audio/dont_destroy.h"

#include "engine/runtime/engine.h"

namespace gallop::game {

void DontDestroy::start() {
  if (!object().survivesLoads()) engine().scenes.keepAcrossLoads(object());
}

} // namespace gallop::game
