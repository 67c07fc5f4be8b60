#include "engine/camera/chase_camera.h"

#include "engine/core/world.h"

#include <cmath>

namespace gallop {

namespace {

// Signed difference to - from in degrees, along the shorter arc (-180, 180].
float deltaAngle(float from, float to) {
  float d = std::fmod(to - from, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d <= -180.0f) d += 360.0f;
  return d;
}

} // namespace

void ChaseCamera::awake() {
  placed_ = false;
  followed_ = nullptr;
}

void ChaseCamera::snap() {
  if (SceneObject* tgt = target.get()) {
    targetY_ = tgt->position().y;
    follow(*tgt, 1.0f);
  }
}

void ChaseCamera::lateUpdate() {
  SceneObject* tgt = target.get();
  if (!tgt) return;
  float t = 1.0f;
  const float dt = world().time.unscaledDeltaTime;
  const bool following = placed_ && followed_ == tgt;
  if (following && smoothing > 0.0f) t = 1.0f - std::exp(-smoothing * dt);
  const float y = tgt->position().y;
  if (following && heightSmoothing > 0.0f)
    targetY_ += (y - targetY_) * (1.0f - std::exp(-heightSmoothing * dt));
  else
    targetY_ = y;
  follow(*tgt, t);
}

void ChaseCamera::follow(SceneObject& tgt, float t) {
  if (t >= 1.0f || !placed_ || followed_ != &tgt) {
    if (!placed_ || followed_ != &tgt) targetY_ = tgt.position().y;
    heading_ = tgt.heading();
    distance_ = distance;
    height_ = height;
    heightOffset_ = heightOffset;
  } else {
    heading_ += deltaAngle(heading_, tgt.heading()) * t;
    heading_ = std::fmod(heading_, 360.0f);
    distance_ += (distance - distance_) * t;
    height_ += (height - height_) * t;
    heightOffset_ += (heightOffset - heightOffset_) * t;
  }
  placed_ = true;
  followed_ = &tgt;

  Vec3 tp = tgt.position();
  tp.y = targetY_;
  float rad = glm::radians(heading_);
  Vec3 ahead{std::sin(rad), 0.0f, std::cos(rad)}; // the ground direction of the heading
  SceneObject& cam = object();
  cam.setPosition(tp - ahead * distance_ + Vec3(0.0f, height_, 0.0f));
  // Facing the raised target also turns the camera's heading to the trailing heading.
  cam.lookAt(tp + Vec3(0.0f, heightOffset_, 0.0f));
  // Pitch up about the camera's own right axis (a negative x turn raises the view).
  if (tilt != 0.0f) cam.rotateLocal({-tilt, 0.0f, 0.0f});
}

} // namespace gallop
