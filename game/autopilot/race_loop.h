#pragma once
// RaceLoop: counts the races the player's horse finishes in one run and, with a target, keeps
// racing until that many are done: after each finish it waits for the results board, then
// presses RACE AGAIN, or MENU after every tenth race (where the menu pilot starts the next
// one through the menu), so one process goes through restarts and scene loads; a lost race is
// retried and not counted. At the target it quits.

#include "engine/core/component.h"

#include <functional>

namespace gallop::game {

class RaceLoop : public ComponentOf<RaceLoop> {
public:
  int target = 0;         // races to run before quitting (0: only count)
  int homeEvery = 10;     // MENU instead of RACE AGAIN after every this many races
  int waitSteps = 150;    // steps between a finish and the button press (results shown)
  int menuWaitSteps = 30; // steps on the main menu before the track is started again
  std::function<void(int)> onRaceFinished; // called with the count after each finish

  void lateUpdate() override;
  // Races finished so far in this run.
  int races() const { return races_; }

private:
  // Clicks the active button of that name; false when none is shown.
  static bool press(const char* name);

  int races_ = 0;
  bool counted_ = false;  // the current race's finish is counted
  bool lostSeen_ = false; // the current race was lost and its RETRY is on the way
  int wait_ = 0;          // steps left before the next press or load
  std::string track_;     // the track scene the loop started the races on
};

} // namespace gallop::game
