#pragma once
// Loading: a bar-only loading screen. The bar fills at 0.3 per second of frame time and
// the main menu (build index 1) is loaded once it reaches 0.95.

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/slider.h"

namespace gallop::game {

class Loading : public ComponentOf<Loading> {
public:
  // --- settings -------------------------------------------------------------------------
  Handle<Slider> Slide; // the progress bar, 0 to 1

  // --- callbacks ------------------------------------------------------------------------
  // Time scale 1 and the bar at 0.
  void start() override;
  // Fills the bar and loads build index 1 at 0.95 or more.
  void lateUpdate() override;

private:
  bool loadRequested_ = false;
};

} // namespace gallop::game
