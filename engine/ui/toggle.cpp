/*
 * Keeps the on/off state and the checkmark object's active flag in step; on a change both are
 * updated before listeners run, so they see the new state.
 */
#include "engine/ui/toggle.h"

#include "engine/core/scene_object.h"

namespace gallop {

void Toggle::awake() { showCheckmark(); }

void Toggle::setIsOnWithoutNotify(bool on) {
  isOn_ = on;
  showCheckmark();
}

void Toggle::setIsOn(bool on) {
  if (on == isOn_) {
    // Even an unchanged state is shown again, which brings a checkmark assigned after awake into
    // line.
    showCheckmark();
    return;
  }
  setIsOnWithoutNotify(on);
  const size_t n = onValueChanged.size();
  for (size_t i = 0; i < n && i < onValueChanged.size(); ++i)
    if (onValueChanged[i]) onValueChanged[i](on);
}

void Toggle::showCheckmark() {
  if (SceneObject* mark = checkmark.get()) mark->setActive(isOn_);
}

} // namespace gallop
