/*
 * Turns button presses into panel switches, stored settings and track loads. The preference store
 * is the shared state: click handlers write it and save, start and PanelSelectionSetting copy it
 * onto the widgets, and update polls the music key. A race begins in two steps: a track button
 * goes through choose, which keeps the scene name in levelnumber, then Button_BoostOk hands that
 * name to the LoadingScene routine. The routine keeps its load in async, where loading() looks, so
 * both steps are refused until that load is done.
 */
#include "game/menus/main_menu.h"
#include "game/race/loading_bar.h"

#include "engine/core/log.h"
#include "engine/core/named_methods.h"
#include "engine/prefs/prefs.h"
#include "engine/runtime/engine.h"
#include "engine/ui/utf8.h"
#include "game/ads/ads.h"
#include "game/audio/game_music.h"
#include "game/state/keys.h"

namespace gallop::game {

namespace {

// The name Button_Play treats as no name, and Button_Save's replacement for it.
constexpr std::string_view UnsetName = "player 0";
// Must differ from UnsetName, or Button_Play would go on asking for a name after Button_Save.
constexpr std::string_view SavedForUnset = "player";

Prefs& prefs() { return engine().prefs(); }
// Saves the store; a failure is logged by the store, and its next save tries again.
void save() { (void)prefs().save(); }

// At most NameLimit code points of `name` (a longer one set from code is cut there).
std::string_view limited(std::string_view name) {
  // The end moves by whole code points, so the cut does not fall inside a multi-byte character: 20
  // ASCII letters stop at byte 16, while 16 two-byte letters keep all 32 bytes. The result is a
  // view into the argument and must not outlive its text.
  size_t end = 0;
  for (int n = 0; n < MainMenu::NameLimit && end < name.size(); ++n)
    end = utf8::next(name, end);
  return name.substr(0, end);
}

} // namespace

bool isOpenableLink(std::string_view url) {
  constexpr std::string_view Scheme = "https://";
  // The length test refuses a bare scheme and guarantees that the character read after the loop
  // exists.
  if (url.size() <= Scheme.size() || url.substr(0, Scheme.size()) != Scheme) return false;
  for (char c : url) {
    // Where char is signed, a byte of 0x80 or more would be negative and count as a blank; as
    // unsigned it passes.
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7f) return false;
  }
  // A third slash here would mean an empty host.
  return url[Scheme.size()] != '/';
}

void MainMenu::start() {
  PanelShow("PanelMenu");
  // Set without notifying, so that showing the stored value does not count as a click and write it
  // back.
  if (Toggle* t = toggleMusic.get())
    t->setIsOnWithoutNotify(prefs().getInt(keys::Music, keys::MusicDefault) == 1);
  if (Toggle* t = toggleSound.get())
    t->setIsOnWithoutNotify(prefs().getInt(keys::Sound, keys::SoundDefault) == 1);
  setActive(buttonDesertOpen, true);
  PanelSelectionSetting();
  for (size_t i = 0; i < PlayersName.size(); ++i) {
    InputField* field = PlayersName[i].get();
    if (!field) continue;
    const int slot = static_cast<int>(i);
    field->characterLimit = NameLimit;
    field->text =
        std::string(prefs().getString(keys::playerName(slot), keys::playerNameDefault(slot)));
    // The label holds its own copy of the text, so it is set along with the field.
    if (Text* mirror = field->textComponent.get()) mirror->text = field->text;
  }
}

void MainMenu::update() {
  // The menu scene or an earlier one places the holder; without one there is nothing to
  // switch.
  GameMusic* holder = GameMusic::instance.get();
  if (!holder) return;
  SceneObject* music = holder->Music.get();
  if (!music) return;
  // Read from the store each frame, so ToggleMusicClick and Button_RestoreDefault only have to
  // change the store; the music follows at the next update.
  const bool on = prefs().getInt(keys::Music, keys::MusicDefault) == 1;
  if (music->activeSelf() != on) music->setActive(on);
}

void MainMenu::PanelShow(std::string_view name) {
  // One pass both shows and hides, so callers need not know which panel was visible before. Unset
  // handles are skipped.
  for (const Handle<SceneObject>& panel : MyPanels)
    if (SceneObject* p = panel.get()) p->setActive(p->name() == name);
}

