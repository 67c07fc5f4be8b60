/*
 * Repeats the switch-off every frame because GameMusic's own awake and start can turn the music
 * object on again.
 */
#include "game/audio/menu_music_mute.h"

#include "game/audio/game_music.h"

namespace gallop::game {

void MenuMusicMute::start() { mute(); }

void MenuMusicMute::update() { mute(); }

void MenuMusicMute::mute() {
  GameMusic* holder = GameMusic::instance.get();
  if (!holder) return;
  if (SceneObject* m = holder->Music.get(); m && m->activeSelf()) m->setActive(false);
}

} // namespace gallop::game
