#pragma once
// Pace markers: each carries one jump marker (the scene object it sits on) straight toward
// one target at its horse's pace, so the marker stays ahead of the horse while it gallops
// and the horse closes in on it only when it jumps.
//
//   Upcode, Downcode          the player's apex and landing markers; they copy the player
//                             horse's current speed and stand still while it is airborne
//   upcode1..5, downcode1..5  the rivals' apex and landing markers, at the rival's run speed
//
// All twelve share one step (PaceMarker); each class keeps its own name, target field,
// target name and speed, listed in its PaceRow.

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"

#include <string_view>

namespace gallop::game {

// One row of the pace-marker family.
struct PaceRow {
  std::string_view target; // scene-object name of the target (exact, blanks included)
  float speed;             // units per second set at start (the player's pair: 10)
  bool followsPlayer;      // true: copy Movement's speed, stand still while it is airborne
};

// The shared step. Derived provides `static constexpr PaceRow Row` and `target()`, the
// handle field that holds its target.
template <class Derived> class PaceMarker : public ComponentOf<Derived> {
public:
  float speed = 0.0f; // units per second; set at start from the family row

  // Finds the target by its exact name and sets the speed from the row.
  void start() override;
  // Faces the target and steps toward it by speed × frame time, never past it.
  void update() override;
};

class Upcode : public PaceMarker<Upcode> {
public:
  static constexpr PaceRow Row{"Point1up", 10.0f, true};
  // The field that holds the target.
  Handle<SceneObject>& target() { return Point1up; }

private:
  Handle<SceneObject> Point1up; // the player's apex target
};

class Downcode : public PaceMarker<Downcode> {
public:
  static constexpr PaceRow Row{"Point1", 10.0f, true};
  // The field that holds the target.
  Handle<SceneObject>& target() { return Point1; }

private:
  Handle<SceneObject> Point1; // the player's run target
};

// The rivals' markers: the target field is `point1`.
template <class Derived> class RivalPaceMarker : public PaceMarker<Derived> {
public:
  // The field that holds the target.
  Handle<SceneObject>& target() { return point1; }

private:
  Handle<SceneObject> point1; // the rival's apex target or run target
};

class upcode1 : public RivalPaceMarker<upcode1> {
public:
  static constexpr PaceRow Row{"Point5up", 12.0f, false};
};
class upcode2 : public RivalPaceMarker<upcode2> {
public:
  static constexpr PaceRow Row{"Point4up", 10.0f, false};
};
class upcode3 : public RivalPaceMarker<upcode3> {
public:
  static constexpr PaceRow Row{"Point3up", 11.0f, false};
};
class upcode4 : public RivalPaceMarker<upcode4> {
public:
  // The scene names this target with a trailing blank.
  static constexpr PaceRow Row{"Point2up ", 11.0f, false};
};
class upcode5 : public RivalPaceMarker<upcode5> {
public:
  static constexpr PaceRow Row{"Point6up", 13.0f, false};
};
class downcode1 : public RivalPaceMarker<downcode1> {
public:
  static constexpr PaceRow Row{"Point5", 12.0f, false};
};
class downcode2 : public RivalPaceMarker<downcode2> {
public:
  static constexpr PaceRow Row{"Point4", 10.0f, false};
};
class downcode3 : public RivalPaceMarker<downcode3> {
public:
  static constexpr PaceRow Row{"Point3", 11.0f, false};
};
class downcode4 : public RivalPaceMarker<downcode4> {
public:
  static constexpr PaceRow Row{"Point2", 11.0f, false};
};
class downcode5 : public RivalPaceMarker<downcode5> {
public:
  static constexpr PaceRow Row{"Point6", 13.0f, false};
};

// The twelve are instantiated once, in pace_markers.cpp.
extern template class PaceMarker<Upcode>;
extern template class PaceMarker<Downcode>;
extern template class PaceMarker<upcode1>;
extern template class PaceMarker<upcode2>;
extern template class PaceMarker<upcode3>;
extern template class PaceMarker<upcode4>;
extern template class PaceMarker<upcode5>;
extern template class PaceMarker<downcode1>;
extern template class PaceMarker<downcode2>;
extern template class PaceMarker<downcode3>;
extern template class PaceMarker<downcode4>;
extern template class PaceMarker<downcode5>;

} // namespace gallop::game
