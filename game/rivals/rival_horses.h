#pragma once
// The five rival horses, Movement1 to Movement5. A rival gallops in a straight line toward
// its run target at its own run speed, takes off by itself whenever an obstacle comes
// within 10 units, flies the two legs of a jump (up to its apex marker, down to its
// landing marker, both carried ahead of it by its pace markers), and stops 10 units short
// of its run target. It reports its name, its distance to the run target and its finish
// flag to the results board.
//
// All five share one step (RivalHorse); each class keeps its own registered instance, its
// own row of the family table (RivalRow) and the field names of its own family member.
//
// Movement states (`move`): 0 rising, 1 descending, 2 running, 3 finished.

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registered.h"
#include "engine/core/reserved.h"
#include "engine/core/scene_object.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gallop::game {

// One row of the rival family table.
struct RivalRow {
  int number;                     // rival number 1..5, also its horse slot and name key
  float runSpeed;                 // units per second on the ground
  std::string_view runTarget;     // scene-object name of the run target, e.g. "Point5"
  std::string_view apexMarker;    // scene-object name of the apex marker, e.g. "PointUp1"
  std::string_view landingMarker; // scene-object name of the landing marker, e.g. "PointDown1"
};

// The shared step of the five rivals. Not a component of its own: use Movement1..5.
class RivalHorse : public Component {
public:
  // Movement states.
  static constexpr int Rising = 0;
  static constexpr int Descending = 1;
  static constexpr int Running = 2;
  static constexpr int Finished = 3;

  static constexpr float TakeOffDistance = 10.0f; // an obstacle slot below this starts a jump
  static constexpr float MarkerReach = 2.5f;      // a marker closer than this is reached
  static constexpr float FinishDistance = 10.0f;  // the run target closer than this finishes
  static constexpr float FlightSpeed = 22.0f;     // units per second in both legs of a jump
  static constexpr float MarkerShift = 11.5f;     // a reached marker moves this far along -z
  static constexpr float ApexHeight = 3.0f;       // y of a relocated apex marker
  static constexpr float UnusedSlot = 100.0f;     // value of the slots a track does not use
  static constexpr int SlotCount = 12;            // obstacle slots per rival

  // Obstacle slots in use on the track with this build index: 9 on 3, 12 on 4, else 6.
  static int slotsInUse(int buildIndex);

  // --- state that other components read and write ---------------------------------------
  float Distance = 0.0f; // distance to the run target, refreshed every frame
  float speed = 0.0f;    // current speed: the run speed while running, 22 in flight
  std::string MyName;    // display name, from the stored name of this rival's slot
  bool Onreach = false;  // entered the finish trigger; the results board clears it
  // This frame's obstacles (tag "Enemy"); valid this frame only.
  std::vector<SceneObject*> other = reserved<SceneObject*>(16);
  int jumpCount = 0;    // take-offs so far (for the run report)
  int boosterCount = 0; // boosters this rival removed (for the run report)

  // Movement state, see above.
  int state() const { return move; }
  // Distance to the run target as measured in the last step.
  float distanceToTarget() const { return Distance; }
  // The airborne flag (Onjump1..4, Onjump6 of Movement5).
  bool airborne() const { return airborneFlag(); }
  // Obstacle slot k, 1 to 12 (DistanceObj1..12; DistanceObj0..11 of Movement5).
  float obstacleDistance(int k) const { return obstacleSlot(k); }
  // This class's row of the family table.
  const RivalRow& row() const { return *row_; }

  // --- callbacks ------------------------------------------------------------------------
  void start() override;
  void update() override;
  void onTriggerEnter(SceneObject& hit) override;
  void onCollisionEnter(SceneObject& hit) override;

protected:
  explicit RivalHorse(const RivalRow& row) : row_(&row) {}
  RivalHorse(const RivalHorse&) = default;

  // The field behind obstacle slot k (1 to 12).
  virtual float& obstacleSlot(int k) = 0;
  virtual float obstacleSlot(int k) const = 0;
  // The field behind the airborne flag.
  virtual bool& airborneFlag() = 0;
  virtual bool airborneFlag() const = 0;

private:
  void crossFade(std::string_view clip);

  const RivalRow* row_;
  Handle<SceneObject> runTarget_;     // run target, e.g. "Point5"
  Handle<SceneObject> apexMarker_;    // apex marker, e.g. "PointUp1"
  Handle<SceneObject> landingMarker_; // landing marker, e.g. "PointDown1"
  int move = 0;                       // movement state
  float DistanceUp = 0.0f;            // to the apex marker, refreshed every frame
  float DistanceDown = 0.0f;          // to the landing marker
  Handle<Animator> animator_;         // the rival's animation player, if it has one
  bool ready_ = false;                // the three points were found at start
};

