#pragma once
// Camera: a perspective camera on its object's transform (looking along the object's +z).

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace gallop {

class Camera : public ComponentOf<Camera> {
public:
  float fieldOfView = 55.0f; // vertical, degrees
  float nearPlane = 0.3f;    // metres
  float farPlane = 900.0f;   // metres

  // View matrix (world to camera) from the object's transform.
  Mat4 view() const;
  // Projection for a screen of width × height pixels.
  Mat4 projection(int width, int height) const;
  // World position to screen: pixel x from the left, pixel y from the top, and the depth
  // in metres in front of the camera (negative behind it).
  Vec3 worldToScreen(const Vec3& world, int width, int height) const;
  // The same for the engine's current screen size.
  Vec3 worldToScreen(const Vec3& world) const;

  // The first active camera on an object tagged "MainCamera", or nullptr.
  static Camera* main();
};

} // namespace gallop
