#pragma once
// Movement: the player's horse. Each frame it gallops toward its run target, flies the two
// legs of a jump (apex marker, then landing marker), steps sideways within the track's
// lane bounds, keeps the boost timer and writes the chase camera's distance settings. It
// raises OnLose (obstacle touched) and OnSuccess (run target within 10) and asks the race
// flow controller to act on them at the start of every step.
//
// Movement states (`move`): 0 rising, 1 descending, 2 running, 3 finished.

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registered.h"
#include "engine/core/scene_object.h"

namespace gallop::game {

class Movement : public ComponentOf<Movement> {
public:
  // Movement states.
  static constexpr int Rising = 0;
  static constexpr int Descending = 1;
  static constexpr int Running = 2;
  static constexpr int Finished = 3;

  // Speeds in units per second.
  static constexpr float RunSpeed = 10.0f;   // on the ground without boost
  static constexpr float BoostSpeed = 20.0f; // on the ground while the rounded timer < 5
  static constexpr float FlightSpeed = 17.0f;
  // Sideways step per frame with a pending request (units, independent of frame time).
  static constexpr float SteerStep = 0.2f;
  // How far a reached marker is put further down the track (units along -z).
  static constexpr float MarkerLead = 13.5f;
  static constexpr float ApexHeight = 3.0f; // y of the apex marker

  // The registered player horse, or none.
  static RegisteredInstance<Movement> Instance;

  // --- state that other components read and write ---------------------------------------
  float speed = RunSpeed; // current speed: 10 or 20 on the ground, 17 in flight
  bool Onjump = false;    // airborne: from take-off until the landing marker is reached
  bool Onreach = false;   // entered the finish trigger; the results board clears it
  bool OnDisplay = false; // the success panel has been shown
  float timer = 6.0f;     // boost timer, seconds since the last booster (6: no boost)
  int move = Running;     // movement state, see above
  bool Onright = false;   // request one step right; cleared in the same step
  bool Onleft = false;    // request one step left; cleared in the same step
  bool OnSuccess = false; // within 10 of the run target; consumed by the race flow controller
  bool OnLose = false;    // hit an obstacle; consumed by the race flow controller
  bool Onzoom = false;    // chase camera zoomed in (20, 20, 4) instead of (30, 30, 0.75)
  int jumpCount = 0;      // take-offs so far (for the run report)
  int boosterCount = 0;   // boosters this horse removed (for the run report)

  // Distance to the run target as measured in the last step.
  float distanceToTarget() const { return Distance; }
  // The lane bounds chosen at start: step right only while x > right, left while x < left.
  int rightBound() const { return rightside; }
  int leftBound() const { return leftside; }

  // --- callbacks ------------------------------------------------------------------------
  // Registers as Instance unless a live horse exists (then destroys its own object).
  void awake() override;
  // Time scale 1, "PanelGame", finds the four points and the camera, picks the lane bounds.
  void start() override;
  // The horse's step: boost, race checks, camera, finish, jump legs, gallop, steering.
  void update() override;
  // The finish trigger ("Win") sets Onreach.
  void onTriggerEnter(SceneObject& other) override;
  // An obstacle ("Enemy") loses the race; a booster ("Boost") is removed and restarts the boost.
  void onCollisionEnter(SceneObject& other) override;

private:
  // Cross-fades the horse's animator to `clip` over 0.3 s, when it has one.
  void crossFade(const char* clip);
  // Adds dx to the x of the horse and its four points (horse, run target, apex marker,
  // landing marker, apex target, in that order).
  void shiftSideways(float dx);

  Handle<SceneObject> PointUp;    // apex marker "PointUp"
  Handle<SceneObject> Point1up;   // apex target "Point1up"
  Handle<SceneObject> PointDown;  // landing marker "PointDown"
  Handle<SceneObject> Point1;     // run target "Point1"
  Handle<SceneObject> MainCamera; // the object tagged "MainCamera" (carries the ChaseCamera)
  float DistanceUp = 0.0f;        // to the apex marker, refreshed every step
  float DistanceDown = 0.0f;      // to the landing marker
  float Distance = 0.0f;          // to the run target
  int rightside = 0;              // lane bound on the right (smaller x)
  int leftside = 0;               // lane bound on the left (larger x)

  Handle<Animator> animator_; // the horse's animation player, if it has one
  bool riseStarted_ = false;  // the current rise has taken off (counted, sound started)
};

} // namespace gallop::game
