#pragma once
// OfflineAdService: the default advertising service. No network: every load completes (or
// fails, when told to) after a short delay on the service's own thread, and the events are
// raised on that thread. What it shows are the game's in-house adverts:
//
//   interstitial  an AdOverlay with a headline and a close button; it closes when the
//                 player taps the button (or close() is called) or, when closeAfter is
//                 set (headless runs), by itself after that many unscaled seconds
//   rewarded      an AdOverlay that plays for rewardedSeconds, then pays the reward and
//                 closes by itself; closed earlier it pays nothing
//   banner        loads and reports its events; the offline banner draws nothing
//
// One full-screen advert at a time: a show while another is on screen is refused.
// Destroying the service stops its thread (joined); pending events are dropped, and ad
// objects that outlive it load nothing more.

#include "engine/adservice/ad_overlay.h"
#include "engine/adservice/ad_service.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gallop {

class OfflineAdService : public AdService {
public:
  // The published test units of this service, one per format.
  static constexpr std::string_view TestBannerUnit = "offline-test-banner";
  static constexpr std::string_view TestInterstitialUnit = "offline-test-interstitial";
  static constexpr std::string_view TestRewardedUnit = "offline-test-rewarded";

  // How the offline adverts behave; the defaults suit the game.
  // One in-house advert: a headline and the picture under it (see AdOverlay).
  struct HouseAd {
    std::string title;
    Vec4 sky{0.0f};
    Vec4 ground{0.0f};
    std::string sprite;
  };

  struct Options {
    int minLoadMs = 50;  // a load completes after a delay from minLoadMs to maxLoadMs, in
    int maxLoadMs = 200; // real milliseconds (the service's own clock, not the game's)
    float interstitialCloseAfter = 3.0f; // unscaled seconds; 0: wait for the player's tap
    float rewardedSeconds = 5.0f;        // unscaled seconds a rewarded advert plays
    AdReward reward{"coins", 10.0};      // what a rewarded advert watched to the end pays
    std::string failLoads;               // when set, every load fails with this message (no fill)
    // Headlines of the in-house adverts, shown in turn (the game sets its own; none keeps
    // the overlay's own headline).
    std::vector<std::string> houseAds;
    // When set, picks each in-house advert instead (the game can then show a place other
    // than the one in play); called on the thread that shows the advert.
    std::function<HouseAd()> pickHouseAd;
  };

  // What is on screen now.
  struct Showing {
    AdFormat format;    // interstitial or rewarded
    float secondsShown; // unscaled seconds on screen
  };

  // Default options: interstitials close by themselves after 3 s.
  OfflineAdService();
  // headless: interstitials close by themselves after 3 s; otherwise they wait for a tap.
  // pick: the game's in-house adverts (see Options::pickHouseAd).
  explicit OfflineAdService(bool headless, std::function<HouseAd()> pick = nullptr);
  // Any behaviour, for tests and tools.
  explicit OfflineAdService(Options options);
  // Stops and joins the service's thread.
  ~OfflineAdService() override;
  OfflineAdService(const OfflineAdService&) = delete;
  OfflineAdService& operator=(const OfflineAdService&) = delete;

  void initialize(std::function<void()> onComplete) override;
  std::unique_ptr<BannerView> createBanner(std::string unitId, AdSize size,
                                           AdPosition position) override;
  std::unique_ptr<InterstitialAd> createInterstitial(std::string unitId) override;
  std::unique_ptr<RewardedAd> createRewarded(std::string unitId) override;
  std::string_view testUnit(AdFormat format) const override;

  // True once initialize has completed.
  bool initialized() const;
  // The full-screen advert on screen, or none (main thread).
  std::optional<Showing> showing() const;
  // The overlay of the advert on screen, or nullptr (main thread).
  AdOverlay* overlay() const;
  // Closes the advert on screen as if the player tapped its close button; false when none
  // shows (main thread).
  bool close();

  // Internal: the state shared by the service, its ad objects and its thread.
  struct Core;

private:
  std::shared_ptr<Core> core_;
};

} // namespace gallop
