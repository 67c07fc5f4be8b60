#pragma once
// TouchControls: on-screen left and right arrows. While its object is active it reports
// the left and right arrow keys as held while a pointer holds an arrow (and, as a keyboard
// fallback, while the arrow keys are held). Inactive, it is hidden and takes no input.

#include "engine/core/component.h"

namespace gallop {

class TouchControls : public ComponentOf<TouchControls> {
public:
  // True while the left (right) arrow is held, this frame.
  bool leftHeld() const;
  bool rightHeld() const;
};

// Left/right held as the game sees it: from active touch controls where present,
// otherwise from the keyboard arrows (and A/D, the controller's d-pad and stick).
bool steeringLeftHeld();
bool steeringRightHeld();

} // namespace gallop
