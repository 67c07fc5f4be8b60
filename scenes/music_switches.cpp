#include "scenes/music_switches.h"

#include "art/clips.h"
#include "engine/audio/audio_source.h"
#include "engine/prefs/prefs.h"
#include "engine/runtime/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/audio/menu_music_mute.h"
#include "game/audio/music_manager.h"
#include "game/state/keys.h"
#include "scenes/ui_kit.h"

namespace gallop::scenes {

namespace {

namespace pal = palette;
using game::MusicManager;

// A round switch with two looks: the icon bright while on, dim and marked "OFF" while off.
void quickSwitch(SceneObject& parent, const char* name, Vec2 anchor, Vec2 offset, const char* icon,
                 Handle<MusicManager> manager, void (MusicManager::*op)(),
                 Handle<SceneObject>& onLook, Handle<SceneObject>& offLook) {
  Button& b =
      button(parent, name, at(anchor, offset, {72, 72}), "", "", pal::PanelLight, [manager, op] {
        if (MusicManager* m = manager.get()) (m->*op)();
      });
  SceneObject& on = b.object().addChild("On");
  on.add<RectTransform>().stretch();
  image(on, "Icon", at({0.5f, 0.5f}, {0, 0}, {44, 44}), icon, pal::White).raycastTarget = false;
  SceneObject& off = b.object().addChild("Off");
  off.add<RectTransform>().stretch();
  image(off, "Icon", at({0.5f, 0.5f}, {0, -8}, {34, 34}), icon, {1, 1, 1, 0.4f}).raycastTarget =
      false;
  label(off, "Label", at({0.5f, 1}, {0, -12}, {70, 22}), "OFF", 16, pal::Stop, Text::Align::Center,
        true);
  off.setActive(false);
  onLook.reset(&on);
  offLook.reset(&off);
}

} // namespace

void addRaceMusic(Scene& scene) {
  // The race music plays only with the menu's music switch on (a disabled source stays
  // silent), and the manager's own switch can pause it during the race.
  SceneObject& music = scene.create("RaceMusic");
  auto& source = music.add<AudioSource>();
  source.clip = art::synthClip("music_race");
  source.loop = true;
  source.volume = 0.45f;
  source.playOnEnable = false;
  source.setEnabled(engine().prefs().getInt(game::keys::Music, game::keys::MusicDefault) == 1);
  auto& manager = music.add<MusicManager>();
  music.add<game::MenuMusicMute>();

  SceneObject* pause = nullptr;
  for (auto& root : scene.roots())
    if ((pause = root->findDescendant("PanelPause"))) break;
  SceneObject* card = pause ? pause->child("Card") : nullptr;
  if (!card) return;
  Handle<MusicManager> h(&manager);
  // One in each top corner of the card, clear of its title.
  quickSwitch(*card, "Button_MusicOnOff", {0, 0}, {56, 56}, "music", h, &MusicManager::MusicOnOff,
              manager.MusicOn, manager.MusicOff);
  quickSwitch(*card, "Button_SoundOnOff", {1, 0}, {-56, 56}, "sound", h, &MusicManager::SoundOnOff,
              manager.SoundOn, manager.SoundOff);
}

} // namespace gallop::scenes
