#include "game/autopilot/race_loop.h"

#include "engine/core/log.h"
#include "engine/runtime/engine.h"
#include "engine/ui/button.h"
#include "game/race/movement.h"

namespace gallop::game {

bool RaceLoop::press(const char* name) {
  SceneObject* o = engine().find(name);
  Button* b = o ? o->get<Button>() : nullptr;
  if (!b) return false;
  b->click();
  return true;
}

void RaceLoop::lateUpdate() {
  Engine& e = engine();
  // No race in this scene: on the menu after MENU, the menu pilot starts the next one.
  Movement* horse = Movement::Instance.get();
  if (!horse) return;
  {
    const bool finished = horse->OnDisplay || horse->move == Movement::Finished;
    SceneObject* fail = finished ? nullptr : e.find("PanelFail");
    if (!finished && !(fail && fail->activeInHierarchy())) {
      counted_ = false;
      lostSeen_ = false;
      return;
    }
    if (!finished) {
      // A lost race is not counted: RETRY after the same wait.
      if (target <= 0 || races_ >= target) return;
      if (!lostSeen_) {
        lostSeen_ = true;
        wait_ = waitSteps;
      }
      if (wait_ < 0 || wait_-- > 0) return;
      wait_ = press("Button_Restart") ? -1 : 0;
      return;
    }
    if (!counted_) {
      counted_ = true;
      ++races_;
      wait_ = waitSteps;
      Log::info("race loop: race finished (" + std::to_string(races_) + ")");
      if (onRaceFinished) onRaceFinished(races_);
      if (target > 0 && races_ >= target) e.quit();
    }
    if (target <= 0 || races_ >= target || wait_ < 0) return;
    if (wait_-- > 0) return;
    const bool home = homeEvery > 0 && races_ % homeEvery == 0;
    if (!press(home ? "Button_Home" : "Button_Restart"))
      wait_ = 0; // try again next step
    else
      wait_ = -1; // pressed for this race
  }
}

} // namespace gallop::game
