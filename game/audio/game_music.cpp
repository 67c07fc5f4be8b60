#include "game/audio/game_music.h"

#include "engine/prefs/prefs.h"
#include "engine/runtime/engine.h"
#include "game/state/keys.h"

namespace gallop::game {

RegisteredInstance<GameMusic> GameMusic::instance;

void GameMusic::awake() {
  Engine& e = engine();
  const int holders = e.scenes.active().countWithTag(Tag) + e.scenes.persistent().countWithTag(Tag);
  if (holders >= 2) {
    e.destroy(object()); // the earlier holder stays registered
    return;
  }
  instance.set(this);
  registered_ = true;
  followSwitch();
}

void GameMusic::start() {
  // Moving the object between scenes is left to start: awake runs while the scene's new
  // components are still being woken one by one.
  if (registered_ && !object().survivesLoads()) engine().scenes.keepAcrossLoads(object());
  followSwitch();
}

void GameMusic::followSwitch() {
  if (SceneObject* m = Music.get())
    m->setActive(engine().prefs().getInt(keys::Music, keys::MusicDefault) == 1);
}

} // namespace gallop::game
