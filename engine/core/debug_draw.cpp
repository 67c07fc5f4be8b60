/*
 * Buffers debug lines and spheres as plain data for a later reader: components add shapes while
 * collectGizmos walks a scene, and boxes are broken down into lines.
 */
#include "engine/core/debug_draw.h"

#include "engine/core/component.h"
#include "engine/core/scene.h"

namespace gallop {

void DebugDraw::line(const Vec3& a, const Vec3& b, const Vec4& color) {
  lines_.push_back({a, b, color});
}

void DebugDraw::wireSphere(const Vec3& center, float radius, const Vec4& color) {
  spheres_.push_back({center, radius, color, false});
}

void DebugDraw::solidSphere(const Vec3& center, float radius, const Vec4& color) {
  spheres_.push_back({center, radius, color, true});
}

void DebugDraw::wireBox(const Vec3& lo, const Vec3& hi, const Vec4& color) {
  // Corners 0 to 3 go round the bottom and 4 to 7 lie directly above them, so c[4 + i] tops c[i].
  const Vec3 c[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z},
                     {lo.x, lo.y, hi.z}, {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z},
                     {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
  // The modulo closes each ring: at i = 3 the bottom edge runs from corner 3 back to corner 0.
  for (int i = 0; i < 4; ++i) {
    line(c[i], c[(i + 1) % 4], color);         // bottom ring
    line(c[4 + i], c[4 + (i + 1) % 4], color); // top ring
    line(c[i], c[4 + i], color);               // uprights
  }
}

void DebugDraw::clear() {
  lines_.clear();
  spheres_.clear();
}

void collectGizmos(const Scene& scene, DebugDraw& out) {
  out.clear();
  for (const Component* c : scene.components())
    if (c && c->isActiveAndEnabled()) c->onDrawGizmos(out);
}

} // namespace gallop
