#pragma once
// RaceKeys: the keyboard and controller shortcuts of the race buttons. A key acts only
// through the on-screen button it stands for, as a click on it, so it does nothing while
// that button is hidden or greyed out: Space or Up (pad A) clicks JUMP, Z the zoom button,
// and Esc or P (pad Start) clicks RESUME when it shows, else the pause button. Steering
// keys stand for the touch controls' arrows (see steeringLeftHeld).

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/button.h"

namespace gallop::game {

class RaceKeys : public ComponentOf<RaceKeys> {
public:
  // --- settings (set by the scene builder) ----------------------------------------------
  Handle<Button> jumpButton;   // the JUMP button on "PanelGame"
  Handle<Button> zoomButton;   // the zoom button on "PanelGame"
  Handle<Button> pauseButton;  // the pause button on "PanelGame"
  Handle<Button> resumeButton; // the RESUME button on "PanelPause"

  // Clicks the buttons whose keys went down this step.
  void update() override;
};

} // namespace gallop::game
