#pragma once
// The horse's skeleton, shared by its meshes and its poses: joint offsets and segment
// lengths in body space (origin at the body's pivot), and the small helpers both use.

#include "engine/core/math.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace gallop::art::rig {

inline constexpr float Pi = std::numbers::pi_v<float>;
inline constexpr float Tau = 2.0f * Pi;

// --- skeleton (body space: origin at the body's pivot) --------------------------------
inline constexpr float BodyHeight = 1.35f;                  // pivot above the ground at rest
inline const Vec3 HipOffset[4] = {{-0.17f, -0.20f, 0.60f},  // front left (left is -x)
                                  {0.17f, -0.20f, 0.60f},   // front right
                                  {-0.17f, -0.12f, -0.68f}, // hind left
                                  {0.17f, -0.12f, -0.68f}}; // hind right
inline constexpr float FrontUpperLength = 0.50f;
inline constexpr float HindUpperLength = 0.55f;
inline constexpr float HindRestUpper = -0.25f;
inline constexpr float HindRestLower = 0.35f;
// Lower segments reach a little below the ground in the rest pose, so a standing horse
// flexes its joints slightly and the body can rise through a stride with hooves planted.
inline constexpr float LegSlack = 0.05f;
inline const float FrontLowerLength = BodyHeight + HipOffset[0].y - FrontUpperLength + LegSlack;
inline const float HindLowerLength =
    (BodyHeight + HipOffset[2].y - HindUpperLength * std::cos(HindRestUpper)) /
        std::cos(HindRestUpper + HindRestLower) +
    LegSlack;
inline const Vec3 NeckBase{0.0f, 0.20f, 0.66f};
inline constexpr float NeckAngle = 52.0f * Pi / 180.0f; // rest elevation of the neck
inline constexpr float NeckLength = 0.72f;
inline constexpr float HeadAngle = -40.0f * Pi / 180.0f; // rest elevation of the face
inline const Vec3 TailRoot{0.0f, 0.22f, -0.95f};
inline constexpr float TailAngle = -35.0f * Pi / 180.0f; // rest elevation, pointing back
inline const Vec3 Saddle{0.0f, 0.38f, 0.12f};
inline constexpr float MarkerHeight = 3.8f; // model space, above the rider's cap

inline bool isFront(int leg) { return leg < 2; }
inline float upperLength(int leg) { return isFront(leg) ? FrontUpperLength : HindUpperLength; }
inline float lowerLength(int leg) { return isFront(leg) ? FrontLowerLength : HindLowerLength; }

// Rotation about x that swings a part forward and up by `a` (a hanging leg's foot to +z).
inline Mat4 swing(float a) { return glm::rotate(Mat4(1.0f), -a, Vec3(1, 0, 0)); }
inline Mat4 translate(const Vec3& v) { return glm::translate(Mat4(1.0f), v); }

inline float smooth(float e0, float e1, float x) {
  float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}
inline float fract(float x) { return x - std::floor(x); }
inline float mix(float a, float b, float t) { return a + (b - a) * t; }

// Direction in the yz plane at elevation `a` (0 = forward, +z).
inline Vec3 elevation(float a) { return {0.0f, std::sin(a), std::cos(a)}; }
inline Vec3 backward(float a) { return {0.0f, std::sin(a), -std::cos(a)}; }
// Ring tilt that puts a ring square across a path heading along `dir` (in the yz plane).
inline float tiltFor(const Vec3& dir) { return std::atan2(-dir.y, dir.z); }

} // namespace gallop::art::rig
