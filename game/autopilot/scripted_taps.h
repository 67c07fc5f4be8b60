#pragma once
// ScriptedTaps: taps, swipes and typing from the command line (--press NAME@SECONDS,
// --swipe NAME@SECONDS, --type TEXT@SECONDS). At its time each tap goes through the same
// pointer path as a finger; a swipe puts a finger on the named object and draws it left
// across a third of the screen's width over half a second before lifting it; typed text
// goes to the focused text field. A name that matches nothing visible logs a warning.
// Times are seconds of real run time since the start.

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
    bool swipe = false;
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
  // Moves the finger of a swipe under way; true while it is.
  bool swiping();

  PointerTaps taps_;
  size_t next_ = 0;
  int swipeFrame_ = -1; // frames into the swipe under way; -1 for none
  Vec2 swipeFrom_{0.0f};
};

} // namespace gallop::game
