#pragma once
// PointerTaps: taps a visible control the way a finger does. It finds the topmost visible
// button, toggle or text field by its scene-object name or by its label, puts a finger
// down on the control's centre, and lifts it in a later frame, so the UI's own pointer
// routing delivers the click. Call press and release from an update that runs before the
// scene's event system (a component of the persistent scene does).

#include "engine/core/math.h"

#include <string_view>

namespace gallop::game {

class PointerTaps {
public:
  // The finger id the taps use (clear of real fingers, which count from 0).
  static constexpr long FingerId = 7700;
  // The name that taps an on-screen advert's close button (case ignored).
  static constexpr std::string_view AdvertCloseName = "AdvertClose";

  // The centre, in window pixels, of the topmost visible control named `name` (scene-object
  // name, exactly) or labelled `name` (case ignored). False when none is on screen.
  static bool find(std::string_view name, Vec2& centre);
  // The centre of the topmost visible object named `name`, control or not (a carousel, a
  // scroll area). False when none is on screen.
  static bool findObject(std::string_view name, Vec2& centre);
  // Puts the finger down on that control now. False (and nothing pressed) when none is
  // visible or the finger is still down from an earlier press.
  bool press(std::string_view name);
  // Puts the finger down on the object named `name` (control or not) for a drag. False when
  // none is visible or the finger is already down.
  bool pressObject(std::string_view name);
  // Moves the held finger to `pixels`.
  void moveTo(Vec2 pixels);
  // Where the finger is (or was last).
  Vec2 position() const { return at_; }
  // Lifts the finger if it went down in an earlier frame. Returns true when it lifted.
  bool release();
  // True while the finger is down.
  bool holding() const { return down_; }

private:
  bool down_ = false;
  long downFrame_ = -1;
  Vec2 at_{0.0f};
};

} // namespace gallop::game
