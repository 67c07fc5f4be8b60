#pragma once
// SceneObject: a node of the scene tree with a name, a tag, an active flag, a transform
// relative to its parent, ordered children and attached components.
//
// An inactive object hides and silences itself and everything below it: none of their
// components get callbacks, lookups skip them, physics ignores them, nothing draws them.

#include "engine/core/component.h"
#include "engine/core/math.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace gallop {

class Scene;

// dynamic_cast<T*>(c), remembered per class of component: per-frame lookups (a label's
// canvas, a body's collider) ask the same few classes again and again, and a full cast
// compares type names. The cache maps a component's most-derived class to where its T part
// sits (or that it has none), which never changes for a class.
template <class T> T* componentAs(Component* c) {
  constexpr std::ptrdiff_t NotAT = PTRDIFF_MIN;
  struct Entry {
    const std::type_info* type = nullptr;
    std::ptrdiff_t offset = NotAT;
  };
  constexpr unsigned Slots = 8;
  thread_local Entry cache[Slots];
  thread_local unsigned next = 0;
  const std::type_info* type = &typeid(*c);
  for (const Entry& e : cache)
    if (e.type == type)
      return e.offset == NotAT ? nullptr
                               : reinterpret_cast<T*>(reinterpret_cast<char*>(c) + e.offset);
  T* t = dynamic_cast<T*>(c);
  cache[next++ % Slots] = {type,
                           t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c) : NotAT};
  return t;
}

class SceneObject {
public:
  SceneObject(Scene& scene, std::string name);
  ~SceneObject();
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  // --- identity -----------------------------------------------------------------------
  const std::string& name() const { return name_; }
  void setName(std::string name);
  const std::string& tag() const { return tag_; }
  // Sets the tag ("" for untagged); tag lookups follow at once.
  void setTag(std::string tag);
  Scene& scene() const { return *scene_; }

  // --- activity -----------------------------------------------------------------------
  // The object's own flag (default true).
  bool activeSelf() const { return activeSelf_; }
  // True when this object and all its ancestors are active.
  bool activeInHierarchy() const;
  // Sets the object's own flag; components below are enabled or disabled accordingly.
  void setActive(bool on);

