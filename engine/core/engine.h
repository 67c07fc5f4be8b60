#pragma once
// Engine: everything a running game has — clock, input, random source, scenes, physics,
// deferred calls, routines, preferences and the devices — and the frame that drives them.
//
// One frame (step), in this order:
//   1. time advances (the host has filled Input before calling step)
//   2. awake for new components, then start for those not yet started
//   3. update for every active component, in scene order
//   4. frame-stepped routines, one step each (whatever the time scale)
//   5. deferred calls whose delay has passed
//   6. physics contact-begin events, swept from last frame's positions
//   7. lateUpdate
//   8. destruction of objects destroyed this frame; a pending scene switch
// Rendering and presenting belong to the host, after step.

#include "engine/core/random.h"
#include "engine/core/routine.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gallop {

class Prefs;
class AudioDevice;
class AdService;
class Routine;

class Engine {
public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine of this process (the most recently constructed one that still lives).
  static Engine& get();
  // True while some engine exists.
  static bool exists();

  Time time;
  Input input;
  Random random;
  Scenes scenes;
  Physics physics;

  // Screen size in pixels; the host keeps it current (default 1280×720).
  int screenWidth = 1280;
  int screenHeight = 720;

  // The preferences store (an in-memory store without a file until the host sets one).
  Prefs& prefs() { return *prefs_; }
  void setPrefs(std::unique_ptr<Prefs> prefs);
  // The audio device (a null device unless the host sets a real one).
  AudioDevice& audio() { return *audio_; }
  void setAudio(std::unique_ptr<AudioDevice> device);
  // The advertising service (none until the host or a test sets one).
  AdService* ads() { return ads_.get(); }
  void setAds(std::unique_ptr<AdService> service);

  // Runs one frame of `realSeconds` (clamped to Time::MaxFrame).
  void step(float realSeconds);

  // Queues the destruction of an object and everything below it at the end of the frame.
  void destroy(SceneObject& object);
  // A deep copy of a template object, as a new root of the active scene.
  SceneObject& instantiate(const SceneObject& templ, const Vec3& position, const Quat& rotation);

  // Looks up by name in the active scene, then the persistent one (first active match).
  SceneObject* find(std::string_view name);
  // First active object with the tag, active scene first.
  SceneObject* findWithTag(std::string_view tag);
  // Every active object with the tag, active scene then persistent, in hierarchy order.
  // Clears `out` first; does not allocate once `out` has grown to size.
  void findAllWithTag(std::string_view tag, std::vector<SceneObject*>& out);

  // Routines and deferred calls (components call these through their own methods).
  Routine* addRoutine(Component& owner, std::unique_ptr<Routine> r);
  void stopRoutines(Component& owner);
  void addDeferred(Component& target, std::string method, float delay);

  // Asks the host to quit after this frame.
  void quit() { quitRequested = true; }
  bool quitRequested = false;
  // Opens an external link (the host sets the handler; default logs it).
  std::function<void(const std::string&)> openUrl;
  // Called by the host when the app loses focus or goes to the background: saves the
  // preferences and calls onApplicationPause on every active component.
  void applicationPaused();
  // Called by the host before exit: saves prefs.
  void shutdown();

private:
  void wakeAndStart(Scene& scene);
  void updateAll(Scene& scene, bool late);
  void runRoutines();
  void runDeferred();

  std::unique_ptr<Prefs> prefs_;
  std::unique_ptr<AudioDevice> audio_;
  std::unique_ptr<AdService> ads_;
  struct RoutineEntry {
    Handle<Component> owner;
    std::unique_ptr<Routine> routine;
  };
  std::vector<RoutineEntry> routines_;
  std::vector<RoutineEntry> newRoutines_;
  struct Deferred {
    Handle<Component> target;
    std::string method;
    double due;
    long scheduledFrame;
  };
  std::vector<Deferred> deferred_;
  Engine* previous_ = nullptr;
};

// Shorthand for Engine::get().
inline Engine& engine() { return Engine::get(); }

} // namespace gallop
