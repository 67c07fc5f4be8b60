#include "game/autopilot/autopilot.h"

#include "engine/physics/physics.h"
#include "engine/runtime/engine.h"
#include "game/race/game_manager.h"
#include "game/race/movement.h"

#include <algorithm>
#include <cmath>

namespace gallop::game {

namespace {

// Flight speed and marker reach radius of the player's horse.
constexpr float Reach = 1.0f;
// Sampling step of the simulated flight, metres.
constexpr float ProfileStep = 0.1f;

} // namespace

void Autopilot::jumpProfile(const Vec3& horse, const Vec3& apex, const Vec3& landing, float step,
                            std::vector<float>& out) {
  // The horse flies straight to the apex marker until within 1, then straight to the
  // landing marker until within 1 (the markers stand still while it is airborne), moving a
  // quarter of `step` per move. The k-th move of a leg lands at start + dir * k * stride,
  // and a sample is recorded at the first move that is `step` further forward than the
  // last one. Forward progress only grows along a leg that heads forward, so the move of
  // each sample is found directly, near where the stride puts it, rather than by making
  // every move in between.
  out.clear();
  Vec3 p = horse;
  const float stride = step * 0.25f;
  constexpr int MaxMoves = 100000;
  auto fly = [&](const Vec3& target) {
    const Vec3 start = p;
    const float length = distance(start, target);
    if (length < Reach) return;
    const Vec3 dir = (target - start) / length;
    auto travelled = [&](int k) { return std::min(static_cast<float>(k) * stride, length); };
    auto at = [&](int k) {
      const float t = travelled(k);
      return t >= length ? target : start + dir * t;
    };
    auto due = [&](const Vec3& next) {
      return horse.z - next.z >= static_cast<float>(out.size()) * step;
    };
    // The last move: the first within reach of the target (the distance left only shrinks).
    int last = MaxMoves;
    if (length - travelled(MaxMoves) < Reach) {
      int lo = 1, hi = MaxMoves;
      while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (length - travelled(mid) < Reach)
          hi = mid;
        else
          lo = mid + 1;
      }
      last = lo;
    }
    if (dir.z > 0.0f) {
      // A leg that heads backward: moves in order, as the rule reads.
      for (int k = 1; k <= last; ++k) {
        const Vec3 next = at(k);
        while (due(next))
          out.push_back(next.y);
      }
      p = at(last);
      return;
    }
    // Every move but the last lies on the line, so whether a sample is due only turns from
    // no to yes along the moves before the last; the last may land on the target itself.
    const bool forward = dir.z < 0.0f;
    int k = 1;
    while (k < last) {
      // A guess at the move where the next sample falls due, then the exact move.
      int guess = k;
      if (forward) {
        const float ahead = (static_cast<float>(out.size()) * step - (horse.z - start.z)) / -dir.z;
        const float moves = ahead / stride;
        if (moves >= static_cast<float>(last - 1))
          guess = last - 1;
        else if (moves > static_cast<float>(k))
          guess = static_cast<int>(moves);
      }
      guess = std::clamp(guess, k, last - 1);
      while (guess > k && due(at(guess - 1)))
        --guess;
      while (guess < last && !due(at(guess)))
        ++guess;
      if (guess >= last) break;
      k = guess;
      const Vec3 next = at(k);
      while (due(next))
        out.push_back(next.y);
    }
    const Vec3 end = at(last);
    while (due(end))
      out.push_back(end.y);
    p = end;
  };
  fly(apex);
  fly(landing);
  out.push_back(0.0f); // landing puts the horse on the ground
}

bool Autopilot::jumpClears(const Vec3& horse, float bodyBottom, float halfLength, const Vec3& olo,
                           const Vec3& ohi) const {
  // For every sample of the flight, the horse's body spans [z - halfLength, z + halfLength];
  // where that overlaps the obstacle's depth, its bottom must stay above the obstacle's top.
  const float margin = 0.15f;
  for (size_t i = 0; i < profile_.size(); ++i) {
    float z = horse.z - static_cast<float>(i) * ProfileStep;
    if (z + halfLength + margin < olo.z || z - halfLength - margin > ohi.z) continue;
    if (profile_[i] + bodyBottom <= ohi.y + margin) return false;
  }
  // The flight must end beyond the obstacle.
  float landZ = horse.z - static_cast<float>(profile_.size()) * ProfileStep;
  return landZ + halfLength + margin < olo.z;
}

