/*
 * Works through the menus one action at a time: update lifts the previous tap's finger, waits out
 * the pause, then act picks an action from the first panel it finds. A tap spans at least two
 * frames, since press only puts the finger down and a later update lifts it. Name entry takes
 * three actions in turn: focus the field, type, save.
 */
#include "game/autopilot/menu_pilot.h"

#include "engine/runtime/engine.h"
#include "engine/ui/input_field.h"

namespace gallop::game {

namespace {

bool visible(const char* panel) { return engine().find(panel) != nullptr; }

} // namespace

void MenuPilot::update() {
  Engine& e = engine();
  if (taps_.release()) return;
  if (e.time.unscaledTime < nextAt_) return;
  // A failed action leaves nextAt_ alone, so act tries again on the next update.
  if (act()) {
    ++actions;
    nextAt_ = e.time.unscaledTime + pause;
  }
}

bool MenuPilot::tap(const char* name) { return taps_.press(name); }

bool MenuPilot::act() {
  if (visible("PanelMenu")) return tap("Button_Play");
  if (visible("PanelPlayer")) {
    SceneObject* o = engine().find("InputPlayerName");
    InputField* field = o ? o->get<InputField>() : nullptr;
    if (!field) return false;
    // Tested before focus, so the name is not typed again if the field loses focus.
    if (typed_) return tap("Button_Save");
    if (!field->focused()) return tap("InputPlayerName");
    engine().input.text += playerName; // the focused field takes it in this frame
    typed_ = true;
    return true;
  }
  // The first open track, in the order the tracks open (on the menu or the quick-race screen).
  if (visible("PanelSelection"))
    return tap("Button_DesertOpen") || tap("Button_MountainOpen") || tap("Button_SnowOpen") ||
           tap("ButtonDesert") || tap("ButtonMountainOpen") || tap("ButtonSnowOpen");
  if (visible("PanelBoosters")) return tap("Button_BoostOk");
  if (visible("PanelBooster")) return tap("ButtonOk");
  if (visible("PanelError")) return tap("Button_ErrorOk") || tap("ButtonErrorOk");
  if (visible("PanelQuitMenu")) return tap("Button_No");
  if (visible("PanelSetting")) return tap("Button_SettingBack");
  if (visible("PanelState")) return tap("Button_StateBack");
  return false;
}

} // namespace gallop::game
