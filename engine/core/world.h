#pragma once
// World: the device-free half of a running game — the clock, the random source, the
// scenes, routines, deferred calls, destruction, copies of templates and lookups. Every
// engine module and component reaches it through world(); the runtime Engine builds on it
// with the devices (input, physics, preferences, audio, adverts) and runs the step.
//
// The world's part of one step, in this order:
//   1. time advances
//   2. awake for new components, then start for those not yet started
//   3. update for every active component, in scene order
//   4. frame-stepped routines, one step each (whatever the time scale)
//   5. deferred calls whose delay has passed
//   (the runtime's physics pass runs here, between beginStep and endStep)
//   6. lateUpdate
//   7. destruction of objects destroyed this step; a pending scene switch

#include "engine/core/random.h"
#include "engine/core/routine.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gallop {

class World {
public:
  World();
  virtual ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world of this process (the most recently constructed one that still lives).
  static World& get();
  // True while some world exists.
  static bool exists();

  Time time;
  Random random;
  Scenes scenes;

  // Screen size in pixels; the host keeps it current (default 1280×720).
  int screenWidth = 1280;
  int screenHeight = 720;

  // Steps 1 to 5 of a step of `realSeconds` (clamped to Time::MaxFrame).
  void beginStep(float realSeconds);
  // Steps 6 and 7: lateUpdate, destruction and a pending scene switch.
  void endStep();

  // Queues the destruction of an object and everything below it at the end of the step.
  void destroy(SceneObject& object);
  // A deep copy of a template object, as a new root of the active scene.
  SceneObject& instantiate(const SceneObject& templ, const Vec3& position, const Quat& rotation);
  // Makes `count` copies of a template now, kept out of its scene's tree, so that as many
  // later instantiate calls in that scene make nothing. A copy is the template as it is
  // now: prepare only templates that stay as they are (the scene's inactive templates).
  void prepareCopies(const SceneObject& templ, int count);

  // Looks up by name in the active scene, then the persistent one (first active match).
  [[nodiscard]] SceneObject* find(std::string_view name);
  // First active object with the tag, active scene first.
  [[nodiscard]] SceneObject* findWithTag(std::string_view tag);
  // Every active object with the tag, active scene then persistent, in hierarchy order.
  // Clears `out` first; does not allocate once `out` has grown to size.
  void findAllWithTag(std::string_view tag, std::vector<SceneObject*>& out);

  // Routines and deferred calls (components call these through their own methods).
  Routine* addRoutine(Component& owner, std::unique_ptr<Routine> r);
  void stopRoutines(Component& owner);
  void addDeferred(Component& target, std::string method, float delay);

  // Asks the host to quit after this step.
  void quit() { quitRequested = true; }
  bool quitRequested = false;
  // Opens an external link (the host sets the handler; default logs it).
  std::function<void(const std::string&)> openUrl;
  // Calls onApplicationPause on every started, active component.
  void notifyApplicationPaused();

protected:
  // Destroys every scene, routine and deferred call now (for owners that must outlive the
  // onDestroy handlers of their scenes' components).
  void clearAll();

private:
  void wakeAndStart(Scene& scene);
  void updateAll(Scene& scene, bool late);
  void runRoutines();
  void runDeferred();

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
  World* previous_ = nullptr;
};

// Shorthand for World::get().
inline World& world() { return World::get(); }

} // namespace gallop
