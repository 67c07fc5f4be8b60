#pragma once
// SceneObject: a node of the scene tree with a name, a tag, an active flag, a transform
// relative to its parent, ordered children and attached components.
//
// An inactive object hides and silences itself and everything below it: none of their
// components get callbacks, lookups skip them, physics ignores them, nothing draws them.

#include "engine/core/component.h"
#include "engine/core/math.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gallop {

class Scene;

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
    keepStepStart();
    localPosition_ = p;
  }
  const Quat& localRotation() const { return localRotation_; }
  void setLocalRotation(const Quat& q) {
    keepStepStart();
    localRotation_ = q;
  }
  const Vec3& localScale() const { return localScale_; }
  void setLocalScale(const Vec3& s) {
    keepStepStart();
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
  Mat4 worldMatrix() const;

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
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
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

  // Keeps the transform as it was at the start of this step, before its first change.
  void keepStepStart() {
    if (movedStep_ == transformStep_) return;
    movedStep_ = transformStep_;
    stepStartPosition_ = localPosition_;
    stepStartRotation_ = localRotation_;
    stepStartScale_ = localScale_;
  }
  // The local matrix at `alpha` between the step's start and now.
  Mat4 interpolatedLocalMatrix(float alpha) const;

  static long transformStep_;      // the step now running or last run
  long bornStep_ = transformStep_; // the step in which the object was made or last shown
  long movedStep_ = -1;            // the latest step that changed the local transform
  Vec3 stepStartPosition_{0.0f};   // local transform at the start of movedStep_
  Quat stepStartRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 stepStartScale_{1.0f};
  friend class Scene;
};

} // namespace gallop
