#pragma once
// DontDestroy: makes the scene object it is attached to survive scene loads.

#include "engine/core/component.h"

namespace gallop::game {

class DontDestroy : public ComponentOf<DontDestroy> {
public:
  // Marks its own (root) scene object to survive scene loads; nothing else.
  void start() override;
};

} // namespace gallop::game
