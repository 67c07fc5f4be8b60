#pragma once
// AdOverlay: a full-screen advert on screen, held as data. While an interstitial or a
// rewarded advert shows, the offline advertising service keeps one on a root object of the
// persistent scene, so it stays over scene loads. As a screen overlay it draws its card
// when the UI asks, above everything, and the UI routes no pointer to the widgets below;
// it keeps time and watches for a tap on its close button. It counts unscaled time: a paused race
// does not stop it, and it pauses nothing itself.

#include "engine/adservice/ad_service.h"
#include "engine/ui/screen_overlay.h"

#include <functional>
#include <string>

namespace gallop {

class AdOverlay : public ScreenOverlay {
public:
  std::unique_ptr<Component> clone() const override { return std::make_unique<AdOverlay>(*this); }

  // --- settings (set by the service when it shows an advert) ---------------------------
  AdFormat format = AdFormat::Interstitial; // interstitial or rewarded
  std::string title;                        // the headline, e.g. "Try the next level!"
  // A picture under the headline: a sky band over a ground band with a sprite on them
  // (alpha 0 sky: no picture).
  Vec4 pictureSky{0.0f};
  Vec4 pictureGround{0.0f};
  std::string pictureSprite;      // a UI sprite name ("" for none)
  float closeAfter = 0.0f;        // unscaled seconds until it closes by itself; 0 waits for a tap
  float rewardAfter = 0.0f;       // unscaled seconds to watch for the reward; 0 pays none
  std::function<void()> onReward; // runs once, when rewardAfter is reached
  std::function<void()> onClosed; // runs once, when the advert leaves the screen

  // --- state the UI layer reads ---------------------------------------------------------
  // Unscaled seconds on screen so far.
  float secondsShown() const { return secondsShown_; }
  // Seconds until the reward (rewarded adverts), 0 once earned or for none.
  float secondsToReward() const;
  // True once the reward was paid.
  bool rewarded() const { return rewarded_; }
  // True once the advert has left the screen.
  bool closed() const { return closed_; }
  // The close button in window pixels, at the top-right corner of the screen.
  UiRect closeButton() const;

  // Takes the advert off the screen (the player tapped the close button).
  void close();

  // On screen until closed.
  bool showing() const override { return !closed_; }
  // A plain card: the headline, the reward countdown and the close button.
  void draw(UiDrawList& list, const UiRect& screen) const override;

  void update() override;
  void onDestroy() override;

private:
  bool tappedClose() const;

  float secondsShown_ = 0.0f;
  bool rewarded_ = false;
  bool closed_ = false;
};

} // namespace gallop
