/*
 * Drives the offline ad service inside an engine and checks which events its banners,
 * interstitials and rewarded adverts raise, in what order and, for loads, on which thread. The
 * tests install a service through the fixture, create adverts, wire their handlers to a Recorder
 * and then load or show them. Loads complete on the service's own thread, so the tests wait for
 * them, whereas the clock of a shown advert moves when the test steps the engine. The Recorder is
 * used from both threads, hence its lock. Handlers are set before load or show, or an event could
 * be missed.
 */
#include "engine/adservice/offline_ad_service.h"
#include "tests/wait_for.h"

#include "engine/core/log.h"
#include "engine/runtime/engine.h"
#include "engine/ui/ui_draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace gallop;

namespace {

constexpr float Dt = 1.0f / 60.0f;

using gallop::testing::waitFor; // loads take 50 to 200 ms

// Records events from any thread, with the threads they came on. Handlers hold it by
// shared_ptr, so it outlives every event.
struct Recorder {
  void add(std::string what) {
    std::lock_guard lock(mutex);
    seen.push_back(std::move(what));
    threads.insert(std::this_thread::get_id());
  }
  int count(const std::string& what) const {
    std::lock_guard lock(mutex);
    return static_cast<int>(std::count(seen.begin(), seen.end(), what));
  }
  // Leaves the locking to count(); taking the mutex here too would lock it twice on one thread,
  // which std::mutex does not allow.
  bool has(const std::string& what) const { return count(what) > 0; }
  // Hands out a copy, so a test can compare the list while the service thread goes on adding to
  // it.
  std::vector<std::string> all() const {
    std::lock_guard lock(mutex);
    return seen;
  }
  bool onlyOffThread(std::thread::id main) const {
    std::lock_guard lock(mutex);
    // With no events at all the answer is false, so a check cannot pass merely because nothing
    // arrived.
    return !threads.empty() && !threads.count(main);
  }
  mutable std::mutex mutex;
  std::vector<std::string> seen;
  std::set<std::thread::id> threads;
};
using Rec = std::shared_ptr<Recorder>;

void wire(AdEvents& ev, const Rec& r, const std::string& who) {
  ev.loaded = [r, who] { r->add(who + " loaded"); };
  ev.failedToLoad = [r, who](const std::string& m) { r->add(who + " failed: " + m); };
  ev.opening = [r, who] { r->add(who + " opening"); };
  ev.closed = [r, who] { r->add(who + " closed"); };
  ev.leftApplication = [r, who] { r->add(who + " left"); };
}

void wire(RewardedAdEvents& ev, const Rec& r, const std::string& who) {
  ev.loaded = [r, who] { r->add(who + " loaded"); };
  ev.failedToLoad = [r, who](const std::string& m) { r->add(who + " failed: " + m); };
  ev.opening = [r, who] { r->add(who + " opening"); };
  ev.failedToShow = [r, who](const std::string& m) { r->add(who + " cannot show: " + m); };
  ev.userEarnedReward = [r, who](const AdReward& w) {
    r->add(who + " reward " + w.type + " " + std::to_string(static_cast<int>(w.amount)));
  };
  ev.closed = [r, who] { r->add(who + " closed"); };
}

AdRequest request() { return AdRequest::Builder().addKeyword("game").build(); }

// An engine with an empty scene and the offline service.
class OfflineAds : public ::testing::Test {
protected:
  // The engine owns the service and the returned reference only borrows it: after another use() or
  // setAds() it must not be touched.
  OfflineAdService& use(OfflineAdService::Options o = {}) {
    e.scenes.setActive(std::make_unique<Scene>("fixture", 0));
    e.setAds(std::make_unique<OfflineAdService>(std::move(o)));
    return static_cast<OfflineAdService&>(*e.ads());
  }
  // Steps whole frames until the time is reached, so 2.9 s takes about 174 steps and may overshoot
  // by a frame. This is the engine's time, not the real time that loads take.
  void run(float seconds) {
    for (float t = 0.0f; t < seconds; t += Dt)
      e.step(Dt);
  }
  // A press and release on the overlay's close button, seen by the next frame.
  void tapClose(const AdOverlay& o) {
    UiRect r = o.closeButton();
    Vec2 at{r.x + r.w / 2, r.y + r.h / 2};
    e.input.pointerDown(-1, at);
    e.input.pointerUp(-1, at);
    e.step(Dt);
    e.input.beginFrame();
  }

  Engine e;
  // Members are destroyed in reverse order, so this reference is dropped before the engine; the
  // handlers' own references keep the recorder alive for events raised until the service stops.
  Rec rec = std::make_shared<Recorder>();
};

} // namespace

