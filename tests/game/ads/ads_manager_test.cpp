/*
 * Runs the advert code inside a real Engine, with an offline service behind it or none at all, and
 * judges it by the log lines, the stored toggle and the manager's advert objects. A test installs
 * a service first, then gets a manager on demand or places one in a scene, and steps frames so
 * that it starts. Loads finish on the service's own threads in clock time, so their outcomes are
 * polled with waitFor, while shown adverts run out as frames are stepped. The manager's settings
 * are static and shared by the tests, so the fixture resets them each time.
 */
#include "game/ads/ads.h"
#include "game/ads/ads_manager.h"
#include "tests/wait_for.h"

#include "engine/adservice/offline_ad_service.h"
#include "engine/core/log.h"
#include "engine/prefs/prefs.h"
#include "engine/runtime/engine.h"
#include "game/state/keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace gallop;
using namespace gallop::game;

namespace {

constexpr float Dt = 1.0f / 60.0f;

using gallop::testing::waitFor; // loads take 50 to 200 ms

// Every log line with the thread it was written on.
class ThreadLog {
public:
  // The sink holds this object's address, which is why copying is deleted and the destructor
  // removes the sink.
  ThreadLog() {
    id_ = Log::addSink([this](LogLevel, std::string_view m) {
      // Service threads write here while the test thread reads, so each access to lines_ takes the
      // lock.
      std::lock_guard lock(mutex_);
      lines_.push_back({std::string(m), std::this_thread::get_id()});
    });
  }
  ~ThreadLog() { Log::removeSink(id_); }
  ThreadLog(const ThreadLog&) = delete;
  ThreadLog& operator=(const ThreadLog&) = delete;

  // Compares whole lines, not parts: a message with any extra text after it counts as a different
  // line.
  int count(std::string_view text) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(
        std::count_if(lines_.begin(), lines_.end(), [&](const Line& l) { return l.text == text; }));
  }
  bool has(std::string_view text) const { return count(text) > 0; }
  // True when the line was logged, and only from threads other than this one.
  bool offThread(std::string_view text) const {
    std::lock_guard lock(mutex_);
    bool seen = false;
    for (const Line& l : lines_)
      if (l.text == text) {
        if (l.thread == std::this_thread::get_id()) return false;
        seen = true;
      }
    return seen;
  }

private:
  struct Line {
    std::string text;
    std::thread::id thread;
  };
  // Mutable so that the const queries can lock it.
  mutable std::mutex mutex_;
  std::vector<Line> lines_;
  int id_ = 0;
};

// Equal bounds leave no spread: each load takes 60 * 60 * 1000 = 3,600,000 ms, an hour, so no
// advert becomes ready while a test runs.
OfflineAdService::Options neverLoads() {
  OfflineAdService::Options o;
  o.minLoadMs = o.maxLoadMs = 60 * 60 * 1000;
  return o;
}

class AdsTest : public ::testing::Test {
protected:
  // Settings left by an earlier test would otherwise leak into this one. Scene 0 is loaded at once
  // so that tests have an active scene to put objects in.
  AdsTest() {
    AdsManager::settings = AdSettings{};
    e.scenes.add(0, "first", [](Scene&) {});
    e.scenes.add(1, "second", [](Scene&) {});
    EXPECT_TRUE(e.scenes.loadNow(0));
  }
  // The engine owns the service. A second call replaces it, so a reference from an earlier call
  // must not be used afterwards.
  OfflineAdService& use(OfflineAdService::Options o = {}) {
    e.setAds(std::make_unique<OfflineAdService>(std::move(o)));
    return static_cast<OfflineAdService&>(*e.ads());
  }
  // Advances game time without sleeping: run(3.1f) is about 186 steps, done far faster than 3.1
  // seconds. Anything that waits on a service thread needs waitFor instead.
  void run(float seconds) {
    for (float t = 0.0f; t < seconds; t += Dt)
      e.step(Dt);
  }
  // The fallback -100 is a value no test stores, so a missing key can't pass for a real toggle.
  int isToggle() { return e.prefs().getInt(keys::IsToggle, -100); }

