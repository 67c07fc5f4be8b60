#pragma once
// Selectable: what Button, Toggle and InputField share: the interactable switch, the
// colour tints for the normal, pressed and disabled looks, and the click the pointer
// router delivers. Not a component itself; those three derive from it as well.

#include "engine/core/math.h"

namespace gallop {

class Selectable {
public:
  virtual ~Selectable() = default;

  bool interactable = true;                     // false: greyed out and takes no clicks
  Vec4 normalColor{1.0f, 1.0f, 1.0f, 1.0f};     // tint at rest
  Vec4 pressedColor{0.75f, 0.75f, 0.75f, 1.0f}; // tint while a pointer holds it
  Vec4 disabledColor{0.6f, 0.6f, 0.6f, 0.5f};   // tint while not interactable

  // True while a pointer that went down on it is held over it, this frame.
  bool pressed() const;
  // The tint for the current look: disabled, pressed or normal.
  Vec4 tint() const;
  // A press and release on this element (the router checks interactable first).
  virtual void onPointerClick() = 0;

  // Router bookkeeping: marks the element held in frame `frame`.
  void markPressed(long frame) { pressedFrame_ = frame; }

private:
  long pressedFrame_ = -1;
};

} // namespace gallop
