#pragma once
// PlayerNames: a name label floating over a horse. The label's scene-object name ends in the
// horse's slot digit; the label shows that slot's stored name and follows its anchor (this
// component's object) on the screen every frame.

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/text.h"

namespace gallop::game {

class PlayerNames : public ComponentOf<PlayerNames> {
public:
  Handle<Text> PlayersLables;    // the label; its object's name ends in the slot digit
  Vec3 offset{0.0f, 4.2f, 0.0f}; // metres above the anchor where the label floats

  void start() override;
  void update() override;
};

} // namespace gallop::game
