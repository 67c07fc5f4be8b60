#pragma once
// Camera: a perspective camera on its object's transform (looking along the object's +z).
//
// The scene's axes are left-handed: an object facing +z has +x on its right (see
// lookRotation). The view therefore maps the camera's right axis to screen right, which
// makes view() a reflection, unlike a plain glm::lookAt (that one would show the world
// mirrored: a character stepping to its left would move right on the screen). A reflection
// reverses triangle winding: faces wound counter-clockwise seen from outside in world space
// wind clockwise on screen (ReversesWinding).

#include "engine/core/component.h"
#include "engine/core/math.h"

#include <cstdint>

namespace gallop {

class Camera : public ComponentOf<Camera> {
public:
  float fieldOfView = 55.0f; // vertical, degrees
  float nearPlane = 0.3f;    // metres
  float farPlane = 900.0f;   // metres

  // True: view() is a reflection, so front faces wind clockwise after projection.
  static constexpr bool ReversesWinding = true;

  // View matrix (world to camera) from the object's transform: camera-space x is the
  // camera's right, y its up, and the camera looks down -z.
  Mat4 view() const;
  // The view to draw with: from the camera's transform `alpha` (0..1) of the way between
  // its last two steps (see SceneObject::interpolatedWorldMatrix).
  Mat4 view(float alpha) const;
  // Projection for a screen of width × height pixels.
  Mat4 projection(int width, int height) const;
  // World position to screen: pixel x from the left, pixel y from the top, and the depth
  // in metres in front of the camera (negative behind it).
  Vec3 worldToScreen(const Vec3& world, int width, int height) const;
  // The same for the engine's current screen size.
  Vec3 worldToScreen(const Vec3& world) const;

  // The first active camera on an object tagged "MainCamera", or nullptr.
  static Camera* main();

private:
  // The view last made, with the world matrix it was made for: labels and markers project
  // through the same camera many times a step. A copy starts without one.
  struct CachedView {
    CachedView() = default;
    CachedView(const CachedView&) {}
    CachedView& operator=(const CachedView&) { return *this; }
    std::uint64_t stamp = 0; // SceneObject::worldStamp() it was made at; 0: none
    Mat4 view{1.0f};
  };
  mutable CachedView cached_;
};

} // namespace gallop
