#pragma once
// Physics: box and sphere colliders, moving bodies, and contact-begin events.
//
// Each frame, every active body is swept from its position at the previous physics pass to
// its position now against every other active collider. A pair whose swept shapes touch,
// and did not touch at the previous pass, begins a contact: a trigger on either side calls
// onTriggerEnter on both objects, two solids call onCollisionEnter on both. A pair that no
// longer touches ends its contact, and may begin again later.

#include "engine/core/component.h"
#include "engine/core/math.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace gallop {

class Scene;

// A collision shape on a scene object. Boxes are axis-aligned in the object's frame;
// rotated objects use the world box that contains the rotated box.
class Collider : public ComponentOf<Collider> {
public:
  enum class Shape { Box, Sphere };
  Shape shape = Shape::Box; // box (default) or sphere
  Vec3 center{0.0f};        // centre in the object's local space
  Vec3 size{1.0f};          // box edge lengths, local units
  float radius = 0.5f;      // sphere radius, local units
  bool isTrigger = false;   // a trigger reports entries instead of collisions

  // World-space axis-aligned bounds of the shape at the object's current transform.
  void worldBounds(Vec3& lo, Vec3& hi) const;

private:
  // The bounds last worked out, with the world matrix and the settings they came from, so
  // a collider that did not move is not measured again. A copy starts without one.
  struct Cached {
    Cached() = default;
    Cached(const Cached&) {}
    Cached& operator=(const Cached&) { return *this; }
    std::uint64_t stamp = 0; // SceneObject::worldStamp() of the matrix; 0: none
    Shape shape = Shape::Box;
    Vec3 center{0.0f}, size{0.0f};
    float radius = 0.0f;
    Vec3 lo{0.0f}, hi{0.0f};
  };
  mutable Cached cached_;
  void measure(Vec3& lo, Vec3& hi) const;
};

// Marks an object as a moving body: its colliders are swept between frames.
class Body : public ComponentOf<Body> {
public:
  // Engine bookkeeping: position at the previous physics pass.
  Vec3 lastPosition{0.0f};
  bool hasLast = false;
};

class Physics {
public:
  // Makes the pass's lists with room for a track's colliders, so a pass seldom grows them.
  Physics();
  // Runs the contact pass for the given scenes.
  void step(Scene& active, Scene* persistent);
  // Forgets all current contacts (on a scene switch).
  void reset() { contacts_.clear(); }
  // Number of contacts in progress.
  size_t contactCount() const { return contacts_.size(); }

  // Swept test: does a box [lo, hi] moving by `motion` touch the box [olo, ohi]?
  static bool sweptOverlap(const Vec3& lo, const Vec3& hi, const Vec3& motion, const Vec3& olo,
                           const Vec3& ohi);

private:
  using Pair = std::pair<const Collider*, const Collider*>;
  // A collider of this pass with its world bounds, computed once per pass.
  struct Entry {
    Collider* collider;
    SceneObject* object;
    Vec3 lo, hi;
    // Index in bodies_ of the body on the collider's object, bodies_.size() for a live body
    // that is not in the pass yet, SIZE_MAX for none; a pair of two bodies is tested from
    // the body that comes first.
    size_t bodyRank;
  };
  struct Begin {
    Collider* a;
    Collider* b;
  };
  // Kept sorted; vectors rather than a set so that a pass does not allocate.
  std::vector<Pair> contacts_;
  std::vector<Entry> colliders_;
  std::vector<Body*> bodies_;
  std::vector<Pair> touching_;
  std::vector<Begin> begins_;
};

} // namespace gallop
