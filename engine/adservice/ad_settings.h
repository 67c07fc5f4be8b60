#pragma once
// AdSettings: the deployed game's advert settings, read by the app from its settings file.
// No unit identifier is written in code: with publishingApp false the service's own test
// units are used instead.

#include <string>

namespace gallop {

struct AdSettings {
  std::string bannerUnit;         // production banner unit identifier; default none
  std::string interstitialUnit;   // production interstitial unit identifier; default none
  std::string rewardedUnit;       // production rewarded unit identifier; default none
  bool publishingApp = false;     // true: request the production units above
  bool showBannerOnStart = false; // request a banner when the ad manager starts
  std::string moreGamesUrl;       // the publisher's page of its other games
};

} // namespace gallop