  ThreadLog log; // outlives the engine, whose service may still log while it stops
  Engine e;
};

} // namespace

// Since nothing loads, the "not ready" line shows which format was asked for. A toggle of 0 asks
// for the interstitial and stores 1; a toggle of 1 asks for the rewarded advert and stores 0.
TEST_F(AdsTest, ShowAlternatesInterstitialAndRewardedThroughIsToggle) {
  use(neverLoads());
  const char* interNotReady = "Interstitial is not ready yet";
  const char* rewardedNotReady = "Rewarded ad is not ready yet";

  Ads::Show(); // fresh store: "IsToggle" reads 0
  EXPECT_EQ(isToggle(), 1);
  EXPECT_FALSE(log.has(interNotReady)) << "the show call is made later, never within Show";
  e.step(Dt);
  EXPECT_EQ(log.count(interNotReady), 1);
  EXPECT_EQ(log.count(rewardedNotReady), 0);

  Ads::Show();
  EXPECT_EQ(isToggle(), 0);
  e.step(Dt);
  EXPECT_EQ(log.count(rewardedNotReady), 1);
  EXPECT_EQ(log.count(interNotReady), 1);

  Ads::Show();
  e.step(Dt);
  EXPECT_EQ(isToggle(), 1);
  EXPECT_EQ(log.count(interNotReady), 2);
}

TEST_F(AdsTest, IsToggleOutsideZeroAndOneAsksForNothing) {
  use(neverLoads());
  // One value on each side of the valid pair. Several frames are run because a show call would
  // come later than Show itself.
  for (int value : {2, -1}) {
    SCOPED_TRACE(value);
    e.prefs().setInt(keys::IsToggle, value);
    Ads::Show();
    run(0.1f);
    EXPECT_EQ(isToggle(), value);
    EXPECT_EQ(e.find("Ads"), nullptr) << "no ad manager was asked for";
    EXPECT_FALSE(log.has("Interstitial is not ready yet"));
    EXPECT_FALSE(log.has("Rewarded ad is not ready yet"));
  }
}

TEST_F(AdsTest, InstanceCreatedOnDemandSurvivesLoadsAndRequestsTestAdverts) {
  // Asks for the ad manager in the middle of a frame that ends with a scene switch.
  struct LeaveWithAnAdvert : ComponentOf<LeaveWithAnAdvert> {
    // Points at the test's own variable, because this component goes away with its scene and the
    // result must still be readable after that.
    AdsManager** made = nullptr;
    void update() override {
      if (*made) return;
      *made = &AdsManager::Instance();
      engine().scenes.load("second");
    }
  };
  OfflineAdService& ads = use(neverLoads());
  AdsManager* asked = nullptr;
  e.scenes.active().create("Asker").add<LeaveWithAnAdvert>().made = &asked;
  e.step(Dt);
  ASSERT_NE(asked, nullptr);
  EXPECT_EQ(e.scenes.activeName(), "second");
  ASSERT_TRUE(AdsManager::instance) << "the switch did not take the new manager away";
  AdsManager& made = *asked;
  EXPECT_EQ(AdsManager::instance.get(), &made);
  EXPECT_EQ(made.object().name(), "Ads");
  EXPECT_FALSE(made.publishingApp);
  EXPECT_FALSE(made.ShowBannerOnStart);
  EXPECT_EQ(&AdsManager::Instance(), &made) << "registered: the next call finds it";

  e.step(Dt); // it wakes in the frame after the one it was made in
  // The first switch came before the manager woke; this one comes after, so both moments are
  // covered.
  e.scenes.load("first");
  e.step(Dt);
  ASSERT_TRUE(made.alive());
  EXPECT_EQ(&made.object().scene(), &e.scenes.persistent());

  ASSERT_TRUE(made.interstitial);
  ASSERT_TRUE(made.rewardedAd);
  EXPECT_EQ(made.interstitial->unitId(), OfflineAdService::TestInterstitialUnit);
  EXPECT_EQ(made.rewardedAd->unitId(), OfflineAdService::TestRewardedUnit);
  EXPECT_FALSE(made.bannerView) << "no banner unless ShowBannerOnStart";
  EXPECT_TRUE(waitFor([&] { return ads.initialized(); }));
}

