#include "engine/physics/physics.h"

#include "engine/core/scene.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace gallop {

void Collider::worldBounds(Vec3& lo, Vec3& hi) const {
  const std::uint64_t stamp = object().worldStamp();
  Cached& c = cached_;
  // Settings compared bit for bit, so that even the sign of a zero is as it was.
  if (c.stamp != stamp || c.shape != shape || std::memcmp(&c.center, &center, sizeof center) ||
      std::memcmp(&c.size, &size, sizeof size) || std::memcmp(&c.radius, &radius, sizeof radius)) {
    measure(c.lo, c.hi);
    c.stamp = stamp;
    c.shape = shape;
    c.center = center;
    c.size = size;
    c.radius = radius;
  }
  lo = c.lo;
  hi = c.hi;
}

void Collider::measure(Vec3& lo, Vec3& hi) const {
  const SceneObject& o = object();
  Mat4 m = o.worldMatrix();
  if (shape == Shape::Sphere) {
    Vec3 c = Vec3(m * Vec4(center, 1.0f));
    // Uniform scale is assumed for spheres: take the largest axis.
    float s = std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
    Vec3 r(radius * s);
    lo = c - r;
    hi = c + r;
    return;
  }
  Vec3 c = Vec3(m * Vec4(center, 1.0f));
  Vec3 h = size * 0.5f;
  // Extent of the rotated, scaled box along each world axis.
  Vec3 e{0.0f};
  for (int axis = 0; axis < 3; ++axis) {
    Vec3 col = Vec3(m[axis]) * h[axis];
    e += glm::abs(col);
  }
  lo = c - e;
  hi = c + e;
}

bool Physics::sweptOverlap(const Vec3& lo, const Vec3& hi, const Vec3& motion, const Vec3& olo,
                           const Vec3& ohi) {
  // Expand the other box by the moving box (Minkowski sum) and cast the moving box's
  // start corner along the motion: a slab test over t in [0, 1].
  float t0 = 0.0f, t1 = 1.0f;
  for (int a = 0; a < 3; ++a) {
    float minA = olo[a] - (hi[a] - lo[a]);
    float maxA = ohi[a];
    float start = lo[a];
    float d = motion[a];
    if (std::abs(d) < 1e-9f) {
      // Touching counts only with a positive overlap, so resting side by side is no contact.
      if (start <= minA || start >= maxA) return false;
      continue;
    }
    float ta = (minA - start) / d;
    float tb = (maxA - start) / d;
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (t0 >= t1) return false;
  }
  return true;
}

namespace {

bool takesPart(const Component& c) { return c.awoken_ && c.isActiveAndEnabled(); }

template <class Entry>
void gather(Scene& s, std::vector<Entry>& colliders, std::vector<Body*>& bodies) {
  for (Collider* col : s.componentsOfType<Collider>())
    if (takesPart(*col)) colliders.push_back(Entry{col, &col->object(), Vec3(0.0f), Vec3(0.0f), 0});
  for (Body* b : s.componentsOfType<Body>())
    if (takesPart(*b)) bodies.push_back(b);
}

} // namespace

Physics::Physics() {
  contacts_.reserve(64);
  colliders_.reserve(512);
  bodies_.reserve(64);
  touching_.reserve(64);
  begins_.reserve(32);
}

void Physics::step(Scene& active, Scene* persistent) {
  colliders_.clear();
  bodies_.clear();
  gather(active, colliders_, bodies_);
  if (persistent) gather(*persistent, colliders_, bodies_);

  auto& touching = touching_;
  auto& begins = begins_;
  touching.clear();
  begins.clear();

  // Nothing moves between here and the events, so every collider's bounds and the body on
  // its object are looked up once rather than once per body.
  if (!bodies_.empty()) {
    for (Entry& e : colliders_) {
      e.collider->worldBounds(e.lo, e.hi);
      // The rank of the body on the collider's object among this pass's bodies, if any.
      e.bodyRank = SIZE_MAX;
      for (size_t bi = 0; bi < bodies_.size(); ++bi)
        if (&bodies_[bi]->object() == e.object) {
          e.bodyRank = bi;
          break;
        }
    }
  }

  for (size_t bi = 0; bi < bodies_.size(); ++bi) {
    Body* body = bodies_[bi];
    SceneObject& bo = body->object();
    Vec3 now = bo.position();
    if (!body->hasLast) {
      body->lastPosition = now;
      body->hasLast = true;
    }
    Vec3 motion = now - body->lastPosition;
    for (const Entry& mine : colliders_) {
      if (mine.object != &bo) continue;
      // Sweep from where the shape was at the previous pass.
      Vec3 slo = mine.lo - motion, shi = mine.hi - motion;
      for (const Entry& other : colliders_) {
        if (other.object == &bo) continue;
        // A pair of two bodies is tested once, from the body that comes first.
        if (other.bodyRank < bi) continue;
        if (!sweptOverlap(slo, shi, motion, other.lo, other.hi)) continue;
        Pair key = other.collider < mine.collider ? Pair(other.collider, mine.collider)
                                                  : Pair(mine.collider, other.collider);
        touching.push_back(key);
        if (!std::binary_search(contacts_.begin(), contacts_.end(), key))
          begins.push_back(Begin{mine.collider, other.collider});
      }
    }
    body->lastPosition = now;
  }

  std::sort(touching.begin(), touching.end());
  touching.erase(std::unique(touching.begin(), touching.end()), touching.end());
  contacts_.swap(touching);

  for (auto& b : begins) {
    // Handlers of an earlier event may have destroyed either side.
    if (!b.a->alive() || !b.b->alive()) continue;
    SceneObject& oa = b.a->object();
    SceneObject& ob = b.b->object();
    if (!oa.alive() || !ob.alive()) continue;
    if (b.a->isTrigger || b.b->isTrigger) {
      oa.sendTriggerEnter(ob);
      if (ob.alive()) ob.sendTriggerEnter(oa);
    } else {
      oa.sendCollisionEnter(ob);
      if (ob.alive()) ob.sendCollisionEnter(oa);
    }
  }
}

} // namespace gallop
