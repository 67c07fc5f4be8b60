#include "engine/camera/camera.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace gallop {

Mat4 Camera::view() const {
  const SceneObject& o = object();
  // The view follows from the object's and its ancestors' transforms alone, which is what
  // the world stamp names.
  const std::uint64_t stamp = o.worldStamp();
  if (cached_.stamp == stamp) return cached_.view;
  Vec3 pos = o.position();
  // glm::lookAt puts forward × up on camera-space +x, which is the camera's left in our
  // left-handed scene; flip x so that the camera's right is screen right.
  Mat4 flipX = glm::scale(Mat4(1.0f), Vec3(-1.0f, 1.0f, 1.0f));
  cached_.view = flipX * glm::lookAt(pos, pos + o.forward(), o.up());
  cached_.stamp = stamp;
  return cached_.view;
}

Mat4 Camera::view(float alpha) const {
  const Mat4 m = object().interpolatedWorldMatrix(alpha);
  const Vec3 pos(m[3]);
  const Vec3 fwd = glm::normalize(Vec3(m * Vec4(LocalForward, 0.0f)));
  const Vec3 up = glm::normalize(Vec3(m[1]));
  Mat4 flipX = glm::scale(Mat4(1.0f), Vec3(-1.0f, 1.0f, 1.0f)); // as in view()
  return flipX * glm::lookAt(pos, pos + fwd, up);
}

Mat4 Camera::projection(int width, int height) const {
  // A minimised window reports a zero size; keep the matrix finite.
  float aspect = (width > 0 && height > 0) ? float(width) / float(height) : 1.0f;
  float fov = std::clamp(fieldOfView, 1.0f, 179.0f);
  float nearP = nearPlane > 0.0f ? nearPlane : 0.01f;
  float farP = farPlane > nearP ? farPlane : nearP + 1.0f;
  return glm::perspective(glm::radians(fov), aspect, nearP, farP);
}

Vec3 Camera::worldToScreen(const Vec3& world, int width, int height) const {
  // Work in camera space: x right, y up, and -z ahead.
  Vec4 c = view() * Vec4(world, 1.0f);
  float depth = -c.z;
  // A point in the camera's own plane has no screen position; project it from just in
  // front (or just behind) so the result stays finite.
  constexpr float MinDepth = 1e-6f;
  float d = std::abs(depth) < MinDepth ? (depth < 0.0f ? -MinDepth : MinDepth) : depth;
  float h = height > 0 ? float(height) : 1.0f;
  float w = width > 0 ? float(width) : 1.0f;
  float fov = std::clamp(fieldOfView, 1.0f, 179.0f);
  // Pixels per unit of (offset / depth): half the screen height spans tan(fov / 2).
  float focal = (h * 0.5f) / std::tan(glm::radians(fov) * 0.5f);
  float x = w * 0.5f + c.x / d * focal;
  float y = h * 0.5f - c.y / d * focal;
  return {x, y, depth};
}

Vec3 Camera::worldToScreen(const Vec3& point) const {
  const World& e = world();
  return worldToScreen(point, e.screenWidth, e.screenHeight);
}

Camera* Camera::main() {
  if (!World::exists()) return nullptr;
  World& e = world();
  SceneObject* first = e.findWithTag("MainCamera");
  if (!first) return nullptr;
  if (Camera* cam = first->get<Camera>(); cam && cam->isActiveAndEnabled()) return cam;
  // Rare: the first tagged object carries no usable camera; look through the others.
  // The list is kept between calls so that this path does not allocate every frame.
  static thread_local std::vector<SceneObject*> tagged;
  e.findAllWithTag("MainCamera", tagged);
  for (SceneObject* o : tagged)
    for (auto& c : o->components())
      if (auto* cam = dynamic_cast<Camera*>(c.get()); cam && cam->isActiveAndEnabled()) return cam;
  return nullptr;
}

} // namespace gallop
