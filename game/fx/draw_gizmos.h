#pragma once
// DrawGizmos: a debug marker, a solid red sphere of radius 1 at its object, drawn in the
// debug overlay only; nothing shows in the game view.

#include "engine/core/component.h"

namespace gallop::game {

class DrawGizmos : public ComponentOf<DrawGizmos> {
public:
  // Adds the red sphere.
  void onDrawGizmos(DebugDraw& out) const override;
};

} // namespace gallop::game
