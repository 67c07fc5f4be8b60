#pragma once
// MusicManager: a self-contained music and sound switch. It plays its own audio source,
// shows an on or off indicator for each switch, and keeps its two switches under the
// string keys "MusicOn" and "SoundOn" ("True"/"False"), apart from the menu's "music" and
// "sound". Sound off disables every audio listener, so the whole game falls silent.

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/reserved.h"
#include "engine/core/scene_object.h"

#include <string_view>
#include <vector>

namespace gallop {
class AudioListener;
class AudioSource;
} // namespace gallop

namespace gallop::game {

class MusicManager : public ComponentOf<MusicManager> {
public:
  // --- settings -------------------------------------------------------------------------
  Handle<SceneObject> SoundOn;  // shown while sound is on
  Handle<SceneObject> SoundOff; // shown while sound is off
  Handle<SceneObject> MusicOn;  // shown while music is on
  Handle<SceneObject> MusicOff; // shown while music is off

  // --- operations -----------------------------------------------------------------------
  // Flips "SoundOn" between "True" and "False" (any other text: nothing) and saves.
  void SoundOnOff();
  // Flips "MusicOn" the same way; the music follows on the next frame.
  void MusicOnOff();

  // --- callbacks ------------------------------------------------------------------------
  // Starts its music, then normalises "MusicOn" and "SoundOn" ("False" stays, anything
  // else becomes "True"), saving after each.
  void start() override;
  // Shows the indicators, switches the listeners and starts or pauses the music by the
  // two stored switches.
  void update() override;
  // Calls the button handlers by name; false for an unknown name.
  bool invoke(std::string_view method) override;

private:
  AudioSource* source() const;
  static void show(const Handle<SceneObject>& o, bool on);
  // Enables or disables every audio listener of the loaded scenes.
  void setListeners(bool on);
  // One switch's flip: the key, and the indicators to show for "on" and "off".
  static void flip(std::string_view key, const Handle<SceneObject>& onMark,
                   const Handle<SceneObject>& offMark);

  std::vector<AudioListener*> listeners_ = reserved<AudioListener*>(8); // reused every frame
};

} // namespace gallop::game
