#include "game/audio/music_manager.h"

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/named_methods.h"
#include "engine/prefs/prefs.h"
#include "engine/runtime/engine.h"
#include "game/state/keys.h"

namespace gallop::game {

namespace {

constexpr std::string_view True = "True";
constexpr std::string_view False = "False";

// "False" stays "False"; anything else (nothing stored included) becomes "True".
void normalise(Prefs& prefs, std::string_view key) {
  const bool off = prefs.getString(key, "") == False;
  prefs.setString(key, off ? False : True);
}

} // namespace

void MusicManager::start() {
  if (AudioSource* s = source()) s->play();
  Prefs& prefs = engine().prefs();
  normalise(prefs, keys::MusicOn);
  normalise(prefs, keys::SoundOn);
  // One save for both switches, and none when the store already held them: a save flushes
  // the disk twice, which a start that changed nothing need not wait for.
  if (prefs.dirty()) (void)prefs.save(); // a failure is logged; the next save tries again
}

void MusicManager::update() {
  Prefs& prefs = engine().prefs();
  const std::string_view sound = prefs.getString(keys::SoundOn, "");
  if (sound == True) {
    show(SoundOn, true);
    show(SoundOff, false);
    setListeners(true);
  } else if (sound == False) {
    setListeners(false);
    show(SoundOn, false);
    show(SoundOff, true);
  }

  const std::string_view music = prefs.getString(keys::MusicOn, "");
  AudioSource* s = source();
  if (music == True) {
    show(MusicOn, true);
    show(MusicOff, false);
    // A paused piece carries on where it stopped rather than starting over.
    if (s && s->isPaused())
      s->resume();
    else if (s && !s->isPlaying())
      s->play();
  } else if (music == False) {
    show(MusicOn, false);
    show(MusicOff, true);
    if (s && s->isPlaying()) s->pause();
  }
}

void MusicManager::SoundOnOff() { flip(keys::SoundOn, SoundOn, SoundOff); }

void MusicManager::MusicOnOff() { flip(keys::MusicOn, MusicOn, MusicOff); }

void MusicManager::flip(std::string_view key, const Handle<SceneObject>& onMark,
                        const Handle<SceneObject>& offMark) {
  Prefs& prefs = engine().prefs();
  const std::string_view now = prefs.getString(key, "");
  if (now == True) {
    show(onMark, false);
    show(offMark, true);
    prefs.setString(key, False);
  } else if (now == False) {
    show(onMark, true);
    show(offMark, false);
    prefs.setString(key, True);
  } else {
    return; // a text the game never writes: left alone until the next start
  }
  (void)prefs.save(); // a failure is logged by the store, and its next save tries again
}

bool MusicManager::invoke(std::string_view method) {
  static constexpr NamedMethod<MusicManager> Handlers[] = {
      {"SoundOnOff", &MusicManager::SoundOnOff},
      {"MusicOnOff", &MusicManager::MusicOnOff},
  };
  return invokeNamed(*this, Handlers, method);
}

AudioSource* MusicManager::source() const { return object().get<AudioSource>(); }

void MusicManager::show(const Handle<SceneObject>& o, bool on) {
  if (SceneObject* p = o.get(); p && p->activeSelf() != on) p->setActive(on);
}

void MusicManager::setListeners(bool on) {
  Engine& e = engine();
  for (Scene* scene : {&e.scenes.active(), &e.scenes.persistent()}) {
    listeners_.clear();
    scene->componentsOf(listeners_);
    for (AudioListener* l : listeners_)
      if (l->enabled() != on) l->setEnabled(on);
  }
}

} // namespace gallop::game
