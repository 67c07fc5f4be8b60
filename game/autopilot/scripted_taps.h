#pragma once
// ScriptedTaps: taps and typing from the command line (--press NAME@SECONDS,
// --type TEXT@SECONDS). At its time each tap goes through the same pointer path as a
// finger; typed text goes to the focused text field. A name that matches no visible control
// logs a warning. Times are seconds of real run time since the start.

#include "engine/core/component.h"
#include "game/autopilot/pointer_taps.h"

#include <string>
#include <vector>

namespace gallop::game {

class ScriptedTaps : public ComponentOf<ScriptedTaps> {
public:
  struct Step {
    std::string text; // the control's name or label (a tap), or the text to type
    double at = 0;    // seconds since the start
    bool typing = false;
  };
  // --- settings -------------------------------------------------------------------------
  std::vector<Step> steps; // in any order; each runs once, at or after its time

  // Counts of what happened, for tests and reports.
  int tapped = 0;
  int missed = 0;
  int typed = 0;

  // --- callbacks ------------------------------------------------------------------------
  // Orders the steps by time.
  void awake() override;
  // Lifts the last tap's finger, then runs the steps that are due (one tap per frame: a
  // second tap due in the same frame waits for the next).
  void update() override;

private:
  PointerTaps taps_;
  size_t next_ = 0;
};

} // namespace gallop::game
