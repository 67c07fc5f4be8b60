#pragma once
// MenuPilot: the autopilot's way through the front door. On the main menu it presses what
// a player would, through the same pointer path as a finger: PLAY, the name entry on a
// fresh store (it types `playerName` and saves), the first open track, then GO. The race
// itself is left to the Autopilot. Every other screen it meets it leaves by its way back.

#include "engine/core/component.h"
#include "game/autopilot/pointer_taps.h"

#include <string>

namespace gallop::game {

class MenuPilot : public ComponentOf<MenuPilot> {
public:
  std::string playerName = "Ada"; // typed into the name entry
  float pause = 0.4f;             // real seconds between two actions, as a quick player
  int actions = 0;                // taps and typing done so far

  void update() override;

private:
  // One action for the visible menu panel; false when there was nothing to do.
  bool act();
  bool tap(const char* name);

  PointerTaps taps_;
  double nextAt_ = 0.0;
  bool typed_ = false; // the name has been typed into the entry
};

} // namespace gallop::game
