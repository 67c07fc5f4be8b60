/*
 * Eases the camera's heading and height toward the target's, rebuilds its position from the two,
 * then turns it to face the target.
 */
#include "game/cameras/camera_follow.h"

#include "engine/runtime/engine.h"

#include <algorithm>
#include <cmath>

namespace gallop::game {

float lerpAngle(float from, float to, float t) {
  // From 350 to 10, d is -340 and becomes 20, so a full step returns 370.
  float d = std::fmod(to - from, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d <= -180.0f) d += 360.0f;
  return from + d * std::clamp(t, 0.0f, 1.0f);
}

void CameraFollow::lateUpdate() {
  SceneObject* tgt = target.get();
  if (!tgt) return;
  SceneObject& cam = object();
  const float dt = engine().time.deltaTime;

  const Vec3 tp = tgt->position();
  const float wantedHeading = tgt->heading();
  const float wantedHeight = tp.y + height;
  float heading = cam.heading();
  float currentHeight = cam.position().y;

  heading = lerpAngle(heading, wantedHeading, rotationDamping * dt);
  // The clamp prevents overshoot: damping 2 over 0.6 seconds gives 1.2, held to 1.
  currentHeight += (wantedHeight - currentHeight) * std::clamp(heightDamping * dt, 0.0f, 1.0f);

  const float rad = glm::radians(heading);
  const Vec3 ahead{std::sin(rad), 0.0f, std::cos(rad)}; // ground direction of the heading
  Vec3 p = tp - ahead * distance;
  p.y = currentHeight;
  cam.setPosition(p);
  cam.lookAt(tp);
}

} // namespace gallop::game
