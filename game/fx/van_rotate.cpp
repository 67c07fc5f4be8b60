/*
 * Adds one fixed local y rotation per update, keeping no angle itself.
 */
#include "game/fx/van_rotate.h"

#include "engine/core/scene_object.h"

namespace gallop::game {

void VanRotate::update() { object().rotateLocal({0.0f, DegreesPerFrame, 0.0f}); }

} // namespace gallop::game
