#include "game/cameras/zoom_in_out.h"

#include "engine/runtime/engine.h"
#include "engine/core/math.h"

namespace gallop::game {

void ZoomInOut::update() {
  Engine& e = engine();
  SceneObject* tgt = targetobject.get();
  // Without a target a press would start an approach toward nothing: ignore it.
  if (e.input.secondaryPressed() && tgt) movingtowardstarget = !movingtowardstarget;
  if (!movingtowardstarget) return;
  if (!tgt) {
    movingtowardstarget = false; // the target died during the approach
    return;
  }
  SceneObject& self = object();
  if (distance(self.position(), tgt->position()) > minimumDistanceFromTarget)
    self.setPosition(moveTowards(self.position(), tgt->position(), movespeed * e.time.deltaTime));
  else
    movingtowardstarget = false;
}

} // namespace gallop::game
