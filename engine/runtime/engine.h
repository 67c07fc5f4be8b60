#pragma once
// Engine: the world plus the devices — input, physics, preferences, audio and adverts —
// and the step that drives them. It sits above every device module; the hosts, the game
// and the app reach it through engine().
//
// The game runs in fixed steps of Time::StepSeconds (60 a second) whatever the display
// rate: for each displayed frame the host calls runFrame, which runs the steps that the
// real time since the last frame calls for. One step, in this order:
//   1. time advances (the input gathered since the last step is there to read)
//   2. awake for new components, then start for those not yet started
//   3. update for every active component, in scene order
//   4. frame-stepped routines, one step each (whatever the time scale)
//   5. deferred calls whose delay has passed
//   6. physics contact-begin events, swept from the last step's positions
//   7. lateUpdate
//   8. destruction of objects destroyed this step; a pending scene switch
// Rendering and presenting belong to the host, after step.

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/runtime/fixed_step.h"

#include <memory>

namespace gallop {

class Prefs;
class AudioDevice;
class AdService;

class Engine : public World {
public:
  Engine();
  ~Engine() override;

  // The engine of this process (the most recently constructed one that still lives).
  static Engine& get();
  // True while some engine exists.
  static bool exists();

  Input input;
  Physics physics;

  // The preferences store (an in-memory store without a file until the host sets one).
  Prefs& prefs() { return *prefs_; }
  void setPrefs(std::unique_ptr<Prefs> prefs);
  // The audio device (a null device unless the host sets a real one).
  AudioDevice& audio() { return *audio_; }
  void setAudio(std::unique_ptr<AudioDevice> device);
  // The advertising service (none until the host or a test sets one).
  AdService* ads() { return ads_.get(); }
  void setAds(std::unique_ptr<AdService> service);

  // Runs one step of `realSeconds` (clamped to Time::MaxFrame). Hosts call runFrame;
  // tests step by hand.
  void step(float realSeconds);
  // One displayed frame: runs the fixed steps of Time::StepSeconds that `realSeconds` since
  // the last frame call for (see FixedStep), and sets time.interpolation for drawing. The
  // input gathered since the last step goes to the first of them; each step that ran clears
  // the edges it saw, so a press counts in exactly one step and none is lost to a frame
  // without a step. Returns the steps run.
  int runFrame(double realSeconds);
  // The fixed-step clock runFrame keeps (hosts may set its maxSteps).
  FixedStep fixedStep;

  // Called by the host when the app loses focus or goes to the background: saves the
  // preferences and calls onApplicationPause on every active component.
  void applicationPaused();
  // Called by the host before exit: saves prefs.
  void shutdown();

private:
  void savePrefsIfDirty();

  std::unique_ptr<Prefs> prefs_;
  std::unique_ptr<AudioDevice> audio_;
  std::unique_ptr<AdService> ads_;
  Engine* previous_ = nullptr;
  Input* previousInput_ = nullptr;
};

// Shorthand for Engine::get().
inline Engine& engine() { return Engine::get(); }

} // namespace gallop
