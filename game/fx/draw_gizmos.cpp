/*
 * Submits one debug sphere at the object's current position, so the marker follows it.
 */
#include "game/fx/draw_gizmos.h"

#include "engine/core/debug_draw.h"
#include "engine/core/scene_object.h"

namespace gallop::game {

void DrawGizmos::onDrawGizmos(DebugDraw& out) const {
  out.solidSphere(object().position(), 1.0f, {1.0f, 0.0f, 0.0f, 1.0f});
}

} // namespace gallop::game
