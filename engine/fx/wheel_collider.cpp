/*
 * Finds the ground under a wheel by comparing collider bounds with the vertical line through the
 * wheel centre. The plane y = 0 counts as ground too, and the highest surface within reach wins.
 * isGrounded runs the same full scan and discards the details.
 */
#include "engine/fx/wheel_collider.h"

#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics.h"

#include <cmath>

namespace gallop {

namespace {

const SceneObject &rootOf(const SceneObject &o) {
  const SceneObject *r = &o;
  while (r->parent())
    r = r->parent();
  return *r;
}

} // namespace

Vec3 WheelCollider::worldCenter() const {
  return Vec3(object().worldMatrix() * Vec4(center, 1.0f));
}

bool WheelCollider::isGrounded() const {
  GroundHit hit;
  return getGroundHit(hit);
}

bool WheelCollider::getGroundHit(GroundHit &hit) const {
  hit = GroundHit{};
  if (!isActiveAndEnabled()) return false;
  Vec3 c = worldCenter();
  float r = radius > 0.0f ? radius : 0.0f;
  float reach = r + (suspensionDistance > 0.0f ? suspensionDistance : 0.0f);

  // The highest ground surface at or below the wheel centre, within reach.
  bool found = false;
  float best = 0.0f;
  const Collider *bestCollider = nullptr;
  // A hit on this plane leaves the collider null, even when a collider's top lies exactly at 0,
  // since only a higher top replaces it.
  if (c.y >= 0.0f && c.y <= reach) {
    found = true;
    best = 0.0f;
  }
  const SceneObject &ownRoot = rootOf(object());
  for (const Collider *col : object().scene().componentsOfType<Collider>()) {
    if (col->isTrigger || !col->isActiveAndEnabled()) continue;
    if (&rootOf(col->object()) == &ownRoot) continue; // the vehicle's own body
    Vec3 lo, hi;
    col->worldBounds(lo, hi);
    if (c.x < lo.x || c.x > hi.x || c.z < lo.z || c.z > hi.z) continue;
    float top = hi.y;
    if (col->shape == Collider::Shape::Sphere) {
      // Height of the sphere's surface straight under the wheel centre.
      Vec3 mid = (lo + hi) * 0.5f;
      float sr = (hi.x - lo.x) * 0.5f;
      float dx = c.x - mid.x, dz = c.z - mid.z;
      // Radius 1 and offset 0.6 give 1 - 0.36 = 0.64, so the surface is 0.8 above the middle; a
      // negative value means the line misses the sphere.
      float h2 = sr * sr - dx * dx - dz * dz;
      if (h2 < 0.0f) continue;
      top = mid.y + std::sqrt(h2);
    }
    if (top > c.y || c.y - top > reach) continue;
    if (!found || top > best) {
      found = true;
      best = top;
      bestCollider = col;
    }
  }
  if (!found) return false;
  hit.point = Vec3(c.x, best, c.z);
  hit.normal = WorldUp;
  // Centre 1, radius 0.4 and ground 0.5 give a gap of 0.1; ground above the wheel's bottom gives a
  // negative gap, reported as 0.
  hit.distance = (c.y - r) - best;
  if (hit.distance < 0.0f) hit.distance = 0.0f;
  hit.collider = bestCollider;
  return true;
}

} // namespace gallop