TEST_F(AdsTest, ManagerPlacedInASceneIsFoundAndUsesTheProductionUnits) {
  use(neverLoads());
  AdsManager::settings.bannerUnit = "prod-banner";
  AdsManager::settings.interstitialUnit = "prod-interstitial";
  AdsManager::settings.rewardedUnit = "prod-rewarded";
  AdsManager& placed = e.scenes.active().create("AdsManager").add<AdsManager>();
  // Both flags are set before the first step, because the manager picks its units and decides on a
  // banner when it starts.
  placed.publishingApp = true;
  placed.ShowBannerOnStart = true;

  EXPECT_EQ(&AdsManager::Instance(), &placed);
  EXPECT_EQ(e.find("Ads"), nullptr);
  e.step(Dt);
  EXPECT_EQ(&placed.object().scene(), &e.scenes.persistent()) << "marked to survive loads";
  ASSERT_TRUE(placed.bannerView);
  EXPECT_EQ(placed.bannerView->unitId(), "prod-banner");
  EXPECT_EQ(placed.bannerView->size(), (AdSize{320, 50}));
  EXPECT_EQ(placed.bannerView->position(), AdPosition::TopLeft);
  EXPECT_EQ(placed.interstitial->unitId(), "prod-interstitial");
  EXPECT_EQ(placed.rewardedAd->unitId(), "prod-rewarded");
}

TEST_F(AdsTest, EveryLoadUsesTheGameRequest) {
  AdRequest r = AdsManager::CreateAdRequest();
  EXPECT_EQ(r.testDevices(),
            (std::vector<std::string>{"SIMULATOR", "0123456789ABCDEF0123456789ABCDEF"}));
  EXPECT_EQ(r.keywords(), std::vector<std::string>{"game"});
  EXPECT_EQ(r.gender(), AdGender::Male);
  ASSERT_NE(r.birthday(), nullptr);
  EXPECT_EQ(*r.birthday(), (AdDate{1985, 1, 1}));
  // Two separate facts: the request does state a choice, and that choice is "not child directed".
  // Checking only the second would not tell it from a request that states nothing.
  EXPECT_TRUE(r.childDirectedStated());
  EXPECT_FALSE(r.childDirected());
  EXPECT_EQ(r.extras(), (std::vector<std::pair<std::string, std::string>>{{"color_bg", "9B30FF"}}));
}

TEST_F(AdsTest, HandlersLogEveryLoadOutcomeFromTheServiceThread) {
  struct Case {
    const char* failLoads;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"",
       {"HandleAdLoaded event received", "HandleInterstitialLoaded event received",
        "HandleRewardedAdLoaded event received"}},
      {"no fill",
       {"HandleFailedToReceiveAd event received with message: no fill",
        "HandleInterstitialFailedToLoad event received with message: no fill",
        "HandleRewardedAdFailedToLoad event received with message: no fill"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failLoads);
    OfflineAdService::Options o;
    // The text given here comes back as the failure message, so "no fill" ends the expected line
    // of each format.
    o.failLoads = c.failLoads;
    use(o);
    AdsManager& m = e.scenes.active().create("AdsManager").add<AdsManager>();
    // Without this no banner is made, and the banner line would never arrive.
    m.ShowBannerOnStart = true;
    e.step(Dt);
    for (const std::string& line : c.lines)
      EXPECT_TRUE(waitFor([&] { return log.has(line); })) << line;
    for (const std::string& line : c.lines)
      EXPECT_TRUE(log.offThread(line)) << line;
    // Removes this manager before the next case installs another service and adds its own. The log
    // carries over, which is harmless because the two cases expect different lines.
    e.destroy(m.object());
    e.step(Dt);
  }
}

