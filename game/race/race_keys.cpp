#include "game/race/race_keys.h"

#include "engine/runtime/engine.h"
#include "game/race/game_manager.h"
#include "game/race/movement.h"

namespace gallop::game {

namespace {

bool visible(const char* name) {
  SceneObject* o = engine().find(name);
  return o && o->activeInHierarchy();
}

} // namespace

void RaceKeys::update() {
  GameManager* gm = GameManager::Instance.get();
  if (!gm) return;
  const Input& in = engine().input;
  if (in.textInputWanted) return; // typing into a field is not a shortcut

  const bool racing = visible("PanelGame");
  if (racing &&
      (in.wasPressed(Key::Space) || in.wasPressed(Key::Up) || in.padWasPressed(PadButton::A)))
    gm->Button_Jump();
  if (racing && in.wasPressed(Key::Z)) gm->Button_Zoom();
  if (in.wasPressed(Key::Escape) || in.wasPressed(Key::P) || in.padWasPressed(PadButton::Start)) {
    if (visible("PanelPause"))
      gm->Button_Resume();
    else if (racing)
      gm->Button_Paused();
  }
}

} // namespace gallop::game
