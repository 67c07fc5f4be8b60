#pragma once
// Component: a behaviour attached to a scene object.
//
// Callback order. The engine calls a component's hooks at these moments, and only while
// its object is active in the hierarchy and the component is enabled:
//
//   prepare()        once, when the component's scene becomes the active scene, before its
//                    first frame and outside any frame (only for the components the scene
//                    was built with): makes ahead what the component's frames will need
//   awake()          once, at the start of the first frame in which the component is on an
//                    active object (components added during a frame wait for the next one;
//                    a scene's components wake together when the scene is activated)
//   onEnable()       right after awake, and whenever the object becomes active again
//   start()          once, after awake and before the first update
//   update()         every frame, in scene order
//   (routines step, deferred calls run)
//   onTriggerEnter / onCollisionEnter(other)   from the frame's physics pass
//   lateUpdate()     every frame, after all updates and contacts
//   onDisable()      when the object becomes inactive or is destroyed
//   onDestroy()      at the end of the frame in which destroy was called, if it ever woke
//   onDrawGizmos()   at render time, only while the debug overlay is shown; reads only
//
// A frame: awake, start, update, routines, deferred calls, physics, lateUpdate, destruction
// and scene switch, then render. Destroy takes effect at the end of the frame; handles to a
// destroyed object or component read as none at once.

#include "engine/core/handle.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace gallop {

class SceneObject;
class Routine;
class World;
class DebugDraw;

class Component {
public:
  Component() = default;
  // Copies settings only: the copy belongs to no object until it is added to one.
  Component(const Component& other);
  Component& operator=(const Component&) = delete;
  virtual ~Component();

  // A deep copy of this component's settings, for instantiate.
  virtual std::unique_ptr<Component> clone() const = 0;

  // Lifecycle hooks; see the order at the top of this file.
  virtual void prepare() {}
  virtual void awake() {}
  virtual void onEnable() {}
  virtual void start() {}
  // The defaults only note that the class has no such hook, so the world stops calling it
  // (most components, the UI's for one, have neither). An override must not call them.
  virtual void update();
  virtual void lateUpdate();
  virtual void onTriggerEnter(SceneObject& /*other*/) {}
  virtual void onCollisionEnter(SceneObject& /*other*/) {}
  virtual void onDisable() {}
  virtual void onDestroy() {}
  // The application lost focus or went to the background (active components only).
  virtual void onApplicationPause() {}
  // Adds this component's development drawings (only while the debug overlay is on).
  virtual void onDrawGizmos(DebugDraw& /*out*/) const {}

  // Calls a method by name, for deferred calls; returns false for an unknown name.
  virtual bool invoke(std::string_view /*method*/) { return false; }

  // The object this component is attached to.
  SceneObject& object() const { return *object_; }
  // True while the component is enabled and its object is active in the hierarchy.
  bool isActiveAndEnabled() const;
  // An enabled component receives callbacks (default true).
  bool enabled() const { return enabled_; }
  // Enables or disables the component; onEnable/onDisable follow.
  void setEnabled(bool on);

  // Starts a frame-stepped routine owned by this component: its first step runs now, then
  // one step per frame whatever the time scale, until it ends or this component dies.
  Routine* startRoutine(std::unique_ptr<Routine> routine);
  // Stops every routine this component owns.
  void stopRoutines();
  // Schedules a call of invoke(method) after `delay` seconds of scaled time, never within
  // this call; dropped if this component is destroyed first.
  void invokeLater(std::string_view method, float delay);

  // Life token for handles.
  std::weak_ptr<LifeToken> lifeToken() const { return token_; }
  // True from creation until destroy is called on it or its object.
  bool alive() const { return token_->alive; }

  // Engine bookkeeping.
  bool awoken_ = false;
  bool started_ = false;
  bool enabledNotified_ = false;
  bool noUpdate_ = false;     // the class has no update (set by the default one)
  bool noLateUpdate_ = false; // the class has no lateUpdate
  // How many times a default update or lateUpdate has found out that its class has none
  // (the world keeps its per-frame lists until this or a scene's components change).
  static std::uint64_t hooksLearned() { return hooksLearned_; }

private:
  friend class SceneObject;
  friend class Scene;
  SceneObject* object_ = nullptr;
  bool enabled_ = true;
  std::shared_ptr<LifeToken> token_ = std::make_shared<LifeToken>();
  static std::uint64_t hooksLearned_;
};

// Base that implements clone() with the derived class's copy constructor.
template <class Derived> class ComponentOf : public Component {
public:
  std::unique_ptr<Component> clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
};

} // namespace gallop
