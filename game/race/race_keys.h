#pragma once
// RaceKeys: the keyboard and controller shortcuts of the race buttons. Space or Up (pad A)
// jumps, Z zooms, Esc or P (pad Start) pauses during the race and resumes from the pause
// panel. Steering keys are read by the horse itself through the touch controls' fallback.

#include "engine/core/component.h"

namespace gallop::game {

class RaceKeys : public ComponentOf<RaceKeys> {
public:
  void update() override;
};

} // namespace gallop::game
