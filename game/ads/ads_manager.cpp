/*
 * Keeps one advert of each kind requested ahead of need and shows it when asked. Instance finds or
 * makes the manager, and start sends the first requests. Each request follows the same path: get
 * the service, choose the unit, create the advert, attach the log handlers, then load. The Show
 * methods display what has loaded and then request a replacement, so the member pointers are the
 * state that requests and shows share. Without a service each request returns early and its
 * pointer stays as it was.
 */
#include "game/ads/ads_manager.h"

#include "engine/core/log.h"
#include "engine/core/named_methods.h"
#include "engine/core/scene.h"
#include "engine/runtime/engine.h"

#include <charconv>
#include <vector>

namespace gallop::game {

RegisteredInstance<AdsManager> AdsManager::instance;
// Read at each request, so a change reaches the next advert requested, not one already created.
AdSettings AdsManager::settings;

// Written out because the unique_ptr members cannot be copied. The warning flag also starts
// afresh, so a copy logs a missing service once for itself.
AdsManager::AdsManager(const AdsManager& other)
    : ComponentOf<AdsManager>(other), publishingApp(other.publishingApp),
      ShowBannerOnStart(other.ShowBannerOnStart) {}

AdsManager& AdsManager::Instance() {
  if (AdsManager* live = instance.get()) return *live;
  Engine& e = engine();
  // The surviving manager first, then one placed in the active scene.
  for (Scene* scene : {&e.scenes.persistent(), &e.scenes.active()})
    for (AdsManager* m : scene->componentsOfType<AdsManager>())
      if (m->alive()) {
        // Registering the find lets later calls return at the top without searching the scenes
        // again.
        instance.set(m);
        return *m;
      }
  // Made straight on the persistent scene: a scene switch at the end of this frame (before
  // the new manager's start) must not take it, and the call queued on it, away.
  SceneObject& obj = e.scenes.persistent().create("Ads");
  e.scenes.keepAcrossLoads(obj);
  AdsManager& made = obj.add<AdsManager>();
  // Registered before its start has run, so a second call in the same frame gets this manager
  // instead of making another.
  instance.set(&made);
  return made;
}

// The service is looked up on every call, not cached, so one that appears later is used by the
// next request. With none, start reaches this three times, or four with the banner, yet logs a
// single warning.
AdService* AdsManager::service() {
  AdService* s = engine().ads();
  if (!s && !warnedNoService_) {
    warnedNoService_ = true;
    Log::warning("AdsManager: there is no advertising service; adverts are off");
  }
  return s;
}

std::string AdsManager::unitFor(AdFormat format, AdService& s) const {
  if (!publishingApp) return std::string(s.testUnit(format));
  switch (format) {
  case AdFormat::Banner: return settings.bannerUnit;
  case AdFormat::Interstitial: return settings.interstitialUnit;
  case AdFormat::Rewarded: return settings.rewardedUnit;
  }
  // Reached only by a value outside the three formats. The switch has no default, so a compiler
  // that checks enum switches can report a format added without a case.
  return {};
}

void AdsManager::start() {
  engine().scenes.keepAcrossLoads(object());
  // The completion callback is empty: the requests below follow as soon as this call returns and
  // do not wait for it.
  if (AdService* s = service()) s->initialize([] {});
  if (ShowBannerOnStart) RequestBanner();
  RequestInterstitial();
  RequestRewardedVedio();
}

void AdsManager::RequestBanner() {
  AdService* s = service();
  if (!s) return;
  std::string unit = unitFor(AdFormat::Banner, *s);
  if (bannerView) bannerView->destroy();
  bannerView = s->createBanner(std::move(unit), StandardBanner, AdPosition::TopLeft);
  // The old banner is already gone here, so a failed creation leaves none until the next request.
  if (!bannerView) return;
  AdEvents& ev = bannerView->events;
  // Handlers are attached before load, so an event raised during the load already finds its
  // handler.
  ev.loaded = &HandleAdLoaded;
  ev.failedToLoad = &HandleAdFailedToLoad;
  ev.opening = &HandleAdOpened;
  ev.closed = &HandleAdClosed;
  ev.leftApplication = &HandleAdLeftApplication;
  bannerView->load(CreateAdRequest());
}

void AdsManager::RequestInterstitial() {
  AdService* s = service();
  if (!s) return;
  std::string unit = unitFor(AdFormat::Interstitial, *s);
  if (interstitial) interstitial->destroy();
  interstitial = s->createInterstitial(std::move(unit));
  if (!interstitial) return;
  AdEvents& ev = interstitial->events;
  ev.loaded = &HandleInterstitialLoaded;
  ev.failedToLoad = &HandleInterstitialFailedToLoad;
  ev.opening = &HandleInterstitialOpened;
  ev.closed = &HandleInterstitialClosed;
  ev.leftApplication = &HandleInterstitialLeftApplication;
  interstitial->load(CreateAdRequest());
}

void AdsManager::RequestRewardedVedio() {
  AdService* s = service();
  if (!s) return;
  // The previous rewarded advert is dropped, not destroyed: if it is on screen it plays
  // on and still reports its reward.
  rewardedAd = s->createRewarded(unitFor(AdFormat::Rewarded, *s));
  // The member is now empty, so ShowRewardedAd logs that nothing is ready and tries the request
  // again.
  if (!rewardedAd) return;
  RewardedAdEvents& ev = rewardedAd->events;
  ev.loaded = &HandleRewardedAdLoaded;
  ev.failedToLoad = &HandleRewardedAdFailedToLoad;
  ev.opening = &HandleRewardedAdOpening;
  ev.failedToShow = &HandleRewardedAdFailedToShow;
  ev.userEarnedReward = &HandleUserEarnedReward;
  ev.closed = &HandleRewardedAdClosed;
  rewardedAd->load(CreateAdRequest());
}

AdRequest AdsManager::CreateAdRequest() {
  return AdRequest::Builder()
      .addTestDevice(std::string(AdRequest::TestDeviceSimulator))
      .addTestDevice("0123456789ABCDEF0123456789ABCDEF")
      .addKeyword("game")
      .setGender(AdGender::Male)
      .setBirthday(AdDate{1985, 1, 1})
      .tagForChildDirectedTreatment(false)
      .addExtra("color_bg", "9B30FF")
      .build();
}

void AdsManager::ShowInterstitial() {
  // No advert at all and one still loading take the same branch.
  if (interstitial && interstitial->isLoaded())
    interstitial->show();
  else
    Log::info("Interstitial is not ready yet");
  // The load failure handler only logs, so this request is also the retry after a failed load.
  RequestInterstitial();
}

void AdsManager::ShowRewardedAd() {
  if (rewardedAd && rewardedAd->isLoaded())
    rewardedAd->show();
  else
    Log::info("Rewarded ad is not ready yet");
  RequestRewardedVedio();
}

namespace {

// The adverts that a deferred call or a button asks for by name.
const NamedMethod<AdsManager> AdvertHandlers[] = {
    {"ShowInterstitial", &AdsManager::ShowInterstitial},
    {"ShowRewardedAd", &AdsManager::ShowRewardedAd},
};

} // namespace

// Ads::Show passes these names as plain strings, so renaming a table entry without changing the
// caller still compiles but the advert is no longer found.
bool AdsManager::invoke(std::string_view method) {
  return invokeNamed(*this, AdvertHandlers, method);
}

void AdsManager::HandleAdLoaded() { Log::info("HandleAdLoaded event received"); }
// The logged name differs from the method's: search the log for HandleFailedToReceiveAd.
void AdsManager::HandleAdFailedToLoad(const std::string& message) {
  Log::info("HandleFailedToReceiveAd event received with message: " + message);
}
void AdsManager::HandleAdOpened() { Log::info("HandleAdOpened event received"); }
void AdsManager::HandleAdClosed() { Log::info("HandleAdClosed event received"); }
void AdsManager::HandleAdLeftApplication() { Log::info("HandleAdLeftApplication event received"); }

void AdsManager::HandleInterstitialLoaded() {
  Log::info("HandleInterstitialLoaded event received");
}
void AdsManager::HandleInterstitialFailedToLoad(const std::string& message) {
  Log::info("HandleInterstitialFailedToLoad event received with message: " + message);
}
void AdsManager::HandleInterstitialOpened() {
  Log::info("HandleInterstitialOpened event received");
}
void AdsManager::HandleInterstitialClosed() {
  Log::info("HandleInterstitialClosed event received");
}
void AdsManager::HandleInterstitialLeftApplication() {
  Log::info("HandleInterstitialLeftApplication event received");
}

void AdsManager::HandleRewardedAdLoaded() { Log::info("HandleRewardedAdLoaded event received"); }
void AdsManager::HandleRewardedAdFailedToLoad(const std::string& message) {
  Log::info("HandleRewardedAdFailedToLoad event received with message: " + message);
}
void AdsManager::HandleRewardedAdOpening() { Log::info("HandleRewardedAdOpening event received"); }
void AdsManager::HandleRewardedAdFailedToShow(const std::string& message) {
  Log::info("HandleRewardedAdFailedToShow event received with message: " + message);
}
// Only logs the reward; no game state changes here. The logged name is HandleRewardedAdRewarded,
// not the method's.
void AdsManager::HandleUserEarnedReward(const AdReward& reward) {
  Log::info("HandleRewardedAdRewarded event received for " + rewardAmountText(reward.amount) + " " +
            reward.type);
}
void AdsManager::HandleRewardedAdClosed() { Log::info("HandleRewardedAdClosed event received"); }

// The shortest text may be in exponent form: 100000 gives "1e+05", five characters against six. A
// double needs at most 24 characters this way, so 64 leaves ample room. to_chars writes no
// terminating null, hence the string is built from the range up to end.
std::string rewardAmountText(double amount) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, amount);
  if (ec != std::errc()) return "?";
  return std::string(buf, end);
}

} // namespace gallop::game
