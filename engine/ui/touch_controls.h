#pragma once
// TouchControls: on-screen left and right arrows. While its object is active it reports
// the left and right arrow keys as held while a pointer holds an arrow (and, as a keyboard
// fallback, while the arrow keys are held). Inactive, it is hidden and takes no input.
//
// The arrows are two objects with a RectTransform and an Image. The scene may give them
// (leftArrow, rightArrow); otherwise awake creates them as children, thumb-sized at the
// bottom-left of the screen, and adds a Canvas to this object when none is above it.
// An arrow counts as held while any pointer (mouse or finger) is down inside its
// rectangle, independently of the UI's click routing, so a finger can keep an arrow held
// while another taps a button.

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace gallop {

class SceneObject;

class TouchControls : public ComponentOf<TouchControls> {
public:
  Handle<SceneObject> leftArrow;  // the left arrow's object; none: made in awake
  Handle<SceneObject> rightArrow; // the right arrow's object; none: made in awake
  float arrowSize = 150.0f;       // reference units, side of a made arrow
  float margin = 40.0f;           // reference units from the screen edges to a made arrow

  TouchControls();
  TouchControls(const TouchControls& other);
  ~TouchControls() override;

  // True while the left (right) arrow is held, this frame.
  bool leftHeld() const;
  bool rightHeld() const;

  void awake() override;

  // The first active TouchControls in the engine's active or persistent scene, or nullptr.
  static TouchControls* active();

private:
  bool held(const Handle<SceneObject>& arrow) const;
};

// Left/right held as the game sees it: the arrows of active touch controls, or the keys
// (Left/A, Right/D) or a controller's d-pad or left stick, which stand for those arrows.
// While the touch controls are there but hidden (paused, lost, finished), neither the
// arrows nor the keys steer; a scene without touch controls steers with the keys alone.
bool steeringLeftHeld();
bool steeringRightHeld();

// How far the left stick must lean (of 1) to count as a held direction.
inline constexpr float StickSteerThreshold = 0.5f;

} // namespace gallop
