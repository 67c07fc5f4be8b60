/*
 * Runs track selection with three panels and one pending load. start reads the best positions once
 * to set the numbers and the track buttons; open tracks then put a build index in levelnumber, and
 * closed ones put a message in textError. Scene changes go through loadOnce, whose loadPending_
 * flag lets only the first accepted request through. update separately keeps the speaker object in
 * step with the music holder.
 */
#include "game/menus/racing_mode.h"

#include "engine/core/log.h"
#include "engine/core/named_methods.h"
#include "engine/prefs/prefs.h"
#include "engine/runtime/engine.h"
#include "game/audio/game_music.h"
#include "game/state/keys.h"

#include <string>

namespace gallop::game {

namespace {

// Build indices, so they must follow the order of the scenes in the build; a reordered list would
// load the wrong track without an error here.
constexpr int SplashIndex = 0;
constexpr int DesertIndex = 2;
constexpr int MountainIndex = 3;
constexpr int SnowIndex = 4;

void setActive(const Handle<SceneObject>& o, bool on) {
  if (SceneObject* p = o.get()) p->setActive(on);
}

void writeNumber(const Handle<Text>& label, int value) {
  if (Text* t = label.get()) t->text = std::to_string(value);
}

} // namespace

void Racing_Mode::start() {
  showOnly(PanelSelection);
  GoldStarInit();
  setActive(buttonDesertOpen, true);
  Prefs& prefs = engine().prefs();
  const bool mountain = keys::mountainOpen(prefs.getInt(keys::Sand, keys::BestDefault));
  setActive(buttonMountainOpen, mountain);
  setActive(buttonMountainClose, !mountain);
  // Snow depends on the mountain result, not on the desert one.
  const bool snow = keys::snowOpen(prefs.getInt(keys::Mountain, keys::BestDefault));
  setActive(buttonSnowOpen, snow);
  setActive(buttonSnowClose, !snow);
  // Looked up once; if nothing is found, update returns early on each call.
  music.reset(engine().find("Sound"));
}

void Racing_Mode::update() {
  // Without a holder or a "Sound" object there is nothing to mirror.
  SceneObject* speaker = music.get();
  const GameMusic* holder = GameMusic::instance.get();
  if (!speaker || !holder) return;
  // Tests that the music object exists, not that it is active, so switching the music off does not
  // hide the speaker.
  const bool exists = holder->Music.get() != nullptr;
  if (speaker->activeSelf() != exists) speaker->setActive(exists);
}

void Racing_Mode::ButtonDesertClick() {
  PenelOpenInit();
  levelnumber = DesertIndex;
}

void Racing_Mode::ButtonMountainOpenClick() {
  PenelOpenInit();
  levelnumber = MountainIndex;
}

void Racing_Mode::ButtonSnowOpenClick() {
  PenelOpenInit();
  levelnumber = SnowIndex;
}

void Racing_Mode::ButtonMountainCloseClick() {
  if (Text* t = textError.get()) t->text = MountainClosedText;
  PenelCloseInit();
}

void Racing_Mode::ButtonSnowCloseClick() {
  if (Text* t = textError.get()) t->text = SnowClosedText;
  PenelCloseInit();
}

void Racing_Mode::ButtonErrorOkClick() { showOnly(PanelSelection); }

void Racing_Mode::ButtonOkClick() { loadOnce(levelnumber); }

void Racing_Mode::ButtonBackClick() { loadOnce(SplashIndex); }

void Racing_Mode::ButtonRestoreDefaultClick() {
  // Checked here as well as in loadOnce, because loadOnce would refuse only after the store had
  // been wiped.
  if (loadPending_) {
    Log::info("quick race: restore ignored, a scene is already loading");
    return;
  }
  engine().prefs().deleteAll();
  loadOnce(DesertIndex);
}

void Racing_Mode::PenelOpenInit() { showOnly(PanelBooster); }

void Racing_Mode::PenelCloseInit() { showOnly(PanelError); }

void Racing_Mode::GoldStarInit() {
  Prefs& prefs = engine().prefs();
  writeNumber(TextGold, prefs.getInt(keys::Sand, keys::BestDefault));
  writeNumber(TextGold1, prefs.getInt(keys::Mountain, keys::BestDefault));
  writeNumber(TextGold2, prefs.getInt(keys::Snow, keys::BestDefault));
}

void Racing_Mode::showOnly(const Handle<SceneObject>& shown) {
  // Panels are compared by the object they point to. If the handle to show is unset, the panels
  // that are set are all hidden.
  for (const Handle<SceneObject>* p : {&PanelSelection, &PanelBooster, &PanelError})
    setActive(*p, p->get() == shown.get());
}

void Racing_Mode::loadOnce(int index) {
  // A plain load switches at the end of the step; a second press in between would ask
  // for another scene or load this one twice.
  if (loadPending_) {
    Log::info("quick race: press ignored, a scene is already loading (" + std::to_string(index) +
              ")");
    return;
  }
  // The flag takes the result of the request, so a refused load leaves it false and a later press
  // can try again.
  loadPending_ = engine().scenes.load(index);
}

// Only operations listed here can be called by name, and the strings must match the callers'
// spelling.
bool Racing_Mode::invoke(std::string_view method) {
  static constexpr NamedMethod<Racing_Mode> Handlers[] = {
      {"ButtonDesertClick", &Racing_Mode::ButtonDesertClick},
      {"ButtonMountainOpenClick", &Racing_Mode::ButtonMountainOpenClick},
      {"ButtonSnowOpenClick", &Racing_Mode::ButtonSnowOpenClick},
      {"ButtonMountainCloseClick", &Racing_Mode::ButtonMountainCloseClick},
      {"ButtonSnowCloseClick", &Racing_Mode::ButtonSnowCloseClick},
      {"ButtonErrorOkClick", &Racing_Mode::ButtonErrorOkClick},
      {"ButtonOkClick", &Racing_Mode::ButtonOkClick},
      {"ButtonBackClick", &Racing_Mode::ButtonBackClick},
      {"ButtonRestoreDefaultClick", &Racing_Mode::ButtonRestoreDefaultClick},
      {"PenelOpenInit", &Racing_Mode::PenelOpenInit},
      {"PenelCloseInit", &Racing_Mode::PenelCloseInit},
      {"GoldStarInit", &Racing_Mode::GoldStarInit},
  };
  return invokeNamed(*this, Handlers, method);
}

} // namespace gallop::game
