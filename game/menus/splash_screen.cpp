#include "game/menus/splash_screen.h"

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/runtime/engine.h"
#include "game/ads/ads.h"
#include "game/ads/ads_manager.h"

#include <charconv>

namespace gallop::game {

namespace {

// The scene the game goes to when the configured one does not exist: the main menu.
constexpr int FallbackIndex = 1;

} // namespace

void SplashScreen::start() {
  engine().time.timeScale = 1.0f;
  AdsManager& ads = AdsManager::Instance();
  ads.RequestInterstitial();
  ads.RequestRewardedVedio();
  if (Slider* s = slider.get()) s->setValue(0.0f);
  Ads::Show();
}

void SplashScreen::update() {
  Slider* bar = slider.get();
  if (!bar) return;
  if (bar->value() >= 1.0f) {
    if (loadRequested_) return; // the switch happens at the end of this frame
    loadRequested_ = true;
    Scenes& scenes = engine().scenes;
    if (scenes.indexOf(levelToLoad) >= 0) {
      scenes.load(levelToLoad);
    } else {
      Log::error("splash: no scene to load (" + levelToLoad + "), going to build index 1");
      scenes.load(FallbackIndex);
    }
    return;
  }
  // A wait of zero (or less) would divide by zero: the bar fills at once instead.
  if (waitTime <= 0.0f)
    bar->setValue(1.0f);
  else
    bar->setValue(bar->value() + (1.0f / waitTime) * engine().time.deltaTime);

  if (Text* t = TextProgress.get()) {
    char buf[16];
    auto [end, ec] =
        std::to_chars(buf, buf + sizeof buf - 1, roundHalfEven(double(bar->value()) * 100.0));
    if (ec == std::errc{}) {
      *end++ = '%';
      t->text.assign(buf, end); // short text: no allocation
    }
  }
}

} // namespace gallop::game
