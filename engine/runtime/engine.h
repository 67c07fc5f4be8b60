#pragma once
// Engine: the world plus the devices — input, physics, preferences, audio and adverts —
// and the step that drives them. It sits above every device module; the hosts, the game
// and the app reach it through engine().
//
// One step, in this order:
//   1. time advances (the host has filled Input before calling step)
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

  // Runs one step of `realSeconds` (clamped to Time::MaxFrame).
  void step(float realSeconds);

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
