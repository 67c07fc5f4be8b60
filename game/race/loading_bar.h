#pragma once
// The loading routine's bar, shared by the race and the main menu: it follows an
// asynchronous load and lets the prepared scene in.

#include "engine/core/scenes.h"
#include "engine/ui/slider.h"

namespace gallop::game {

// An asynchronous load reports exactly this progress once the scene is prepared and waits
// for activation.
inline constexpr float PreparedProgress = 0.9f;

// One step of a running load: the bar (if any) shows its progress; at the prepared mark the
// bar shows full and the scene is allowed to activate. False once the load is done.
inline bool followLoad(AsyncLoad& load, Slider* bar) {
  if (load.isDone()) return false;
  const float progress = load.progress();
  if (bar) bar->setValue(progress);
  // Exact comparison: the loader holds progress at exactly this value while it waits.
  if (progress == PreparedProgress) {
    if (bar) bar->setValue(1.0f);
    load.allowSceneActivation = true;
  }
  return true;
}

} // namespace gallop::game
