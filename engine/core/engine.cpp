/*
 * Drives the game frame by frame over a persistent and an active scene, the persistent one going
 * first in the wake, update and late update passes. Hooks called from a pass may add components,
 * start or stop routines and schedule calls, so lists are walked by index, finished routines and
 * calls are blanked in place, and erasing waits until the loop is over. Destroying an object only
 * marks and queues it; step() flushes the queues near its end. Creating an engine makes it the
 * current one, and its destructor brings back the one before.
 */
#include "engine/core/engine.h"

#include "engine/adservice/ad_service.h"
#include "engine/audio/audio_device.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/prefs/prefs.h"

#include <algorithm>
#include <cassert>

namespace gallop {

namespace {
Engine* g_current = nullptr;
} // namespace

// Engines nest like a stack through previous_, so they must be destroyed in the reverse order of
// their creation.
Engine::Engine()
    : prefs_(std::make_unique<Prefs>()), audio_(std::make_unique<NullAudioDevice>()),
      previous_(g_current) {
  g_current = this;
  openUrl = [](const std::string& url) { Log::info("open link: " + url); };
  scenes.onSceneLoaded = [this](Scene&) {
    physics.reset();
    if (prefs_->dirty()) (void)prefs_->save(); // failures log; changes stay pending
  };
}

Engine::~Engine() {
  // Scenes go first so that onDestroy handlers still find the engine and its devices.
  scenes.onSceneLoaded = nullptr;
  routines_.clear();
  newRoutines_.clear();
  deferred_.clear();
  scenes.active().clear();
  scenes.persistent().clear();
  // Released while g_current still points here; prefs_ and audio_ are members that go only after
  // the previous engine is current again.
  ads_.reset();
  g_current = previous_;
}

Engine& Engine::get() {
  assert(g_current && "no Engine exists");
  return *g_current;
}

bool Engine::exists() { return g_current != nullptr; }

void Engine::setPrefs(std::unique_ptr<Prefs> prefs) { prefs_ = std::move(prefs); }
void Engine::setAudio(std::unique_ptr<AudioDevice> device) {
  audio_ = device ? std::move(device) : std::make_unique<NullAudioDevice>();
}
void Engine::setAds(std::unique_ptr<AdService> service) { ads_ = std::move(service); }

void Engine::wakeAndStart(Scene& scene) {
  // Awake (and onEnable) for components that became live since the last frame. Waking may
  // add components; those wake in this loop too.
  for (size_t i = 0; i < scene.pendingAwake_.size(); ++i) {
    Component* c = scene.pendingAwake_[i];
    // The awoken_ test makes a duplicate entry harmless. An entry on an inactive object is skipped
    // but still leaves the list at the clear below, so it has to be queued again to wake later.
    if (!c->alive() || c->awoken_ || !c->object().activeInHierarchy()) continue;
    c->awoken_ = true;
    c->awake();
    // Everything is tested again because awake may have destroyed, disabled or deactivated the
    // component, or may have switched it off and on, in which case setEnabled has already sent
    // onEnable.
    if (c->alive() && c->enabled() && c->object().activeInHierarchy() && !c->enabledNotified_) {
      c->enabledNotified_ = true;
      c->onEnable();
    }
  }
  scene.pendingAwake_.clear();
  const auto& comps = scene.components();
  // Runs after the whole wake loop, so start can count on the scene's other live components having
  // woken. A component that is disabled now keeps started_ false and is tried again next frame.
  for (size_t i = 0; i < comps.size(); ++i) {
    Component* c = comps[i];
    if (!c || c->started_ || !c->awoken_ || !c->isActiveAndEnabled()) continue;
    c->started_ = true;
    c->start();
  }
}

void Engine::updateAll(Scene& scene, bool late) {
  const auto& comps = scene.components();
  size_t n = comps.size(); // components added during the pass wait for the next frame
  // The second bound covers a list that shrinks during the pass. With n = 5 and two components
  // added, indices 5 and 6 are not visited.
  for (size_t i = 0; i < n && i < comps.size(); ++i) {
    Component* c = comps[i];
    if (!c || !c->started_ || !c->isActiveAndEnabled()) continue;
    if (late)
      c->lateUpdate();
    else
      c->update();
  }
}

// Returns null when the routine finishes within its first step; it is then freed here and never
// listed. Otherwise the list owns it, and the returned pointer is valid only until the routine
// ends or is stopped.
Routine* Engine::addRoutine(Component& owner, std::unique_ptr<Routine> r) {
  Routine* raw = r.get();
  // The first step runs at once, inside the call that starts it.
  if (!r->step()) return nullptr;
  newRoutines_.push_back(RoutineEntry{Handle<Component>(&owner), std::move(r)});
  return raw;
}

// Empties the entries instead of erasing them, because a routine's step may call this while
// runRoutines is indexing the same list; the erase there removes them.
void Engine::stopRoutines(Component& owner) {
  for (auto& e : routines_)
    if (e.owner.get() == &owner) e.routine.reset();
  for (auto& e : newRoutines_)
    if (e.owner.get() == &owner) e.routine.reset();
}

void Engine::runRoutines() {
  // Routines started during this pass take their next step in the next frame.
  for (auto& e : newRoutines_)
    routines_.push_back(std::move(e));
  newRoutines_.clear();
  for (size_t i = 0; i < routines_.size(); ++i) {
    auto& e = routines_[i];
    if (!e.routine) continue;
    Component* owner = e.owner.get();
    // Only the object's activity counts here: disabling the owner alone does not end its routines.
    if (!owner || !owner->object().activeInHierarchy()) {
      e.routine.reset(); // a routine ends with its owner (or when the owner is deactivated)
      continue;
    }
    if (!e.routine->step()) routines_[i].routine.reset();
  }
  std::erase_if(routines_, [](const RoutineEntry& e) { return !e.routine; });
}

// A negative delay counts as zero: at time 12, a delay of 0.5 is due at 12.5 and a delay of -1 at
// 12.
void Engine::addDeferred(Component& target, std::string method, float delay) {
  deferred_.push_back(Deferred{Handle<Component>(&target), std::move(method),
                               time.time + std::max(0.0f, delay), time.frameCount});
}

void Engine::runDeferred() {
  // Calls scheduled while this pass runs wait for the next pass.
  size_t n = deferred_.size();
  for (size_t i = 0; i < n; ++i) {
    Deferred& d = deferred_[i];
    if (d.method.empty()) continue;
    if (time.time < d.due) continue;
    // The name is taken out before the call, since invoke may schedule more calls and so move the
    // storage that d refers to. An empty name marks the entry as done, and the explicit clear is
    // needed because a moved-from string need not be empty.
    std::string method = std::move(d.method);
    d.method.clear();
    Component* target = d.target.get();
    if (!target) continue; // destroyed before its time: dropped
    if (!target->invoke(method))
      Log::error("deferred call: no method '" + method + "' on the target component");
  }
  std::erase_if(deferred_, [](const Deferred& d) { return d.method.empty(); });
}

void Engine::step(float realSeconds) {
  time.advance(realSeconds);
  Scene& persistent = scenes.persistent();

  wakeAndStart(persistent);
  wakeAndStart(scenes.active());

  updateAll(persistent, false);
  updateAll(scenes.active(), false);

  scenes.stepLoads();
  runRoutines();
  runDeferred();

  physics.step(scenes.active(), &persistent);

  updateAll(persistent, true);
  updateAll(scenes.active(), true);

  // Objects destroyed earlier in the frame stay allocated up to this point, so the passes above
  // can still hold references to them. The scene switch follows once both queues are flushed.
  persistent.flushDestroyed();
  scenes.active().flushDestroyed();
  scenes.applyPendingSwitch();
}

void Engine::destroy(SceneObject& object) {
  // A repeated destroy stops here, so an object is queued only once.
  if (!object.alive()) return;
  object.markDestroyed();
  object.scene().queueDestroy(object);
}

namespace {

// Copies tag, scale, live components and children, but leaves the root's position and rotation to
// the caller, which lets instantiate place the copy elsewhere. Each child's active flag is set
// after its own subtree is filled.
void copyInto(const SceneObject& from, SceneObject& to) {
  to.setTag(from.tag());
  to.setLocalScale(from.localScale());
  for (auto& c : from.components())
    if (c->alive()) to.attach(c->clone());
  for (auto& ch : from.children()) {
    SceneObject& copy = to.addChild(ch->name());
    copy.setLocalPosition(ch->localPosition());
    copy.setLocalRotation(ch->localRotation());
    copyInto(*ch, copy);
    copy.setActive(ch->activeSelf());
  }
}

} // namespace

SceneObject& Engine::instantiate(const SceneObject& templ, const Vec3& position,
                                 const Quat& rotation) {
  Scene& scene = scenes.active();
  SceneObject& copy = scene.create(templ.name() + "(Clone)");
  // Kept inactive while it is filled, so activation meets a complete tree. The template's own flag
  // is applied last, which means an inactive template gives an inactive copy.
  copy.setActive(false);
  copy.setLocalPosition(position);
  copy.setLocalRotation(rotation);
  copyInto(templ, copy);
  copy.setActive(templ.activeSelf());
  return copy;
}

SceneObject* Engine::find(std::string_view name) {
  if (auto* o = scenes.active().find(name)) return o;
  return scenes.persistent().find(name);
}

SceneObject* Engine::findWithTag(std::string_view tag) {
  if (auto* o = scenes.active().findWithTag(tag)) return o;
  return scenes.persistent().findWithTag(tag);
}

// Clears once and then relies on both searches appending; matches from the active scene come
// first.
void Engine::findAllWithTag(std::string_view tag, std::vector<SceneObject*>& out) {
  out.clear();
  scenes.active().findAllWithTag(tag, out);
  scenes.persistent().findAllWithTag(tag, out);
}

void Engine::applicationPaused() {
  if (prefs_->dirty()) (void)prefs_->save(); // failures log; changes stay pending
  for (Scene* s : {&scenes.persistent(), &scenes.active()}) {
    const auto& comps = s->components();
    for (size_t i = 0; i < comps.size(); ++i) {
      Component* c = comps[i];
      // Components added by a hook have not started yet, so this pass skips them.
      if (c && c->started_ && c->isActiveAndEnabled()) c->onApplicationPause();
    }
  }
}

void Engine::shutdown() {
  if (prefs_->dirty()) (void)prefs_->save(); // failures log; changes stay pending
}

} // namespace gallop
