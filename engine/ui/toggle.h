#pragma once
// Toggle: an on/off switch. A click flips it; listeners hear every change, whether made
// by a click or by setIsOn. An optional checkmark object is shown exactly while it is on;
// without one the toggle draws a box with a tick at the left of its rectangle.

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/ui/selectable.h"

#include <functional>
#include <vector>

namespace gallop {

class SceneObject;

class Toggle : public ComponentOf<Toggle>, public Selectable {
public:
  Handle<SceneObject> checkmark;             // shown while on; none: the toggle draws its own
  Vec4 boxColor{1.0f, 1.0f, 1.0f, 1.0f};     // the drawn box (without a checkmark object)
  Vec4 checkColor{0.15f, 0.6f, 0.25f, 1.0f}; // the drawn tick
  std::vector<std::function<void(bool)>> onValueChanged; // hears the new state on a change

  bool isOn() const { return isOn_; }
  // Sets the state; listeners are called only when it changes.
  void setIsOn(bool on);
  // Sets the state without calling the listeners (scene setup).
  void setIsOnWithoutNotify(bool on);
  void onPointerClick() override { setIsOn(!isOn_); }

  void awake() override;

private:
  void showCheckmark();
  bool isOn_ = false;
};

} // namespace gallop
