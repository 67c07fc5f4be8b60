/*
 * Runs the nodes of a scene tree: each owns its children and components, and works out its world
 * transform and activity from its chain of parents. Results are cached against two static clocks
 * shared by objects of all scenes, so a change ticks a clock instead of visiting descendants, and
 * the next query checks its cache. Setters must therefore call beforeMove, or tick the right
 * clock, before anyone reads again. Names, tags, new components and tree changes are passed on to
 * the owning Scene, which also holds the queue of components waiting to wake.
 */
#include "engine/core/scene_object.h"

#include "engine/core/scene.h"

#include <algorithm>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>

namespace gallop {

SceneObject::SceneObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {}

SceneObject::~SceneObject() { token_->alive = false; }

void SceneObject::setName(std::string name) {
  // The old name is kept until after the change because the scene's index is given both.
  std::string old = std::move(name_);
  name_ = std::move(name);
  scene_->indexName(*this, old);
}

void SceneObject::setTag(std::string tag) {
  std::string old = std::move(tag_);
  tag_ = std::move(tag);
  scene_->indexTag(*this, old);
}

bool SceneObject::activeInHierarchy() const {
  // A tick from any object makes this answer stale, even one in an unrelated branch; the walk up
  // the parents then runs once per tick at most.
  if (activeAt_ == activityClock_) return activeCached_;
  bool active = true;
  for (const SceneObject* o = this; o && active; o = o->parent_)
    active = o->activeSelf_;
  activeCached_ = active;
  activeAt_ = activityClock_;
  return active;
}

void SceneObject::setActive(bool on) {
  if (on == activeSelf_) return;
  // Must be read before the flag changes. Under an inactive parent, switching on gives false
  // before and false after, so no callbacks run.
  bool wasActive = activeInHierarchy();
  activeSelf_ = on;
  ++activityClock_;
  if (on) scene_->mayStart_ = true;
  // Shown again, it appears where it now is: a move made while hidden is drawn as no move.
  if (on) bornStep_ = transformStep_;
  bool nowActive = activeInHierarchy();
  if (wasActive != nowActive) notifyActivity(nowActive);
}

void SceneObject::notifyActivity(bool nowActive) {
  if (!alive()) return;
  for (auto& c : components_) {
    if (!c->alive() || !c->awoken_) {
      // Components that never woke wake at the next frame once active.
      if (nowActive && !c->awoken_ && c->alive() && !scene_->awakeningHeld_)
        scene_->pendingAwake_.push_back(c.get());
      continue;
    }
    if (nowActive && c->enabled() && !c->enabledNotified_) {
      // Set before the callback, so a nested notification during onEnable does not call it a
      // second time.
      c->enabledNotified_ = true;
      c->onEnable();
    } else if (!nowActive && c->enabledNotified_) {
      c->enabledNotified_ = false;
      c->onDisable();
    }
  }
  for (auto& ch : children_)
    if (ch->activeSelf_) ch->notifyActivity(nowActive);
}

SceneObject& SceneObject::addChild(std::string name) {
  auto o = std::make_unique<SceneObject>(*scene_, std::move(name));
  SceneObject& ref = *o;
  ref.parent_ = this;
  ++activityClock_;
  children_.push_back(std::move(o));
  scene_->indexName(ref, {});
  scene_->hierarchyChanged();
  return ref;
}

SceneObject* SceneObject::child(std::string_view name) const {
  for (auto& c : children_)
    if (c->name_ == name) return c.get();
  return nullptr;
}

SceneObject* SceneObject::findDescendant(std::string_view name) const {
  for (auto& c : children_) {
    if (c->name_ == name) return c.get();
    // A child's whole subtree is searched before its next sibling, so a deep match can win over a
    // shallower one further along.
    if (auto* d = c->findDescendant(name)) return d;
  }
  return nullptr;
}

const Mat4& SceneObject::freshWorld() const {
  // If the matrix was made at clock 5 and a grandparent then moves, that ancestor's changedAt_ is
  // 6, the test 6 <= 5 fails, and the matrix is remade.
  if (worldAt_ != 0) {
    bool fresh = true;
    for (const SceneObject* o = this; o && fresh; o = o->parent_)
      fresh = o->changedAt_ <= worldAt_;
    if (fresh) return world_;
  }
  Mat4 local = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
               glm::scale(Mat4(1.0f), localScale_);
  world_ = parent_ ? parent_->freshWorld() * local : local;
  worldAt_ = transformClock_;
  return world_;
}

const Mat4& SceneObject::worldInverse() const {
  freshWorld();
  // The inverse is computed only on request, at most once for each remake of world_.
  if (inverseAt_ != worldAt_) {
    inverse_ = glm::inverse(world_);
    inverseAt_ = worldAt_;
  }
  return inverse_;
}

// Both clocks start at 1 so that the zero in a new object's worldAt_ or activeAt_ can't match a
// current value.
std::uint64_t SceneObject::transformClock_ = 1;
std::uint64_t SceneObject::activityClock_ = 1;
long SceneObject::transformStep_ = 0;

void SceneObject::beginTransformStep() { ++transformStep_; }

Mat4 SceneObject::interpolatedLocalMatrix(float alpha) const {
  Vec3 p = localPosition_;
  Quat q = localRotation_;
  Vec3 s = localScale_;
  // Moved in the latest step, and not just made or shown: its first placement is no move.
  if (movedStep_ == transformStep_ && bornStep_ != transformStep_ && alpha < 1.0f) {
    // Negative alpha is held at the step's start; 1 or more skips the blend and uses the current
    // transform.
    const float a = alpha < 0.0f ? 0.0f : alpha;
    p = glm::mix(stepStartPosition_, localPosition_, a);
    q = glm::slerp(stepStartRotation_, localRotation_, a);
    s = glm::mix(stepStartScale_, localScale_, a);
  }
  return glm::translate(Mat4(1.0f), p) * glm::mat4_cast(q) * glm::scale(Mat4(1.0f), s);
}

Mat4 SceneObject::interpolatedWorldMatrix(float alpha) const {
  const Mat4 local = interpolatedLocalMatrix(alpha);
  // Every ancestor is blended at the same alpha, so a child stays in place relative to a moving
  // parent. Nothing here is cached.
  return parent_ ? parent_->interpolatedWorldMatrix(alpha) * local : local;
}

Vec3 SceneObject::interpolatedPosition(float alpha) const {
  return Vec3(interpolatedWorldMatrix(alpha)[3]);
}

Vec3 SceneObject::position() const {
  if (!parent_) return localPosition_;
  return Vec3(parent_->freshWorld() * Vec4(localPosition_, 1.0f));
}

void SceneObject::setPosition(const Vec3& p) {
  beforeMove();
  if (!parent_) {
    localPosition_ = p;
    return;
  }
  // With an unrotated parent at x = 10 and scale 2, a world x of 14 is stored as local x = 2.
  localPosition_ = Vec3(parent_->worldInverse() * Vec4(p, 1.0f));
}

Quat SceneObject::rotation() const {
  // Built from quaternions rather than taken from the world matrix, so scale never enters into it.
  return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

void SceneObject::setRotation(const Quat& q) {
  beforeMove();
  localRotation_ = parent_ ? glm::inverse(parent_->rotation()) * q : q;
}

void SceneObject::lookAt(const Vec3& target) {
  setRotation(lookRotation(target - position(), rotation()));
}

void SceneObject::rotateLocal(const Vec3& degrees) {
  // Spinners and cameras turn by the same few angles every step: the turn of each of the
  // latest angles is kept rather than made again from three sines and cosines.
  struct Turn {
    Vec3 degrees{0.0f};
    Quat q{1.0f, 0.0f, 0.0f, 0.0f};
    bool made = false;
  };
  constexpr unsigned Slots = 4;
  thread_local Turn turns[Slots];
  thread_local unsigned next = 0;
  const Turn* found = nullptr;
  // Angles are compared bit for bit, so 0.0 and -0.0 count as different turns and take separate
  // slots.
  for (const Turn& t : turns)
    if (t.made && std::memcmp(&t.degrees, &degrees, sizeof degrees) == 0) found = &t;
  if (!found) {
    // Slots are refilled in rotation: a fifth distinct turn replaces the first.
    Turn& t = turns[next++ % Slots];
    // Applied to a vector, this product turns about y first, then x, then z.
    t.q = glm::angleAxis(glm::radians(degrees.z), Vec3(0, 0, 1)) *
          glm::angleAxis(glm::radians(degrees.x), Vec3(1, 0, 0)) *
          glm::angleAxis(glm::radians(degrees.y), Vec3(0, 1, 0));
    t.degrees = degrees;
    t.made = true;
    found = &t;
  }
  const Quat q = found->q;
  beforeMove();
  // Multiplying on the right turns about the object's own axes; normalizing stops rounding errors
  // from building up over many steps.
  localRotation_ = glm::normalize(localRotation_ * q);
}

Component& SceneObject::attach(std::unique_ptr<Component> c) {
  c->object_ = this;
  Component& ref = *c;
  components_.push_back(std::move(c));
  scene_->registerComponent(ref);
  // While awakening is held nothing is queued here; Scenes::activate queues the active components
  // once the scene is in place.
  if (activeInHierarchy() && !scene_->awakeningHeld_) scene_->pendingAwake_.push_back(&ref);
  return ref;
}

void SceneObject::markDestroyed() {
  if (!token_->alive) return;
  // Only flags are cleared: the objects and components stay allocated, and holders of a life token
  // can see that they are dead.
  token_->alive = false;
  for (auto& c : components_)
    c->token_->alive = false;
  for (auto& ch : children_)
    ch->markDestroyed();
}

void SceneObject::sendTriggerEnter(SceneObject& other) {
  // Indexed, with the size read afresh each time, because a callback may attach a component and
  // reallocate the vector.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (c->awoken_ && c->isActiveAndEnabled()) c->onTriggerEnter(other);
  }
}

void SceneObject::sendCollisionEnter(SceneObject& other) {
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (c->awoken_ && c->isActiveAndEnabled()) c->onCollisionEnter(other);
  }
}

std::unique_ptr<SceneObject> SceneObject::detachChild(SceneObject& child) {
  auto it = std::find_if(children_.begin(), children_.end(),
                         [&](const auto& p) { return p.get() == &child; });
  if (it == children_.end()) return nullptr;
  auto owned = std::move(*it);
  children_.erase(it);
  // The local transform is kept, so the world one changes: local x = 1 under a parent at x = 5
  // goes from 6 to 1. The tick makes cached matrices of the whole subtree stale.
  owned->changedAt_ = ++transformClock_;
  owned->parent_ = nullptr;
  ++activityClock_;
  scene_->hierarchyChanged();
  return owned;
}

// Takes ownership and appends as the last child. The scene pointers of the subtree are left alone;
// setSceneRecursive changes those.
void SceneObject::adoptChild(std::unique_ptr<SceneObject> child) {
  child->changedAt_ = ++transformClock_;
  child->parent_ = this;
  ++activityClock_;
  children_.push_back(std::move(child));
  scene_->hierarchyChanged();
}

void SceneObject::setSceneRecursive(Scene& s) {
  scene_ = &s;
  for (auto& ch : children_)
    ch->setSceneRecursive(s);
}

} // namespace gallop
