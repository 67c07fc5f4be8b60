#pragma once
// Countdown: "3", "2", "1", "GO!" before the race starts and again after every resume from
// the pause panel. While it counts, the race is held through the time scale (0) and the
// controls are held as the panels hold them: the jump and zoom buttons greyed out, the
// steering arrows hidden (keys act only through them), so no key or tap moves a horse; it
// counts in unscaled time, one step's worth per step. A pause during the countdown stops
// it; the resume starts it afresh. The stored "countdown" switch (default 1) turns it off.

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

#include <optional>

namespace gallop::game {

class Countdown : public ComponentOf<Countdown> {
public:
  // --- settings (set by the scene builder) ----------------------------------------------
  Handle<Text> label;           // the big number; its object is shown while it has text
  Handle<Button> jumpButton;    // greyed out while counting
  Handle<Button> zoomButton;    // greyed out while counting
  Handle<SceneObject> controls; // the steering arrows, hidden while counting
  Handle<AudioSource> tick;     // played on "3", "2" and "1"; may be none
  Handle<AudioSource> goSound;  // played on "GO!"; may be none
  float seconds = 3.0f;         // length of the count, unscaled seconds
  float goSeconds = 0.8f;       // how long "GO!" stays up once the race runs

  // Seconds left while counting, otherwise none (for the run report).
  std::optional<float> secondsLeft() const;
  // True while the countdown holds the race.
  bool counting() const { return counting_; }
  // Starts the count from the top (nothing when the stored switch is off).
  void begin();

  // Begins the first count once the horse has started the race.
  void start() override;
  // Counts, watches for a pause and a resume, and releases the race at "GO!". Late in the
  // step, so a resume pressed in this step holds the race from the next step on.
  void lateUpdate() override;

private:
  // Shows the number of whole seconds left when it changed, with a tick.
  void showNumber();
  // Shows `text` on the label ("" hides it).
  void show(const char* text);
  // Greys out the buttons and hides the arrows, or gives them back.
  void holdControls(bool held);
  // True while the pause panel is up.
  static bool pausePanelUp();
  // True while the game panel is up.
  static bool gamePanelUp();

  bool counting_ = false;
  float remaining_ = 0.0f;  // unscaled seconds left in the count
  int shown_ = 0;           // the number on the label (0: none or "GO!")
  float goLeft_ = 0.0f;     // unscaled seconds "GO!" stays up
  bool pausedSeen_ = false; // the pause panel was up in an earlier step
};

} // namespace gallop::game