void Autopilot::lateUpdate() {
  Movement* horse = Movement::Instance.get();
  GameManager* gm = GameManager::Instance.get();
  if (!horse || !gm) return;
  if (horse->OnDisplay || horse->move == Movement::Finished || engine().time.timeScale == 0.0f)
    return;
  SceneObject& ho = horse->object();
  const Vec3 pos = ho.position();

  // The horse's solid body.
  float bodyBottom = 1.0f, halfLength = 1.2f, halfWidth = 0.7f;
  if (auto* col = ho.get<Collider>()) {
    Vec3 lo, hi;
    col->worldBounds(lo, hi);
    bodyBottom = lo.y - pos.y;
    halfLength = (hi.z - lo.z) * 0.5f;
    halfWidth = (hi.x - lo.x) * 0.5f;
  }

  // Obstacles ahead, nearest first.
  engine().findAllWithTag("Enemy", found_);
  struct Ahead {
    Vec3 lo, hi;
  };
  Ahead next{};
  bool haveNext = false;
  float nearestInPath = 1e9f;
  for (SceneObject* o : found_) {
    auto* c = o->get<Collider>();
    if (!c) continue;
    Vec3 lo, hi;
    c->worldBounds(lo, hi);
    float ahead = pos.z - hi.z;
    if (hi.z < pos.z - lookAhead || lo.z > pos.z + halfLength) continue;
    bool inPath = pos.x + halfWidth + sideMargin > lo.x && pos.x - halfWidth - sideMargin < hi.x;
    if (inPath && ahead < nearestInPath) {
      nearestInPath = ahead;
      next = {lo, hi};
      haveNext = true;
    }
  }

  SceneObject* apex = engine().find("PointUp");
  SceneObject* landing = engine().find("PointDown");

  // Jump: when a jump now clears the next obstacle and waiting a frame would not do better.
  if (haveNext && !horse->Onjump && apex && landing) {
    jumpProfile(pos, apex->position(), landing->position(), ProfileStep, profile_);
    bool now = jumpClears(pos, bodyBottom, halfLength, next.lo, next.hi);
    if (now) {
      // Tomorrow's take-off point: one more frame of galloping. The markers gallop with the
      // horse, so the flight from there has the same shape, only further on.
      float stepLen = horse->speed * std::max(engine().time.deltaTime, 1.0f / 120.0f);
      Vec3 later = pos - Vec3(0, 0, stepLen);
      bool laterToo = jumpClears(later, bodyBottom, halfLength, next.lo, next.hi);
      // Take off in the middle of the window: wait while the obstacle is still far.
      float landLen = static_cast<float>(profile_.size()) * ProfileStep;
      float gap = pos.z - next.hi.z; // from the horse to the obstacle's near face
      if (!laterToo || gap < landLen * 0.45f) {
        gm->Button_Jump();
        ++buttonPresses;
      }
    }
  }

  // Steering: away from an obstacle that a jump can no longer clear, else toward a booster.
  float laneMin = static_cast<float>(horse->rightBound());
  float laneMax = static_cast<float>(horse->leftBound());
  float wantX = pos.x;
  bool steer = false;
  if (haveNext && !horse->Onjump && apex && landing) {
    // profile_ still holds the flight from here, worked out for the jump decision above.
    float gap = pos.z - next.hi.z;
    bool tooClose = gap < static_cast<float>(profile_.size()) * ProfileStep * 0.2f;
    if (tooClose) {
      float leftEdge = next.hi.x + halfWidth + sideMargin + 0.5f;
      float rightEdge = next.lo.x - halfWidth - sideMargin - 0.5f;
      bool canLeft = leftEdge <= laneMax + 0.1f;
      bool canRight = rightEdge >= laneMin - 0.1f;
      if (canLeft && (!canRight || leftEdge - pos.x < pos.x - rightEdge))
        wantX = leftEdge;
      else if (canRight)
        wantX = rightEdge;
      steer = true;
    }
  }
  if (!steer) {
    engine().findAllWithTag("Boost", found_);
    float best = 1e9f;
    for (SceneObject* b : found_) {
      Vec3 bp = b->position();
      float ahead = pos.z - bp.z;
      if (ahead < 3.0f || ahead > lookAhead) continue;
      if (bp.x < laneMin || bp.x > laneMax) continue;
      // Reachable sideways before we get there (0.2 per frame at 60 fps = 12 m/s).
      float secs = ahead / std::max(horse->speed, 1.0f);
      if (std::abs(bp.x - pos.x) > 12.0f * secs) continue;
      // Never steer into the line of an obstacle that lies between us and the booster
      // unless a jump will be taken over it anyway (obstacles in the path are jumped).
      if (ahead < best) {
        best = ahead;
        wantX = bp.x;
      }
    }
  }

  if (wantX > pos.x + 0.15f) {
    gm->Button_Left(); // increasing x is the horse's left
    ++buttonPresses;
  } else if (wantX < pos.x - 0.15f) {
    gm->Button_Right();
    ++buttonPresses;
  }
}

} // namespace gallop::game
