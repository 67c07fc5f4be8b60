#pragma once
// Math types for the engine and the game: GLM vectors and quaternions, plus the few
// geometric helpers that the game's rules are written in.

#define GLM_FORCE_SILENT_WARNINGS
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include <cmath>

namespace gallop {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// World up. Tracks run along -z; x is sideways, y is height.
inline constexpr Vec3 WorldUp{0.0f, 1.0f, 0.0f};
// An object's forward axis in its own space: +z, as in most scene editors.
inline constexpr Vec3 LocalForward{0.0f, 0.0f, 1.0f};

// Straight-line three-dimensional distance between two points.
inline float distance(const Vec3& a, const Vec3& b) { return glm::length(b - a); }

// Steps `from` toward `to` by at most `maxStep`; lands exactly on `to` when it is closer.
inline Vec3 moveTowards(const Vec3& from, const Vec3& to, float maxStep) {
  Vec3 d = to - from;
  float len = glm::length(d);
  if (len <= maxStep || len == 0.0f) return to;
  return from + d / len * maxStep;
}

// Rotation whose forward (+z) axis points along `dir` with world up kept up.
// A vertical or zero direction keeps the given fallback rotation.
inline Quat lookRotation(const Vec3& dir, const Quat& fallback = Quat(1, 0, 0, 0)) {
  float len = glm::length(dir);
  if (len < 1e-6f) return fallback;
  Vec3 f = dir / len;
  Vec3 r = glm::cross(WorldUp, f);
  if (glm::length(r) < 1e-6f) return fallback;
  r = glm::normalize(r);
  Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);
  return glm::quat_cast(m);
}

// Heading in degrees: the rotation about world up, 0 facing +z, growing toward +x.
inline float headingOf(const Quat& q) {
  Vec3 f = q * LocalForward;
  return glm::degrees(std::atan2(f.x, f.z));
}

// Rotation of `degrees` about world up.
inline Quat headingRotation(float degrees) {
  return glm::angleAxis(glm::radians(degrees), WorldUp);
}

// Rounds to the nearest integer with halves to even (4.5 -> 4, 5.5 -> 6).
inline int roundHalfEven(double v) { return static_cast<int>(std::nearbyint(v)); }

} // namespace gallop
