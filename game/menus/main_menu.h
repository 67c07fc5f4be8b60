#pragma once
// MainMenu: the main menu of the game. It shows one panel of its list at a time, lets the
// player name the horses, switch music and sound effects, see the best positions, pick an
// open track and start the race through the frame-stepped loading routine. Every frame it
// switches the music holder's music by the stored "music" switch.

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/ui/input_field.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gallop::game {

class MainMenu : public ComponentOf<MainMenu> {
public:
  // Most characters a horse name holds (code points).
  static constexpr int NameLimit = 16;
  // The closed-track messages on "PanelError".
  static constexpr std::string_view MountainClosedText =
      "Complete Desert Level With Atleast 3rd Position To UnLock";
  static constexpr std::string_view SnowClosedText =
      "Complete Mountain Level With Atleast 2rd Position To UnLock";

  // --- settings (set by the scene builder) ----------------------------------------------
  std::vector<Handle<SceneObject>> MyPanels;   // the panel list
  Handle<Toggle> toggleMusic;                  // music switch, stored under "music"
  Handle<Toggle> toggleSound;                  // sound-effects switch, stored under "sound"
  Handle<Text> PlayerName;                     // the text typed into the name entry
  std::vector<Handle<InputField>> PlayersName; // horse names by slot, 0 the player's horse
  Handle<SceneObject> buttonDesertOpen;        // desert track button (always open)
  Handle<SceneObject> buttonMountainOpen;      // mountain track button while open
  Handle<SceneObject> buttonMountainClose;     // mountain track button while closed
  Handle<SceneObject> buttonSnowOpen;          // snow track button while open
  Handle<SceneObject> buttonSnowClose;         // snow track button while closed
  Handle<Text> TextGold;                       // best position on "sand"
  Handle<Text> TextGold1;                      // best position on "mountain"
  Handle<Text> TextGold2;                      // best position on "snow"
  Handle<Text> textError;                      // the message on "PanelError"
  Handle<Slider> slider;                       // load progress on "PanelLoading"
  std::string moreGamesUrl; // the publisher's page of other games; only https:// opens

  // --- operations (buttons and toggles call them) ---------------------------------------
  // "PanelPlayer" while the player's horse has no name, else "PanelSelection".
  void Button_Play();
  // Stores the typed name (a typed "player 0" becomes "player"), then "PanelSelection".
  void Button_Save();
  // Choose a track: "PanelBoosters" with that track remembered.
  void Button_DesertOpen();
  void Button_MountainOpen();
  void Button_SnowOpen();
  // A closed track: its message on "PanelError".
  void Button_MountainClose();
  void Button_SnowClose();
  // "PanelSelection".
  void Button_ErrorOk();
  // "PanelMenu".
  void Button_SelectionBack();
  // Starts loading the chosen track; a second press while it loads starts nothing.
  void Button_BoostOk();
  // "PanelState".
  void Button_State();
  // "PanelSetting".
  void Button_Setting();
  // Stores the six name fields (saving after each), then "PanelMenu".
  void Button_SettingBack();
  // Stores the music (sound) toggle as 1 or 0 and saves.
  void ToggleMusicClick();
  void ToggleSoundClick();
  // Deletes every stored key and saves the empty store at once, then refreshes the track
  // buttons and the best positions; the visible panel stays.
  void Button_RestoreDefault();
  // Asks for an advert, then "PanelQuitMenu".
  void Button_Exit();
  // Quits the game.
  void Button_Yes();
  // "PanelMenu".
  void Button_No();
  // Opens `moreGamesUrl` through the platform; anything but an https:// address is refused.
  void Button_More();
  // Shows exactly the panels whose scene-object name equals `name`; an unknown name hides
  // every panel.
  void PanelShow(std::string_view name);
  // The unlock rules on the track buttons, then GoldStarInit.
  void PanelSelectionSetting();
  // The three best positions in decimal ("0" for never finished).
  void GoldStarInit();
  // The frame-stepped loading routine for `name`; the caller starts it with startRoutine.
  // It shows "PanelLoading", loads the scene asynchronously with activation held back,
  // mirrors the progress on the slider and allows activation (slider 1) at 0.9.
  std::unique_ptr<Routine> LoadingScene(std::string name);

  // The chosen track's scene name; empty until a track is chosen.
  const std::string& chosenTrack() const { return levelnumber; }
  // True while a load started by the loading routine has not yet switched the scene.
  bool loading() const;

  // --- callbacks ------------------------------------------------------------------------
  // "PanelMenu", the toggles and name fields from the store, the track buttons.
  void start() override;
  // The holder's music on exactly while "music" reads 1 (no holder: nothing to do).
  void update() override;
  // Calls the operations by name ("Button_Play", ...); false for an unknown name.
  bool invoke(std::string_view method) override;

private:
  // Chooses a track unless a load is under way.
  void choose(const char* scene);
  static void setActive(const Handle<SceneObject>& o, bool on);
  static void writeNumber(const Handle<Text>& label, int value);

  std::string levelnumber;          // "sand", "mountain" or "snow"; empty until chosen
  std::shared_ptr<AsyncLoad> async; // the load the routine started, or none
};

// True for an address the menu may hand to the platform: https://, a host, and no blanks
// or control characters.
bool isOpenableLink(std::string_view url);

} // namespace gallop::game