  // --- hierarchy ----------------------------------------------------------------------
  SceneObject* parent() const { return parent_; }
  const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }
  // Creates a child object at the end of the children, at the parent's origin.
  SceneObject& addChild(std::string name);
  // The first direct child with this name, or nullptr (active or not).
  [[nodiscard]] SceneObject* child(std::string_view name) const;
  // The first descendant with this name, depth first (active or not), or nullptr.
  [[nodiscard]] SceneObject* findDescendant(std::string_view name) const;

  // --- transform ----------------------------------------------------------------------
  // World position.
  Vec3 position() const;
  void setPosition(const Vec3& p);
  // World rotation.
  Quat rotation() const;
  void setRotation(const Quat& q);
  // Position, rotation and scale relative to the parent.
  const Vec3& localPosition() const { return localPosition_; }
  void setLocalPosition(const Vec3& p) {
    beforeMove();
    localPosition_ = p;
  }
  const Quat& localRotation() const { return localRotation_; }
  void setLocalRotation(const Quat& q) {
    beforeMove();
    localRotation_ = q;
  }
  const Vec3& localScale() const { return localScale_; }
  void setLocalScale(const Vec3& s) {
    beforeMove();
    localScale_ = s;
  }
  // Heading in degrees about world up (0 faces +z).
  float heading() const { return headingOf(rotation()); }
  void setHeading(float degrees) { setRotation(headingRotation(degrees)); }
  // Turns the forward axis toward a world position, world up kept up.
  void lookAt(const Vec3& target);
  // Rotates about the object's own axes by Euler angles in degrees (x, then y, then z).
  void rotateLocal(const Vec3& degrees);
  // The object's forward (+z), right (+x) and up (+y) axes in world space.
  Vec3 forward() const { return rotation() * LocalForward; }
  Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
  Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
  // Local-to-world matrix including scale.
  Mat4 worldMatrix() const { return freshWorld(); }
  // Names the current world matrix: it changes whenever worldMatrix() would give a matrix
  // other than the one it gave when this value was read (never 0).
  std::uint64_t worldStamp() const {
    freshWorld();
    return worldAt_;
  }

  // --- drawing between steps ----------------------------------------------------------
  // The local-to-world matrix to draw: `alpha` (0..1) of the way from the transform at the
  // start of the latest step to the one at its end, for this object and its ancestors. An
  // object that did not move in the latest step, or was made or shown during it, is drawn
  // where it is.
  Mat4 interpolatedWorldMatrix(float alpha) const;
  // The world position interpolatedWorldMatrix draws the origin at.
  Vec3 interpolatedPosition(float alpha) const;
  // Begins a new step for every object's transform history (the world calls it as a step
  // begins): the first change to a transform in a step keeps the value it had before.
  static void beginTransformStep();

  // --- components ---------------------------------------------------------------------
  // Attaches a new component of type T and returns it.
  template <class T, class... Args> T& add(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    attach(std::move(c));
    return ref;
  }
  // The first live component of type T, or nullptr.
  template <class T> [[nodiscard]] T* get() const {
    for (auto& c : components_)
      if (c->alive())
        if (auto* t = componentAs<T>(c.get())) return t;
    return nullptr;
  }
  // The first live component of type T on this object or any descendant, or nullptr.
  template <class T> [[nodiscard]] T* getInChildren() const {
    if (auto* t = get<T>()) return t;
    for (auto& ch : children_)
      if (auto* t = ch->getInChildren<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // Attaches an already made component.
  Component& attach(std::unique_ptr<Component> c);

  // --- life ---------------------------------------------------------------------------
  std::weak_ptr<LifeToken> lifeToken() const { return token_; }
  // False once destroy has been called on this object or an ancestor.
  bool alive() const { return token_->alive; }
  // Keeps this root object across scene loads (moves it to the persistent scene).
  bool survivesLoads() const { return survivesLoads_; }

  // Engine internals.
  void markDestroyed();
  void notifyActivity(bool nowActive);
  void sendTriggerEnter(SceneObject& other);
  void sendCollisionEnter(SceneObject& other);
  std::unique_ptr<SceneObject> detachChild(SceneObject& child);
  void adoptChild(std::unique_ptr<SceneObject> child);
  void setSceneRecursive(Scene& s);
  int preorder_ = 0;
  bool survivesLoads_ = false;

private:
  Scene* scene_;
  SceneObject* parent_ = nullptr;
  std::string name_;
  std::string tag_;
  bool activeSelf_ = true;
  Vec3 localPosition_{0.0f};
  Quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 localScale_{1.0f};
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  std::shared_ptr<LifeToken> token_ = std::make_shared<LifeToken>();

  // Called before every change of the local transform or the parent: marks the cached world
  // matrices below this object stale, and keeps the transform as it was at the start of this
  // step, before its first change.
  void beforeMove() {
    changedAt_ = ++transformClock_;
    if (movedStep_ == transformStep_) return;
    movedStep_ = transformStep_;
    stepStartPosition_ = localPosition_;
    stepStartRotation_ = localRotation_;
    stepStartScale_ = localScale_;
  }
  // The local matrix at `alpha` between the step's start and now.
  Mat4 interpolatedLocalMatrix(float alpha) const;
  // The cached world matrix, remade first if the object or an ancestor moved since.
  const Mat4& freshWorld() const;
  // The inverse of worldMatrix(), kept with it.
  const Mat4& worldInverse() const;

  // World matrices are cached: a cache is good while neither the object nor an ancestor has
  // moved (or changed parent) since it was made, which is checked against a clock that ticks
  // at every move anywhere. A cached matrix is the one a fresh computation would give.
  static std::uint64_t transformClock_;
  std::uint64_t changedAt_ = 0;         // transformClock_ at this object's latest move
  mutable std::uint64_t worldAt_ = 0;   // transformClock_ when world_ was made (0: never)
  mutable std::uint64_t inverseAt_ = 0; // worldAt_ of the world_ that inverse_ inverts
  mutable Mat4 world_{1.0f};
  mutable Mat4 inverse_{1.0f};

  // activeInHierarchy() is cached the same way: good while no object anywhere has changed
  // its own flag or its parent since the answer was worked out.
  static std::uint64_t activityClock_;
  mutable std::uint64_t activeAt_ = 0; // activityClock_ when activeCached_ was worked out
  mutable bool activeCached_ = false;

  static long transformStep_;      // the step now running or last run
  long bornStep_ = transformStep_; // the step in which the object was made or last shown
  long movedStep_ = -1;            // the latest step that changed the local transform
  Vec3 stepStartPosition_{0.0f};   // local transform at the start of movedStep_
  Quat stepStartRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 stepStartScale_{1.0f};
  friend class Scene;
};

} // namespace gallop
