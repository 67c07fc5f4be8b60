#pragma once
// Racing_Mode: the quick-race screen, a self-contained track selection. It shows the best
// positions, opens or closes the mountain and snow tracks by the unlock rules, explains a
// closed track in three lines, and starts the chosen track by build index with a plain load.
// Its speaker object ("Sound") shows while the music holder carries a music object.

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"
#include "engine/ui/text.h"

#include <string_view>

namespace gallop::game {

class Racing_Mode : public ComponentOf<Racing_Mode> {
public:
  // The closed-track messages, three lines each.
  static constexpr std::string_view MountainClosedText =
      "Complete Desert Level\nWith Atleast 3rd Pos\nTo UnLock";
  static constexpr std::string_view SnowClosedText =
      "Complete Mountain Level\nWith Atleast 2rd Pos\nTo UnLock";

  // --- settings (set by the scene builder) ----------------------------------------------
  Handle<SceneObject> PanelBooster;        // shown after choosing an open track
  Handle<SceneObject> PanelSelection;      // the track buttons
  Handle<SceneObject> PanelError;          // the closed-track message
  Handle<Text> TextGold;                   // best position on "sand"
  Handle<Text> TextGold1;                  // best position on "mountain"
  Handle<Text> TextGold2;                  // best position on "snow"
  Handle<Text> textError;                  // the message on PanelError
  Handle<SceneObject> buttonDesertOpen;    // desert track button (always open)
  Handle<SceneObject> buttonMountainOpen;  // mountain track button while open
  Handle<SceneObject> buttonMountainClose; // mountain track button while closed
  Handle<SceneObject> buttonSnowOpen;      // snow track button while open
  Handle<SceneObject> buttonSnowClose;     // snow track button while closed

  // --- operations (buttons call them) ---------------------------------------------------
  // Choose an open track: PanelBooster, and the track's build index (2, 3, 4) remembered.
  void ButtonDesertClick();
  void ButtonMountainOpenClick();
  void ButtonSnowOpenClick();
  // A closed track: its message on PanelError.
  void ButtonMountainCloseClick();
  void ButtonSnowCloseClick();
  // Back to PanelSelection.
  void ButtonErrorOkClick();
  // Loads the chosen track; a second press while that load is pending starts nothing.
  void ButtonOkClick();
  // Loads build index 0.
  void ButtonBackClick();
  // Deletes every stored key, then loads the desert track (build index 2).
  void ButtonRestoreDefaultClick();
  // PanelBooster visible, the other two hidden.
  void PenelOpenInit();
  // PanelError visible, the other two hidden.
  void PenelCloseInit();
  // The three best positions in decimal ("0" for never finished).
  void GoldStarInit();

  // The chosen track's build index; 0 until a track is chosen.
  int chosenTrack() const { return levelnumber; }

  // --- callbacks ------------------------------------------------------------------------
  // PanelSelection, the best positions, the track buttons by the unlock rules, and the
  // "Sound" object looked up.
  void start() override;
  // "Sound" shows exactly while the holder's music object exists (no holder or no "Sound":
  // nothing to do).
  void update() override;
  // Calls the operations by name; false for an unknown name.
  bool invoke(std::string_view method) override;

private:
  // Shows exactly one of the three panels.
  void showOnly(const Handle<SceneObject>& shown);
  // Loads a build index once; later requests in this scene are ignored.
  void loadOnce(int index);

  int levelnumber = 0;       // 2 desert, 3 mountain, 4 snow; 0 until chosen
  Handle<SceneObject> music; // the object named "Sound", looked up at start
  bool loadPending_ = false; // a load was asked for; the scene switches at the end of the step
};

} // namespace gallop::game
