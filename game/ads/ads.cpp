#include "game/ads/ads.h"

#include "engine/prefs/prefs.h"
#include "engine/runtime/engine.h"
#include "game/ads/ads_manager.h"
#include "game/state/keys.h"

namespace gallop::game {

void Ads::Show() {
  Prefs& prefs = engine().prefs();
  // The turn advances whether or not an advert is shown; it is saved with the store's next
  // save, not here.
  switch (prefs.getInt(keys::IsToggle, keys::IsToggleDefault)) {
  case 0:
    AdsManager::Instance().invokeLater("ShowInterstitial", 0.0f);
    prefs.setInt(keys::IsToggle, 1);
    break;
  case 1:
    AdsManager::Instance().invokeLater("ShowRewardedAd", 0.0f);
    prefs.setInt(keys::IsToggle, 0);
    break;
  default: break; // a value the game never writes: no more adverts
  }
}

} // namespace gallop::game