TEST_F(OfflineAds, LoadsCompleteOnTheServiceThread) {
  OfflineAdService& ads = use();
  ads.initialize([r = rec] { r->add("initialised"); });
  auto banner = ads.createBanner("b", StandardBanner, AdPosition::TopLeft);
  auto inter = ads.createInterstitial("i");
  auto rewarded = ads.createRewarded("r");
  wire(banner->events, rec, "banner");
  wire(inter->events, rec, "inter");
  wire(rewarded->events, rec, "rewarded");
  banner->load(request());
  inter->load(request());
  rewarded->load(request());
  EXPECT_FALSE(inter->isLoaded()) << "a load never completes within the call";

  ASSERT_TRUE(waitFor([&] {
    return rec->has("initialised") && rec->has("banner loaded") && rec->has("inter loaded") &&
           rec->has("rewarded loaded");
  }));
  EXPECT_TRUE(rec->onlyOffThread(std::this_thread::get_id()));
  EXPECT_TRUE(ads.initialized());
  EXPECT_TRUE(inter->isLoaded());
  EXPECT_TRUE(rewarded->isLoaded());
}

TEST_F(OfflineAds, FailedLoadsReportTheirMessage) {
  OfflineAdService::Options o;
  o.failLoads = "no fill";
  OfflineAdService& ads = use(o);
  auto inter = ads.createInterstitial("i");
  auto rewarded = ads.createRewarded("");
  wire(inter->events, rec, "inter");
  wire(rewarded->events, rec, "rewarded");
  inter->load(request());
  rewarded->load(request());

  // Waits for two events of whatever text, so a wrong message fails the comparison below instead
  // of running out the wait.
  ASSERT_TRUE(waitFor([&] { return rec->all().size() == 2; }));
  EXPECT_TRUE(rec->has("inter failed: no fill"));
  // An empty unit (a missing production setting) says so rather than the generic message.
  EXPECT_TRUE(rec->has("rewarded failed: no ad unit identifier is set for this advert"));
  EXPECT_FALSE(inter->isLoaded());
  EXPECT_FALSE(rewarded->isLoaded());
}

TEST_F(OfflineAds, ObjectsGoneBeforeTheirLoadRaiseNothing) {
  OfflineAdService::Options o;
  o.minLoadMs = o.maxLoadMs = 50; // equal delays: loads complete in the order they started
  OfflineAdService& ads = use(o);
  auto destroyed = ads.createInterstitial("i");
  auto dropped = ads.createRewarded("r");
  auto banner = ads.createBanner("b", StandardBanner, AdPosition::TopLeft);
  auto reloaded = ads.createInterstitial("i");
  wire(destroyed->events, rec, "destroyed");
  wire(dropped->events, rec, "dropped");
  wire(banner->events, rec, "banner");
  wire(reloaded->events, rec, "reloaded");
  destroyed->load(request());
  dropped->load(request());
  banner->load(request());
  reloaded->load(request());
  reloaded->load(request()); // replaces the first load: one event, not two
  destroyed->destroy();
  dropped.reset();
  banner->destroy();

  // With equal delays this load, started last, completes last. Once its event is in, an event from
  // a destroyed or dropped object would already be in the list, so the exact comparison shows
  // their silence without a fixed pause.
  auto last = ads.createInterstitial("i");
  wire(last->events, rec, "last");
  last->load(request());
  ASSERT_TRUE(waitFor([&] { return rec->has("last loaded"); }));
  EXPECT_EQ(rec->all(), (std::vector<std::string>{"reloaded loaded", "last loaded"}));
  EXPECT_FALSE(destroyed->isLoaded());

  destroyed->load(request()); // a destroyed object loads no more, and says so
}

TEST_F(OfflineAds, ServiceStoppedWithPendingLoadsAndLiveObjects) {
  LogCapture log;
  OfflineAdService::Options o;
  o.minLoadMs = o.maxLoadMs = 60 * 60 * 1000; // pending for an hour
  OfflineAdService& ads = use(o);
  auto inter = ads.createInterstitial("i");
  auto rewarded = ads.createRewarded("r");
  wire(inter->events, rec, "inter");
  wire(rewarded->events, rec, "rewarded");
  inter->load(request());
  rewarded->load(request());

  // Both adverts outlive the service from here on, and ads refers to a destroyed object. A later
  // load has to be refused with a log line rather than reach for the service, and dropping the
  // adverts afterwards must work too.
  e.setAds(nullptr); // joins the service's thread without waiting for the hour
  inter->load(request());
  EXPECT_TRUE(log.contains("the service has stopped"));
  EXPECT_FALSE(inter->isLoaded());
  inter.reset();
  rewarded.reset();
  EXPECT_TRUE(rec->all().empty());
}

