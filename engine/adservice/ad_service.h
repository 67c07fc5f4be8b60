#pragma once
// AdService: the advertising service the game asks for adverts. Three formats:
//
//   BannerView      a strip at a screen position; load, destroy
//   InterstitialAd  a full-screen advert the player closes; load, isLoaded, show, destroy
//   RewardedAd      a full-screen advert that pays a reward when watched to the end;
//                   load, isLoaded, show
//
// Every load takes an AdRequest made with AdRequest::Builder.
//
// Threads. Create, load, show and destroy on the main thread. The service may raise the
// events on a thread of its own, so handlers must be safe there (the log is).
//
// Event lifetime. Attach the handlers before load: each load takes its own copy of them.
// Destroying (or dropping) an ad object stops the events of its pending load at once: once
// destroy() or the destructor returns, none of them runs. An advert already on screen is
// the screen's: it stays until the player closes it and still raises its show events
// (opening, reward, closed), even when its object is gone. Handlers therefore must not
// capture anything that can die before the advert closes.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gallop {

// The three advert formats.
enum class AdFormat { Banner, Interstitial, Rewarded };

// A banner's size in density-independent pixels.
struct AdSize {
  int width = 320; // the standard banner: 320 wide
  int height = 50; // and 50 high
  bool operator==(const AdSize&) const = default;
};
// The standard banner size, 320×50.
inline constexpr AdSize StandardBanner{320, 50};

// Where a banner stands on the screen.
enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

// The audience gender a request may state.
enum class AdGender { Unknown, Male, Female };

// A calendar date (a request's birthday).
struct AdDate {
  int year = 0;
  int month = 0; // 1 to 12
  int day = 0;   // 1 to 31
  bool operator==(const AdDate&) const = default;
};

// What the player earns from a rewarded advert watched to the end.
struct AdReward {
  std::string type; // e.g. "coins"
  double amount = 0.0;
};

// The targeting settings of one load. Immutable; made with AdRequest::Builder.
class AdRequest {
public:
  // The marker a request lists as a test device to mean "any emulator".
  static constexpr std::string_view TestDeviceSimulator = "SIMULATOR";

  // Builds a request step by step.
  class Builder;

  // Devices that get test adverts, in the order added.
  const std::vector<std::string>& testDevices() const { return testDevices_; }
  // Targeting keywords, in the order added.
  const std::vector<std::string>& keywords() const { return keywords_; }
  // The stated audience gender (unknown by default).
  AdGender gender() const { return gender_; }
  // The birthday, or none when unstated.
  const AdDate* birthday() const { return hasBirthday_ ? &birthday_ : nullptr; }
  // True when child-directed treatment was stated at all; see childDirected().
  bool childDirectedStated() const { return childDirectedStated_; }
  // The stated child-directed flag (false when unstated).
  bool childDirected() const { return childDirected_; }
  // Extra parameters in the order they were added.
  const std::vector<std::pair<std::string, std::string>>& extras() const { return extras_; }
  // True when the device id (or the emulator marker) is listed as a test device.
  bool isTestDevice(std::string_view deviceId) const;

private:
  std::vector<std::string> testDevices_;
  std::vector<std::string> keywords_;
  AdGender gender_ = AdGender::Unknown;
  AdDate birthday_;
  bool hasBirthday_ = false;
  bool childDirectedStated_ = false;
  bool childDirected_ = false;
  std::vector<std::pair<std::string, std::string>> extras_;
};

class AdRequest::Builder {
public:
  // Adds a device that gets test adverts (a device id, or TestDeviceSimulator).
  Builder& addTestDevice(std::string deviceId);
  // Adds a targeting keyword.
  Builder& addKeyword(std::string keyword);
  // States the audience gender (default unknown).
  Builder& setGender(AdGender gender);
  // States the audience birthday (default none).
  Builder& setBirthday(AdDate birthday);
  // Tags the request for child-directed treatment, or explicitly not (default unstated).
  Builder& tagForChildDirectedTreatment(bool childDirected);
  // Adds an extra key/value parameter for the network (kept in order).
  Builder& addExtra(std::string key, std::string value);
  // The request with everything set so far.
  AdRequest build() const { return request_; }

private:
  AdRequest request_;
};