// Obstacle slots under the names of Movement1 to Movement4: slot k is DistanceObjk.
struct ObstacleSlots1To12 {
  float DistanceObj1 = 0.0f, DistanceObj2 = 0.0f, DistanceObj3 = 0.0f, DistanceObj4 = 0.0f;
  float DistanceObj5 = 0.0f, DistanceObj6 = 0.0f, DistanceObj7 = 0.0f, DistanceObj8 = 0.0f;
  float DistanceObj9 = 0.0f, DistanceObj10 = 0.0f, DistanceObj11 = 0.0f, DistanceObj12 = 0.0f;
  // Slot k, 1 to 12.
  float& slotField(int k);
};

// Obstacle slots under the names of Movement5: slot k is DistanceObj(k-1).
struct ObstacleSlots0To11 {
  float DistanceObj0 = 0.0f, DistanceObj1 = 0.0f, DistanceObj2 = 0.0f, DistanceObj3 = 0.0f;
  float DistanceObj4 = 0.0f, DistanceObj5 = 0.0f, DistanceObj6 = 0.0f, DistanceObj7 = 0.0f;
  float DistanceObj8 = 0.0f, DistanceObj9 = 0.0f, DistanceObj10 = 0.0f, DistanceObj11 = 0.0f;
  // Slot k, 1 to 12.
  float& slotField(int k);
};

// Ties a rival class to its registration, its slot names and its copy.
template <class Derived, class Slots> class RivalOf : public RivalHorse, public Slots {
public:
  std::unique_ptr<Component> clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
  // Registers this rival unless a live one of the same class is registered, in which case
  // it destroys its own scene object.
  void awake() override { Derived::Instance.claim(static_cast<Derived&>(*this)); }

protected:
  explicit RivalOf(const RivalRow& r) : RivalHorse(r) {}
  float& obstacleSlot(int k) override { return Slots::slotField(k); }
  float obstacleSlot(int k) const override {
    return const_cast<RivalOf*>(this)->Slots::slotField(k);
  }
};

class Movement1 : public RivalOf<Movement1, ObstacleSlots1To12> {
public:
  static constexpr RivalRow Row{1, 12.0f, "Point5", "PointUp1", "PointDown1"};
  // The registered rival 1, or none.
  static RegisteredInstance<Movement1> Instance;
  bool Onjump1 = false; // airborne: from take-off until the landing marker is reached

  Movement1() : RivalOf(Row) {}

protected:
  bool& airborneFlag() override { return Onjump1; }
  bool airborneFlag() const override { return Onjump1; }
};

class Movement2 : public RivalOf<Movement2, ObstacleSlots1To12> {
public:
  static constexpr RivalRow Row{2, 10.0f, "Point4", "PointUp2", "PointDown2"};
  // The registered rival 2, or none.
  static RegisteredInstance<Movement2> Instance;
  bool Onjump2 = false; // airborne: from take-off until the landing marker is reached

  Movement2() : RivalOf(Row) {}

protected:
  bool& airborneFlag() override { return Onjump2; }
  bool airborneFlag() const override { return Onjump2; }
};

class Movement3 : public RivalOf<Movement3, ObstacleSlots1To12> {
public:
  static constexpr RivalRow Row{3, 11.0f, "Point3", "PointUp3", "PointDown3"};
  // The registered rival 3, or none.
  static RegisteredInstance<Movement3> Instance;
  bool Onjump3 = false; // airborne: from take-off until the landing marker is reached

  Movement3() : RivalOf(Row) {}

protected:
  bool& airborneFlag() override { return Onjump3; }
  bool airborneFlag() const override { return Onjump3; }
};

class Movement4 : public RivalOf<Movement4, ObstacleSlots1To12> {
public:
  static constexpr RivalRow Row{4, 11.0f, "Point2", "PointUp4", "PointDown4"};
  // The registered rival 4, or none.
  static RegisteredInstance<Movement4> Instance;
  bool Onjump4 = false; // airborne: from take-off until the landing marker is reached

  Movement4() : RivalOf(Row) {}

protected:
  bool& airborneFlag() override { return Onjump4; }
  bool airborneFlag() const override { return Onjump4; }
};

class Movement5 : public RivalOf<Movement5, ObstacleSlots0To11> {
public:
  static constexpr RivalRow Row{5, 13.0f, "Point6", "PointUp5", "PointDown5"};
  // The registered rival 5, or none.
  static RegisteredInstance<Movement5> Instance;
  bool Onjump6 = false; // airborne: from take-off until the landing marker is reached

  Movement5() : RivalOf(Row) {}

protected:
  bool& airborneFlag() override { return Onjump6; }
  bool airborneFlag() const override { return Onjump6; }
};

} // namespace gallop::game
