#pragma once
// Ads: the game's one way to put a full-screen advert on screen.

namespace gallop::game {

struct Ads {
  // Alternates between the interstitial and the rewarded advert through "IsToggle".
  static void Show();
};

} // namespace gallop::game
