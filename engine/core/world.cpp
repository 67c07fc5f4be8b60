#include "engine/core/world.h"

#include "engine/core/log.h"
#include "engine/core/routine.h"

#include <algorithm>
#include <cassert>

namespace gallop {

namespace {
World* g_world = nullptr;
} // namespace

World::World() : previous_(g_world) {
  g_world = this;
  // Room for a scene's routines and deferred calls, so starting one seldom grows the lists.
  routines_.reserve(32);
  newRoutines_.reserve(32);
  deferred_.reserve(32);
  openUrl = [](const std::string& url) { Log::info("world: open link (" + url + ")"); };
}

World::~World() {
  clearAll();
  g_world = previous_;
}

void World::clearAll() {
  routines_.clear();
  newRoutines_.clear();
  deferred_.clear();
  scenes.active().clear();
  scenes.persistent().clear();
}

World& World::get() {
  assert(g_world && "no World exists");
  return *g_world;
}

bool World::exists() { return g_world != nullptr; }

void World::wakeAndStart(Scene& scene) {
  // Awake (and onEnable) for components that became live since the last frame. Waking may
  // add components; those wake in this loop too.
  for (size_t i = 0; i < scene.pendingAwake_.size(); ++i) {
    Component* c = scene.pendingAwake_[i];
    if (!c->alive() || c->awoken_ || !c->object().activeInHierarchy()) continue;
    c->awoken_ = true;
    scene.mayStart_ = true;
    c->awake();
    if (c->alive() && c->enabled() && c->object().activeInHierarchy() && !c->enabledNotified_) {
      c->enabledNotified_ = true;
      c->onEnable();
    }
  }
  scene.pendingAwake_.clear();
  // Only something that woke, was added, enabled or shown can be ready to start; what a
  // start does in this scan is looked at in the next frame's scan, as it always was.
  if (!scene.mayStart_) return;
  scene.mayStart_ = false;
  const auto& comps = scene.components();
  for (size_t i = 0; i < comps.size(); ++i) {
    Component* c = comps[i];
    if (!c || c->started_ || !c->awoken_ || !c->isActiveAndEnabled()) continue;
    c->started_ = true;
    c->start();
  }
}

void World::updateAll(Scene& scene, bool late) {
  const auto& comps = scene.components();
  size_t n = comps.size(); // components added during the pass wait for the next frame
  // Indices stay put during a pass: removed components leave a null until the step's end.
  for (std::uint32_t i : scene.hookCandidates(late)) {
    if (i >= n || i >= comps.size()) break;
    Component* c = comps[i];
    if (!c || !c->started_ || (late ? c->noLateUpdate_ : c->noUpdate_)) continue;
    if (!c->isActiveAndEnabled()) continue;
    if (late)
      c->lateUpdate();
    else
      c->update();
  }
}

Routine* World::addRoutine(Component& owner, std::unique_ptr<Routine> r) {
  Routine* raw = r.get();
  // The first step runs at once, inside the call that starts it.
  if (!r->step()) return nullptr;
  newRoutines_.push_back(RoutineEntry{Handle<Component>(&owner), std::move(r)});
  return raw;
}

void World::stopRoutines(Component& owner) {
  for (auto& e : routines_)
    if (e.owner.get() == &owner) e.routine.reset();
  for (auto& e : newRoutines_)
    if (e.owner.get() == &owner) e.routine.reset();
}

void World::runRoutines() {
  // Routines started during this pass take their next step in the next frame.
  for (auto& e : newRoutines_)
    routines_.push_back(std::move(e));
  newRoutines_.clear();
  for (size_t i = 0; i < routines_.size(); ++i) {
    auto& e = routines_[i];
    if (!e.routine) continue;
    Component* owner = e.owner.get();
    if (!owner || !owner->object().activeInHierarchy()) {
      e.routine.reset(); // a routine ends with its owner (or when the owner is deactivated)
      continue;
    }
    if (!e.routine->step()) routines_[i].routine.reset();
  }
  std::erase_if(routines_, [](const RoutineEntry& e) { return !e.routine; });
}

void World::addDeferred(Component& target, std::string method, float delay) {
  deferred_.push_back(Deferred{Handle<Component>(&target), std::move(method),
                               time.time + std::max(0.0f, delay), time.frameCount});
}

void World::runDeferred() {
  // Calls scheduled while this pass runs wait for the next pass.
  size_t n = deferred_.size();
  for (size_t i = 0; i < n; ++i) {
    Deferred& d = deferred_[i];
    if (d.method.empty()) continue;
    if (time.time < d.due) continue;
    std::string method = std::move(d.method);
    d.method.clear();
    Component* target = d.target.get();
    if (!target) continue; // destroyed before its time: dropped
    if (!target->invoke(method))
      Log::error("deferred call: no method '" + method + "' on the target component");
  }
  std::erase_if(deferred_, [](const Deferred& d) { return d.method.empty(); });
}

void World::beginStep(float realSeconds) {
  SceneObject::beginTransformStep();
  time.advance(realSeconds);
  Scene& persistent = scenes.persistent();

  wakeAndStart(persistent);
  wakeAndStart(scenes.active());

  updateAll(persistent, false);
  updateAll(scenes.active(), false);

  scenes.stepLoads();
  runRoutines();
  runDeferred();
}

void World::endStep() {
  Scene& persistent = scenes.persistent();
  updateAll(persistent, true);
  updateAll(scenes.active(), true);

  persistent.flushDestroyed();
  scenes.active().flushDestroyed();
  scenes.applyPendingSwitch();
}

void World::destroy(SceneObject& object) {
  if (!object.alive()) return;
  object.markDestroyed();
  object.scene().queueDestroy(object);
}

namespace {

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

void World::prepareCopies(const SceneObject& templ, int count) {
  Scene& scene = templ.scene();
  for (int i = 0; i < count; ++i) {
    SceneObject& copy = scene.create(templ.name() + "(Clone)");
    copy.setActive(false);
    copyInto(templ, copy);
    scene.keepCopy(templ, scene.detachRoot(copy));
  }
}

SceneObject& World::instantiate(const SceneObject& templ, const Vec3& position,
                                const Quat& rotation) {
  Scene& scene = scenes.active();
  if (std::unique_ptr<SceneObject> kept = scene.takeCopy(templ)) {
    // Placed and shown as a fresh copy is: placed while hidden, then shown as the template.
    SceneObject& copy = *kept;
    copy.setLocalPosition(position);
    copy.setLocalRotation(rotation);
    scene.adoptRoot(std::move(kept));
    copy.setActive(templ.activeSelf());
    return copy;
  }
  SceneObject& copy = scene.create(templ.name() + "(Clone)");
  copy.setActive(false);
  copy.setLocalPosition(position);
  copy.setLocalRotation(rotation);
  copyInto(templ, copy);
  copy.setActive(templ.activeSelf());
  return copy;
}

SceneObject* World::find(std::string_view name) {
  if (auto* o = scenes.active().find(name)) return o;
  return scenes.persistent().find(name);
}

SceneObject* World::findWithTag(std::string_view tag) {
  if (auto* o = scenes.active().findWithTag(tag)) return o;
  return scenes.persistent().findWithTag(tag);
}

void World::findAllWithTag(std::string_view tag, std::vector<SceneObject*>& out) {
  out.clear();
  scenes.active().findAllWithTag(tag, out);
  scenes.persistent().findAllWithTag(tag, out);
}

void World::notifyApplicationPaused() {
  for (Scene* s : {&scenes.persistent(), &scenes.active()}) {
    const auto& comps = s->components();
    for (size_t i = 0; i < comps.size(); ++i) {
      Component* c = comps[i];
      if (c && c->started_ && c->isActiveAndEnabled()) c->onApplicationPause();
    }
  }
}

} // namespace gallop