// Events of a banner or an interstitial.
struct AdEvents {
  std::function<void()> loaded;                         // an advert is ready
  std::function<void(const std::string&)> failedToLoad; // with the service's message
  std::function<void()> opening;                        // the advert covers the screen
  std::function<void()> closed;                         // the player closed it
  std::function<void()> leftApplication;                // a tap opened another app
};

// Events of a rewarded advert.
struct RewardedAdEvents {
  std::function<void()> loaded;                          // an advert is ready
  std::function<void(const std::string&)> failedToLoad;  // with the service's message
  std::function<void()> opening;                         // the advert covers the screen
  std::function<void(const std::string&)> failedToShow;  // with the service's message
  std::function<void(const AdReward&)> userEarnedReward; // watched to the end
  std::function<void()> closed;                          // the player closed it
};

// A banner advert.
class BannerView {
public:
  BannerView(std::string unitId, AdSize size, AdPosition position)
      : unitId_(std::move(unitId)), size_(size), position_(position) {}
  virtual ~BannerView() = default;
  BannerView(const BannerView&) = delete;
  BannerView& operator=(const BannerView&) = delete;

  AdEvents events; // attach before load

  // Requests an advert for the banner; the events report the outcome.
  virtual void load(const AdRequest& request) = 0;
  // Removes the banner and stops its events.
  virtual void destroy() = 0;

  const std::string& unitId() const { return unitId_; }
  AdSize size() const { return size_; }
  AdPosition position() const { return position_; }

private:
  std::string unitId_;
  AdSize size_;
  AdPosition position_;
};

// A full-screen advert that the player closes.
class InterstitialAd {
public:
  explicit InterstitialAd(std::string unitId) : unitId_(std::move(unitId)) {}
  virtual ~InterstitialAd() = default;
  InterstitialAd(const InterstitialAd&) = delete;
  InterstitialAd& operator=(const InterstitialAd&) = delete;

  AdEvents events; // attach before load

  // Requests an advert; the events report the outcome.
  virtual void load(const AdRequest& request) = 0;
  // True when a loaded advert waits to be shown (an advert shows once).
  virtual bool isLoaded() const = 0;
  // Puts the loaded advert on screen; does nothing (and logs) when none is loaded.
  virtual void show() = 0;
  // Releases the object: a pending load is dropped; an advert on screen stays.
  virtual void destroy() = 0;

  const std::string& unitId() const { return unitId_; }

private:
  std::string unitId_;
};

// A full-screen advert that rewards the player for watching it to the end.
class RewardedAd {
public:
  explicit RewardedAd(std::string unitId) : unitId_(std::move(unitId)) {}
  virtual ~RewardedAd() = default;
  RewardedAd(const RewardedAd&) = delete;
  RewardedAd& operator=(const RewardedAd&) = delete;

  RewardedAdEvents events; // attach before load

  // Requests an advert; the events report the outcome.
  virtual void load(const AdRequest& request) = 0;
  // True when a loaded advert waits to be shown (an advert shows once).
  virtual bool isLoaded() const = 0;
  // Puts the loaded advert on screen; raises failedToShow when it cannot.
  virtual void show() = 0;

  const std::string& unitId() const { return unitId_; }

private:
  std::string unitId_;
};

// The advertising service: makes the ad objects.
class AdService {
public:
  virtual ~AdService() = default;

  // Starts the service; `onComplete` runs once it is ready (possibly on the service's
  // thread). Loads made earlier are served too.
  virtual void initialize(std::function<void()> onComplete) = 0;
  // A banner for an ad unit, of a size, at a screen position.
  virtual std::unique_ptr<BannerView> createBanner(std::string unitId, AdSize size,
                                                   AdPosition position) = 0;
  // An interstitial for an ad unit.
  virtual std::unique_ptr<InterstitialAd> createInterstitial(std::string unitId) = 0;
  // A rewarded advert for an ad unit.
  virtual std::unique_ptr<RewardedAd> createRewarded(std::string unitId) = 0;
  // The service's published test unit of a format: loads from it never earn money.
  virtual std::string_view testUnit(AdFormat format) const = 0;
};

} // namespace gallop
