#pragma once
// SplashScreen: the screen the game starts on. It asks the ad manager for the first
// adverts, fills its bar over `waitTime` seconds of frame time while showing the
// percentage, and then loads `levelToLoad`.

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

#include <string>

namespace gallop::game {

class SplashScreen : public ComponentOf<SplashScreen> {
public:
  // --- settings -------------------------------------------------------------------------
  Handle<Slider> slider;     // the progress bar, 0 to 1
  Handle<Text> TextProgress; // the percentage, "0%" to "100%"
  std::string levelToLoad;   // the scene loaded once the bar is full
  float waitTime = 10.0f;    // seconds of frame time for the bar to fill; 0 or less: one frame

  // --- callbacks ------------------------------------------------------------------------
  // Time scale 1, an interstitial and a rewarded advert requested, bar at 0, then an
  // advert asked for.
  void start() override;
  // Loads `levelToLoad` once the bar is full; otherwise fills it and writes the percentage.
  // A scene name the build list does not hold is logged once and build index 1 is loaded.
  void update() override;

private:
  bool loadRequested_ = false;
};

} // namespace gallop::game
