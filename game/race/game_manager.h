#pragma once
// GameManager: the race flow controller of a track scene. It keeps one panel of its list
// visible, offers the race buttons (jump, steer, zoom, pause, resume, restart, home), ends
// the race when the player's horse raises its lose or success flag, pauses the scene
// through the global time scale, switches the race sounds and the touch controls, shows the
// speed indicator during a boost, asks for an advert at pause, fail and success, and
// carries the frame-stepped scene-loading routine.

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registered.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gallop::game {

class GameManager : public ComponentOf<GameManager> {
public:
  // Scene-object name under which the touch controls are looked up before the first frame.
  static constexpr std::string_view TouchControlsName = "TouchControls";

  // The registered race flow controller, or none.
  static RegisteredInstance<GameManager> Instance;

  // --- settings (set by the scene builder) ----------------------------------------------
  std::vector<Handle<SceneObject>> MyPanels; // the panel list, in the order PanelShow walks it
  Handle<SceneObject> SoundRun;              // running sound; looked up as "SoundRun" at start
  Handle<SceneObject> SoundJump;             // jump sound (carries an AudioSource); "SoundJump"
  Handle<SceneObject> SoundMore;             // "SoundRunMore", looked up at start
  Handle<SceneObject> SoundRunMore;          // also "SoundRunMore": the same object as SoundMore
  Handle<SceneObject> controls;              // the touch controls' object, found by name at start
  Handle<Slider> slider;                     // load progress on "PanelLoading" (0..1)
  Handle<SceneObject> SpeedImage;            // speed indicator, shown while the boost timer ≤ 5
  Handle<Text> SpeedImageText;               // the indicator's text, e.g. "3x"
  Handle<SceneObject> ImagePlus;             // zoom image shown while the zoom is off
  Handle<SceneObject> ImageMinus;            // zoom image shown while the zoom is on

  // --- operations -----------------------------------------------------------------------
  // Shows exactly the panels whose scene-object name equals `name` (case-sensitive);
  // an unknown name hides every panel.
  void PanelShow(std::string_view name);
  // Takes off when the horse is on the ground (airborne flag and rising state together).
  void Button_Jump();
  // Toggles the chase camera's zoom.
  void Button_Zoom();
  // Requests one 0.2-unit step left (right) in the horse's next step.
  void Button_Left();
  void Button_Right();
  // Pauses: time scale 0, "PanelPause", sounds and touch controls off, then the advert rule.
  void Button_Paused();
  // Resumes: time scale 1, "PanelGame", sounds per the sound switch, controls on, advert armed.
  void Button_Resume();
  // Loads the active scene afresh through the loading routine; ignored while a load runs.
  void Button_Restart();
  // Stores "mainmenu" = 1, saves the preferences and loads "MainMenu" at once.
  void Button_Home();
  // Acts on a lost race (the horse's OnLose): freeze, "PanelFail", sounds off, advert rule.
  // While a load runs the flag is only cleared: the loading panel stays.
  void GameOver();
  // Acts on a won race (the horse's OnSuccess): "PanelSuccess", OnDisplay, sounds off,
  // advert rule; the time scale is kept so the rivals run on. While a load runs the flag
  // is only cleared (and OnDisplay set): the loading panel stays.
  void GameDone();
  // The frame-stepped loading routine for `name`; the caller starts it with startRoutine.
  // It shows "PanelLoading", starts an asynchronous load with activation held back, mirrors
  // the progress on the slider and allows activation (slider 1) once progress is 0.9.
  std::unique_ptr<Routine> LoadingScene(std::string name);
  // Kept for the buttons that call them; they do nothing in a race.
  void RateUs();
  void MoreGames();

  // True while an advert is armed: the next pause, fail or success asks for one.
  bool adsArmed() const { return AdsCheck; }
  // True while a load started by the loading routine has not yet switched the scene.
  bool loading() const;

  // --- callbacks ------------------------------------------------------------------------
  // Registers as Instance unless a live controller exists (then destroys its own object).
  void awake() override;
  // Finds the touch controls and the sound objects and switches the sounds by the setting.
  void start() override;
  // Shows the speed indicator while the horse's boost timer is at most 5.
  void update() override;
  // Going to the background during a race pauses it, as players expect on a phone.
  void onApplicationPause() override;
  // Calls the button handlers by name ("Button_Jump", ...); false for an unknown name.
  bool invoke(std::string_view method) override;

private:
  // The registered instance that shows the panels (this controller in a track scene).
  GameManager& shower();
  // Sets a scene object active when it is present.
  static void setActive(const Handle<SceneObject>& o, bool on);
  // Switches SoundRun, SoundJump, SoundMore and controls off, in that order.
  void silence();
  // If an advert is armed: disarm it and ask for one.
  void advertRule();
  // True while the race runs: horse neither finished nor lost, only "PanelGame" up.
  bool racing() const;

  std::shared_ptr<AsyncLoad> async; // the load the loading routine started, or none
  bool AdsCheck = true;             // advert armed; true on creation, re-armed by resume
};

} // namespace gallop::game
