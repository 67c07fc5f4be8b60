#pragma once
// AdsManager: the one persistent ad manager. It initialises the advertising service,
// requests the banner, interstitial and rewarded adverts, shows a loaded one on demand and
// writes every advert event to the log.

#include "engine/adservice/ad_service.h"
#include "engine/adservice/ad_settings.h"
#include "engine/core/component.h"
#include "engine/core/registered.h"

#include <memory>
#include <string>
#include <string_view>

namespace gallop::game {

class AdsManager : public ComponentOf<AdsManager> {
public:
  // The registered ad manager; set only by Instance().
  static RegisteredInstance<AdsManager> instance;
  // The deployed game's advert settings (production units); the app sets them at start-up.
  static AdSettings settings;

  std::unique_ptr<BannerView> bannerView;       // the current banner, or none
  std::unique_ptr<InterstitialAd> interstitial; // the current interstitial, or none
  std::unique_ptr<RewardedAd> rewardedAd;       // the current rewarded advert, or none

  // --- settings -------------------------------------------------------------------------
  bool publishingApp = false;     // true: production units from `settings`; false: test units
  bool ShowBannerOnStart = false; // request a banner when the manager starts

  AdsManager() = default;
  // Copies the settings only; the copy has no adverts.
  AdsManager(const AdsManager& other);

  // The registered ad manager: the registered live one, else one found in the loaded
  // scenes, else a new one on a new persistent object named "Ads" (both flags false).
  static AdsManager& Instance();

  // Replaces the banner and loads it.
  void RequestBanner();
  // Replaces the interstitial and loads it.
  void RequestInterstitial();
  // Makes a new rewarded advert (the previous one is dropped) and loads it.
  void RequestRewardedVedio();
  // The request every load uses.
  static AdRequest CreateAdRequest();
  // Shows the interstitial if it is loaded, then requests a new one either way.
  void ShowInterstitial();
  // Shows the rewarded advert if it is loaded, then requests a new one either way.
  void ShowRewardedAd();

  // Event handlers. They only write to the log, so they are static: they may run on the
  // service's thread, and for an advert on screen after this manager is gone.
  static void HandleAdLoaded();
  static void HandleAdFailedToLoad(const std::string& message);
  static void HandleAdOpened();
  static void HandleAdClosed();
  static void HandleAdLeftApplication();
  static void HandleInterstitialLoaded();
  static void HandleInterstitialFailedToLoad(const std::string& message);
  static void HandleInterstitialOpened();
  static void HandleInterstitialClosed();
  static void HandleInterstitialLeftApplication();
  static void HandleRewardedAdLoaded();
  static void HandleRewardedAdFailedToLoad(const std::string& message);
  static void HandleRewardedAdOpening();
  static void HandleRewardedAdFailedToShow(const std::string& message);
  static void HandleUserEarnedReward(const AdReward& reward);
  static void HandleRewardedAdClosed();

  // Marks the object to survive loads, initialises the service and requests the adverts.
  void start() override;
  // Deferred calls by name: "ShowInterstitial", "ShowRewardedAd".
  bool invoke(std::string_view method) override;

private:
  // The service, or nullptr (then logs once that adverts are off).
  AdService* service();
  // The unit of a format: production from `settings` when publishingApp, else the test unit.
  std::string unitFor(AdFormat format, AdService& service) const;

  bool warnedNoService_ = false;
};

// The reward amount as the log prints it: the shortest text that reads back as the same
// number, with no trailing ".0" (10 prints "10", 2.5 prints "2.5").
std::string rewardAmountText(double amount);

} // namespace gallop::game
