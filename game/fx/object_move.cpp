/*
 * Shifts the object along z by a step scaled with frame time, leaving x and y.
 */
#include "game/fx/object_move.h"

#include "engine/runtime/engine.h"

namespace gallop::game {

void ObjectMove::update() {
  (void)activeWaypointIndex;
  SceneObject& o = object();
  o.setPosition(o.position() - Vec3(0.0f, 0.0f, timeToReachTarget * engine().time.deltaTime));
}

} // namespace gallop::game
