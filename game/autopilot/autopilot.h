#pragma once
// Autopilot: a bot that plays the player's horse only through the race flow controller's
// buttons, as a player would. Each frame it looks at the obstacles and boosters ahead:
// it presses Jump when a jump taken now clears the next obstacle in its path (simulating the
// two legs of the jump toward the horse's own markers), steers toward boosters ahead and
// away from obstacles it could no longer clear, and stops once the success panel shows.

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reserved.h"

#include <vector>

namespace gallop {
class SceneObject;
}

namespace gallop::game {

class Autopilot : public ComponentOf<Autopilot> {
public:
  float lookAhead = 90.0f; // metres ahead that obstacles and boosters are considered
  float sideMargin = 0.6f; // extra clearance kept beside an obstacle's edge, metres
  int buttonPresses = 0;   // buttons pressed so far (for tests and reports)

  void lateUpdate() override;

  // Height profile of a jump taken now: the horse's origin height at each forward offset
  // (metres toward -z from the take-off point), sampled every `step` metres until landing.
  // Exposed for tests.
  // Fills `out` (reusing its storage).
  static void jumpProfile(const Vec3& horse, const Vec3& apex, const Vec3& landing, float step,
                          std::vector<float>& out);

private:
  // True when a jump started now keeps the horse's body above the obstacle's box.
  bool jumpClears(const Vec3& horse, float bodyBottom, float halfLength, const Vec3& olo,
                  const Vec3& ohi) const;

  std::vector<SceneObject*> found_ = reserved<SceneObject*>(64);
  std::vector<float> profile_ = reserved<float>(2048);
};

} // namespace gallop::game