TEST_F(AdsTest, MissingProductionUnitIsReportedNotCrashed) {
  use();
  AdsManager& m = e.scenes.active().create("AdsManager").add<AdsManager>();
  m.publishingApp = true; // with no units in the settings
  e.step(Dt);
  EXPECT_TRUE(waitFor([&] {
    return log.has("HandleInterstitialFailedToLoad event received with message: no ad unit "
                   "identifier is set for this advert");
  }));
}

TEST_F(AdsTest, LoadedInterstitialIsShownAndTheNextLoadStartsAtOnce) {
  OfflineAdService& ads = use();
  AdsManager& m = AdsManager::Instance();
  e.step(Dt);
  // Loading goes on without frames, so this waits on the clock and does not step the engine.
  ASSERT_TRUE(waitFor([&] { return m.interstitial->isLoaded(); }));

  m.ShowInterstitial();
  ASSERT_TRUE(ads.showing());
  EXPECT_EQ(ads.showing()->format, AdFormat::Interstitial);
  EXPECT_FALSE(log.has("Interstitial is not ready yet"));
  ASSERT_TRUE(m.interstitial);
  // Must be checked right after the show call: the replacement is loading already and would be
  // ready a moment later.
  EXPECT_FALSE(m.interstitial->isLoaded()) << "a fresh interstitial, loading";
  // One line from the first load and one from the replacement's.
  EXPECT_TRUE(waitFor([&] { return log.count("HandleInterstitialLoaded event received") == 2; }));

  // The shown advert outlives its replaced object and still reports opening and closing.
  EXPECT_TRUE(waitFor([&] { return log.has("HandleInterstitialOpened event received"); }));
  run(3.1f);
  EXPECT_FALSE(ads.showing());
  EXPECT_TRUE(waitFor([&] { return log.has("HandleInterstitialClosed event received"); }));
  EXPECT_TRUE(log.offThread("HandleInterstitialClosed event received"));
}

TEST_F(AdsTest, RewardedWatchedToTheEndLogsTheRewardAndGrantsNothing) {
  OfflineAdService& ads = use();
  AdsManager& m = AdsManager::Instance();
  e.step(Dt);
  ASSERT_TRUE(waitFor([&] { return m.rewardedAd->isLoaded(); }));
  // A copy of the whole store, compared at the end, so a reward written under any key would be
  // noticed.
  auto before = e.prefs().values();

  m.ShowRewardedAd();
  EXPECT_FALSE(log.has("Rewarded ad is not ready yet"));
  EXPECT_FALSE(m.rewardedAd->isLoaded()) << "the next rewarded advert is already loading";
  run(5.1f);
  EXPECT_FALSE(ads.showing());
  // Waits for the closing line first; the opening and reward lines come before it, so they can be
  // checked without waiting.
  EXPECT_TRUE(waitFor([&] { return log.has("HandleRewardedAdClosed event received"); }));
  EXPECT_TRUE(log.has("HandleRewardedAdOpening event received"));
  EXPECT_TRUE(log.has("HandleRewardedAdRewarded event received for 10 coins"));
  EXPECT_EQ(e.prefs().values(), before);
}

// No call to use(), so the engine has no service. Several frames and two show calls must still
// leave exactly one notice.
TEST_F(AdsTest, WithoutAServiceAdvertsAreOffWithOneLine) {
  AdsManager& m = AdsManager::Instance();
  run(0.1f);
  m.ShowInterstitial();
  m.ShowRewardedAd();
  EXPECT_EQ(log.count("AdsManager: there is no advertising service; adverts are off"), 1);
  EXPECT_TRUE(log.has("Interstitial is not ready yet"));
  EXPECT_TRUE(log.has("Rewarded ad is not ready yet"));
}

TEST(RewardAmount, PrintsTheShortestDefaultForm) {
  struct Case {
    double amount;
    const char* text;
  };
  // 1234567 catches a default six-digit format, which would print 1.23457e+06, and 0.1 catches
  // printing at full precision.
  const Case cases[] = {
      {10.0, "10"}, {2.5, "2.5"}, {0.1, "0.1"}, {1234567.0, "1234567"}, {-3.0, "-3"}};
  for (const Case& c : cases)
    EXPECT_EQ(rewardAmountText(c.amount), c.text) << c.amount;
}