void MainMenu::Button_Play() {
  // With an empty default, a name that was never stored takes the same path as an empty one.
  const std::string_view name = prefs().getString(keys::playerName(0), "");
  PanelShow(name.empty() || name == UnsetName ? "PanelPlayer" : "PanelSelection");
}

void MainMenu::Button_Save() {
  const std::string key = keys::playerName(0);
  const Text* typed = PlayerName.get();
  // Without a name label an empty name is stored.
  prefs().setString(key, typed ? limited(typed->text) : std::string_view{});
  save();
  // Reading back with UnsetName as the default catches a missing key as well as a typed "player
  // 0"; Button_Play would treat either as no name.
  if (prefs().getString(key, UnsetName) == UnsetName) {
    prefs().setString(key, SavedForUnset);
    save();
  }
  // The settings screen's field for the player's horse shows the name just saved; left
  // showing the old one, its SAVE & BACK would write that back over the new name.
  if (!PlayersName.empty())
    if (InputField* field = PlayersName[0].get()) {
      field->text = std::string(prefs().getString(key, UnsetName));
      if (Text* mirror = field->textComponent.get()) mirror->text = field->text;
    }
  PanelShow("PanelSelection");
}

void MainMenu::choose(const char* scene) {
  // While a track loads, another track button must neither hide the loading panel nor
  // change the track being loaded.
  if (loading()) {
    Log::info(std::string("menu: track choice ignored while loading (") + scene + ")");
    return;
  }
  // Reached only when no load is running, so levelnumber keeps naming the track being loaded.
  PanelShow("PanelBoosters");
  levelnumber = scene;
}

void MainMenu::Button_DesertOpen() { choose("sand"); }
void MainMenu::Button_MountainOpen() { choose("mountain"); }
void MainMenu::Button_SnowOpen() { choose("snow"); }

void MainMenu::Button_MountainClose() {
  if (Text* t = textError.get()) t->text = MountainClosedText;
  PanelShow("PanelError");
}

void MainMenu::Button_SnowClose() {
  if (Text* t = textError.get()) t->text = SnowClosedText;
  PanelShow("PanelError");
}

void MainMenu::Button_ErrorOk() { PanelShow("PanelSelection"); }
void MainMenu::Button_SelectionBack() { PanelShow("PanelMenu"); }

void MainMenu::Button_BoostOk() {
  if (loading()) {
    Log::info("menu: start ignored, the track is already loading (" + levelnumber + ")");
    return;
  }
  if (levelnumber.empty()) {
    Log::warning("menu: start ignored, no track chosen");
    return;
  }
  // The name is passed by value, so the routine owns its copy and does not depend on levelnumber
  // afterwards.
  startRoutine(LoadingScene(levelnumber));
}

void MainMenu::Button_State() { PanelShow("PanelState"); }
void MainMenu::Button_Setting() { PanelShow("PanelSetting"); }

void MainMenu::Button_SettingBack() {
  for (size_t i = 0; i < PlayersName.size(); ++i) {
    const InputField* field = PlayersName[i].get();
    if (!field) continue;
    // The index in the list is the slot, so a missing field is skipped without shifting the names
    // after it.
    prefs().setString(keys::playerName(static_cast<int>(i)), limited(field->text));
    save();
  }
  PanelShow("PanelMenu");
}

void MainMenu::ToggleMusicClick() {
  const Toggle* t = toggleMusic.get();
  // A missing toggle is stored as off.
  prefs().setInt(keys::Music, t && t->isOn() ? 1 : 0);
  save();
}

void MainMenu::ToggleSoundClick() {
  const Toggle* t = toggleSound.get();
  prefs().setInt(keys::Sound, t && t->isOn() ? 1 : 0);
  save();
}

void MainMenu::Button_RestoreDefault() {
  prefs().deleteAll();
  // Saved at once: a game killed right after the reset must not bring the old store back.
  if (!prefs().save()) Log::error("menu: the reset store could not be saved");
  // With the keys gone, each best position reads as BestDefault, and the buttons and numbers are
  // redrawn from that.
  PanelSelectionSetting();
}

void MainMenu::Button_Exit() {
  Ads::Show();
  PanelShow("PanelQuitMenu");
}

void MainMenu::Button_Yes() { engine().quit(); }
void MainMenu::Button_No() { PanelShow("PanelMenu"); }