TEST_F(OfflineAds, InterstitialStaysOnScreenUntilThePlayerClosesIt) {
  LogCapture log;
  OfflineAdService::Options o;
  o.interstitialCloseAfter = 0; // windowed: waits for the tap
  o.minLoadMs = o.maxLoadMs = 50;
  o.houseAds = {"First headline", "Second headline"};
  OfflineAdService& ads = use(o);
  auto first = ads.createInterstitial("i");
  auto second = ads.createInterstitial("i");
  wire(first->events, rec, "first");
  wire(second->events, rec, "second");
  first->load(request());
  second->load(request());
  ASSERT_TRUE(waitFor([&] { return first->isLoaded() && second->isLoaded(); }));

  first->show();
  EXPECT_FALSE(first->isLoaded()) << "an advert shows once";
  ASSERT_TRUE(ads.showing());
  EXPECT_EQ(ads.showing()->format, AdFormat::Interstitial);
  SceneObject* shown = e.scenes.persistent().find("AdOverlay");
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->get<AdOverlay>()->title, "First headline");
  // The UI draws the card the overlay gives it, over everything, its close button last.
  UiDrawList list;
  buildUiDrawList(e, list);
  ASSERT_FALSE(list.commands.empty());
  EXPECT_EQ(list.commands.back().sprite, "close");
  auto title = std::find_if(list.commands.begin(), list.commands.end(),
                            [](const UiDrawCommand& c) { return c.text == "First headline"; });
  EXPECT_NE(title, list.commands.end());

  second->show(); // one full-screen advert at a time
  EXPECT_TRUE(second->isLoaded());
  EXPECT_TRUE(log.contains("another advert is on screen"));

  // The object may go at once (the ad manager replaces it right after showing); the advert
  // stays, and time scale 0 does not stop its clock.
  first->destroy();
  e.time.timeScale = 0.0f;
  // Some 600 frames at time scale 0: the advert counts unscaled time, and with a closing delay of
  // 0 it must still be up. The 9.9 leaves room for rounding in the sum.
  run(10.0f);
  ASSERT_TRUE(ads.showing());
  EXPECT_GT(ads.showing()->secondsShown, 9.9f);

  tapClose(*ads.overlay());
  EXPECT_FALSE(ads.showing());
  EXPECT_FALSE(ads.close()) << "nothing left to close";
  ASSERT_TRUE(waitFor([&] { return rec->has("first closed"); }));
  // The list holds no opening for the second advert, whose show() was refused, and it still ends
  // with the first one's closed: destroy() after showing does not silence an advert as destroy()
  // before the load completes does.
  EXPECT_EQ(rec->all(), (std::vector<std::string>{"first loaded", "second loaded", "first opening",
                                                  "first closed"}));

  // The refused show() must not have used up a headline. Had it done so, the turn would have
  // passed the second one and come back to the first.
  second->show(); // the screen is free again
  ASSERT_TRUE(ads.overlay());
  EXPECT_EQ(ads.overlay()->title, "Second headline") << "the headlines take turns";
}

TEST_F(OfflineAds, HeadlessInterstitialClosesAfterThreeUnscaledSeconds) {
  OfflineAdService& ads = use(); // default options: headless
  auto inter = ads.createInterstitial("i");
  wire(inter->events, rec, "inter");
  inter->load(request());
  ASSERT_TRUE(waitFor([&] { return inter->isLoaded(); }));
  inter->show();
  e.time.timeScale = 0.0f;
  // Brackets the 3 s limit: still up after about 2.9 s, gone after about 3.1 s. The slack of a
  // tenth is six frames, more than rounding takes.
  run(2.9f);
  EXPECT_TRUE(ads.showing());
  run(0.2f);
  EXPECT_FALSE(ads.showing());
  EXPECT_EQ(e.scenes.persistent().find("AdOverlay"), nullptr);
  EXPECT_TRUE(waitFor([&] { return rec->has("inter closed"); }));
}

TEST_F(OfflineAds, RewardedPaysOnlyWhenWatchedToTheEnd) {
  struct Case {
    const char* name;
    bool closeEarly;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"watched", false, {"rw loaded", "rw opening", "rw reward coins 10", "rw closed"}},
      {"closed early", true, {"rw loaded", "rw opening", "rw closed"}},
  };
  OfflineAdService& ads = use();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own recorder, since both share one service and a leftover event would
    // spoil the exact comparison.
    Rec r = std::make_shared<Recorder>();
    auto rewarded = ads.createRewarded("r");
    wire(rewarded->events, r, "rw");
    rewarded->load(request());
    ASSERT_TRUE(waitFor([&] { return rewarded->isLoaded(); }));
    rewarded->show();
    rewarded.reset(); // dropped while on screen: it plays on
    run(2.0f);
    ASSERT_TRUE(ads.showing());
    EXPECT_EQ(ads.showing()->format, AdFormat::Rewarded);
    if (c.closeEarly) {
      EXPECT_TRUE(ads.close());
    }
    // Brings the total to about 5.1 s, enough for a watched advert to end by itself. The advert
    // closed at 2 s is run on as well, so a reward paid late could show up in its list.
    run(3.1f);
    EXPECT_FALSE(ads.showing());
    ASSERT_TRUE(waitFor([&] { return r->has("rw closed"); }));
    EXPECT_EQ(r->all(), c.events); // the reward, if any, comes before closed
  }
}

TEST_F(OfflineAds, RewardedThatCannotShowSaysWhy) {
  OfflineAdService& ads = use();
  auto rewarded = ads.createRewarded("r");
  wire(rewarded->events, rec, "rw");
  rewarded->show();
  // The reason comes through failedToShow, and the test waits for it instead of expecting it
  // before show() returns.
  ASSERT_TRUE(waitFor([&] { return !rec->all().empty(); }));
  EXPECT_EQ(rec->all(),
            (std::vector<std::string>{"rw cannot show: the rewarded advert is not loaded"}));
  EXPECT_FALSE(ads.showing());
}