void MainMenu::Button_More() {
  if (!isOpenableLink(moreGamesUrl)) {
    Log::warning("menu: more-games link refused, not an https address (" + moreGamesUrl + ")");
    return;
  }
  // The platform hook may be unset; the press then does nothing.
  if (engine().openUrl) engine().openUrl(moreGamesUrl);
}

void MainMenu::PanelSelectionSetting() {
  // Each track is opened by the best position on the one before it: "sand" decides mountain,
  // "mountain" decides snow. The open and closed buttons get opposite values, so one of each pair
  // shows.
  const bool mountain = keys::mountainOpen(prefs().getInt(keys::Sand, keys::BestDefault));
  setActive(buttonMountainOpen, mountain);
  setActive(buttonMountainClose, !mountain);
  const bool snow = keys::snowOpen(prefs().getInt(keys::Mountain, keys::BestDefault));
  setActive(buttonSnowOpen, snow);
  setActive(buttonSnowClose, !snow);
  GoldStarInit();
}

void MainMenu::GoldStarInit() {
  writeNumber(TextGold, prefs().getInt(keys::Sand, keys::BestDefault));
  writeNumber(TextGold1, prefs().getInt(keys::Mountain, keys::BestDefault));
  writeNumber(TextGold2, prefs().getInt(keys::Snow, keys::BestDefault));
}

std::unique_ptr<Routine> MainMenu::LoadingScene(std::string name) {
  // The closure is the routine's whole state: begun separates the first step from the later ones,
  // and mutable lets it change between calls. It captures this, so the menu must outlive the
  // routine.
  auto stepOnce = [this, name = std::move(name), begun = false]() mutable {
    if (!begun) {
      begun = true;
      // Kept in the member rather than the closure so that loading() can see it. On failure it is
      // null, loading() stays false and another press can try again.
      async = engine().scenes.loadAsync(name);
      // An unknown scene has been logged by the loader; the menu stays as it is.
      if (!async) return false;
      // Held back before the first followLoad call, so the scene cannot switch before the progress
      // has been shown.
      async->allowSceneActivation = false;
      PanelShow("PanelLoading");
    }
    return followLoad(*async, slider.get());
  };
  return std::make_unique<LambdaRoutine<decltype(stepOnce)>>(std::move(stepOnce));
}

bool MainMenu::loading() const { return async && !async->isDone(); }

// The strings must match the names callers use; an operation left out of the table cannot be
// reached by name. PanelShow and choose take an argument and so are not listed.
bool MainMenu::invoke(std::string_view method) {
  static constexpr NamedMethod<MainMenu> Handlers[] = {
      {"Button_Play", &MainMenu::Button_Play},
      {"Button_Save", &MainMenu::Button_Save},
      {"Button_DesertOpen", &MainMenu::Button_DesertOpen},
      {"Button_MountainOpen", &MainMenu::Button_MountainOpen},
      {"Button_SnowOpen", &MainMenu::Button_SnowOpen},
      {"Button_MountainClose", &MainMenu::Button_MountainClose},
      {"Button_SnowClose", &MainMenu::Button_SnowClose},
      {"Button_ErrorOk", &MainMenu::Button_ErrorOk},
      {"Button_SelectionBack", &MainMenu::Button_SelectionBack},
      {"Button_BoostOk", &MainMenu::Button_BoostOk},
      {"Button_State", &MainMenu::Button_State},
      {"Button_Setting", &MainMenu::Button_Setting},
      {"Button_SettingBack", &MainMenu::Button_SettingBack},
      {"ToggleMusicClick", &MainMenu::ToggleMusicClick},
      {"ToggleSoundClick", &MainMenu::ToggleSoundClick},
      {"Button_RestoreDefault", &MainMenu::Button_RestoreDefault},
      {"Button_Exit", &MainMenu::Button_Exit},
      {"Button_Yes", &MainMenu::Button_Yes},
      {"Button_No", &MainMenu::Button_No},
      {"Button_More", &MainMenu::Button_More},
      {"PanelSelectionSetting", &MainMenu::PanelSelectionSetting},
      {"GoldStarInit", &MainMenu::GoldStarInit},
  };
  return invokeNamed(*this, Handlers, method);
}

void MainMenu::setActive(const Handle<SceneObject>& o, bool on) {
  if (SceneObject* p = o.get()) p->setActive(on);
}

void MainMenu::writeNumber(const Handle<Text>& label, int value) {
  if (Text* t = label.get()) t->text = std::to_string(value);
}

} // namespace gallop::game
