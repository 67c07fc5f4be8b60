#include "engine/adservice/offline_ad_service.h"

#include "engine/core/handle.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <random>
#include <thread>

namespace gallop {

using Clock = std::chrono::steady_clock;

// Shared by the service, its ad objects and its thread: the task queue and the thread, and
// (main thread only) the advert on screen.
struct OfflineAdService::Core : std::enable_shared_from_this<Core> {
  explicit Core(Options o) : options(std::move(o)) {}

  const Options options;
  std::atomic<bool> initialized{false};

  // Queues a task for the service's thread; false once the service has stopped.
  bool post(Clock::duration delay, std::function<void()> task) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return false;
      // Tasks due at the same moment run in the order they were posted.
      tasks_.emplace(Clock::now() + delay, std::move(task));
    }
    wake_.notify_one();
    return true;
  }

  // Runs `f` on the service's thread, if it is set.
  template <class F, class... Args> void raise(const F& f, Args... args) {
    if (f) post(Clock::duration::zero(), [f, args...] { f(args...); });
  }

  // The delay of one load.
  Clock::duration loadDelay() {
    int lo = std::max(0, std::min(options.minLoadMs, options.maxLoadMs));
    int hi = std::max(lo, std::max(options.minLoadMs, options.maxLoadMs));
    std::lock_guard lock(mutex_);
    // The service's own generator: the engine's random source stays untouched, so a
    // seeded run replays the same race whatever the adverts do.
    std::uniform_int_distribution<int> pick(lo, hi);
    return std::chrono::milliseconds(pick(rng_));
  }

  void start() {
    worker_ = std::thread([self = shared_from_this()] { self->run(); });
  }

  void stop() {
    std::multimap<Clock::time_point, std::function<void()>> dropped;
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      dropped.swap(tasks_);
    }
    wake_.notify_all();
    if (!worker_.joinable()) return;
    if (worker_.get_id() == std::this_thread::get_id())
      worker_.detach(); // stopped from one of its own events: it ends after this task
    else
      worker_.join();
  }

  // Puts a full-screen advert on screen (main thread). False, with a message in `why`,
  // when it cannot show.
  bool present(AdFormat format, std::function<void()> opening, std::function<void()> closed,
               std::function<void(const AdReward&)> reward, std::string& why) {
    if (overlay.get()) {
      why = "another advert is on screen";
      return false;
    }
    if (!World::exists()) {
      why = "there is no screen to show it on";
      return false;
    }
    World& e = world();
    SceneObject& obj = e.scenes.persistent().create("AdOverlay");
    e.scenes.keepAcrossLoads(obj);
    auto& ov = obj.add<AdOverlay>();
    ov.format = format;
    if (options.pickHouseAd) {
      const HouseAd ad = options.pickHouseAd();
      ov.title = ad.title;
      ov.pictureSky = ad.sky;
      ov.pictureGround = ad.ground;
      ov.pictureSprite = ad.sprite;
    } else if (!options.houseAds.empty()) {
      ov.title = options.houseAds[shown_ % options.houseAds.size()];
    }
    ++shown_;
    std::weak_ptr<Core> weak = weak_from_this();
    if (format == AdFormat::Rewarded) {
      ov.rewardAfter = std::max(0.0f, options.rewardedSeconds);
      ov.closeAfter = ov.rewardAfter;
      ov.onReward = [weak, reward, paid = options.reward] {
        if (auto c = weak.lock()) c->raise(reward, paid);
      };
    } else {
      ov.closeAfter = std::max(0.0f, options.interstitialCloseAfter);
    }
    ov.onClosed = [weak, closed] {
      if (auto c = weak.lock()) c->raise(closed);
    };
    overlay.reset(&ov);
    raise(opening);
    return true;
  }

  Handle<AdOverlay> overlay; // the advert on screen (main thread only)

private:
  void run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
      if (tasks_.empty()) {
        wake_.wait(lock);
        continue;
      }
      auto first = tasks_.begin();
      if (Clock::now() < first->first) {
        wake_.wait_until(lock, first->first);
        continue;
      }
      std::function<void()> task = std::move(first->second);
      tasks_.erase(first);
      lock.unlock();
      task();
      task = nullptr; // release what it holds before taking the lock again
      lock.lock();
    }
  }

  std::mutex mutex_; // guards the queue, stopping_ and rng_
  std::condition_variable wake_;
  std::multimap<Clock::time_point, std::function<void()>> tasks_;
  bool stopping_ = false;
  std::minstd_rand rng_{20240607u};
  std::thread worker_;
  size_t shown_ = 0; // main thread only: picks the next headline
};

namespace {

// The state of one ad object, shared with its pending tasks so that they can tell the
// object is gone.
template <class Events> struct AdState {
  // Held while an event of a load runs; kill() waits on it, so that no load event runs
  // once the object is destroyed. Recursive: a handler may destroy its own object.
  std::recursive_mutex delivery;
  std::mutex mutex; // guards what follows
  Events events;    // the copy the current load took
  unsigned loads = 0;
  bool loaded = false;
  bool dead = false;

  void kill() {
    std::lock_guard d(delivery);
    std::lock_guard l(mutex);
    dead = true;
    loaded = false;
    events = Events{};
  }
  bool isLoaded() {
    std::lock_guard l(mutex);
    return loaded && !dead;
  }
};

template <class Events>
void deliverLoad(const std::shared_ptr<AdState<Events>>& s, unsigned load,
                 const std::string& failure) {
  std::lock_guard d(s->delivery);
  std::function<void()> ok;
  std::function<void(const std::string&)> failed;
  {
    std::lock_guard l(s->mutex);
    if (s->dead || s->loads != load) return; // destroyed, or a newer load replaced it
    if (failure.empty()) {
      s->loaded = true;
      ok = s->events.loaded;
    } else {
      failed = s->events.failedToLoad;
    }
  }
  if (ok) ok();
  if (failed) failed(failure);
}

template <class Events>
void beginLoad(OfflineAdService::Core& core, const std::shared_ptr<AdState<Events>>& s,
               const Events& events, const std::string& unitId, std::string_view what) {
  std::string failure = core.options.failLoads;
  if (unitId.empty()) failure = "no ad unit identifier is set for this advert";
  unsigned load = 0;
  {
    std::lock_guard l(s->mutex);
    if (s->dead) {
      Log::warning("adverts: a destroyed " + std::string(what) + " cannot load");
      return;
    }
    s->events = events;
    s->loaded = false;
    load = ++s->loads;
  }
  std::weak_ptr<AdState<Events>> weak = s;
  bool queued = core.post(core.loadDelay(), [weak, load, failure] {
    if (auto state = weak.lock()) deliverLoad(state, load, failure);
  });
  if (!queued)
    Log::warning("adverts: the service has stopped; the " + std::string(what) + " load is dropped");
}

class OfflineBanner final : public BannerView {
public:
  OfflineBanner(std::shared_ptr<OfflineAdService::Core> core, std::string unitId, AdSize size,
                AdPosition position)
      : BannerView(std::move(unitId), size, position), core_(std::move(core)) {}
  ~OfflineBanner() override { state_->kill(); }

  void load(const AdRequest&) override { beginLoad(*core_, state_, events, unitId(), "banner"); }
  void destroy() override { state_->kill(); }

private:
  std::shared_ptr<OfflineAdService::Core> core_;
  std::shared_ptr<AdState<AdEvents>> state_ = std::make_shared<AdState<AdEvents>>();
};

class OfflineInterstitial final : public InterstitialAd {
public:
  OfflineInterstitial(std::shared_ptr<OfflineAdService::Core> core, std::string unitId)
      : InterstitialAd(std::move(unitId)), core_(std::move(core)) {}
  ~OfflineInterstitial() override { state_->kill(); }

  void load(const AdRequest&) override {
    beginLoad(*core_, state_, events, unitId(), "interstitial");
  }
  bool isLoaded() const override { return state_->isLoaded(); }
  void show() override {
    AdEvents ev;
    {
      std::lock_guard l(state_->mutex);
      if (state_->dead || !state_->loaded) {
        Log::warning("adverts: the interstitial is not loaded; nothing to show");
        return;
      }
      ev = state_->events;
    }
    std::string why;
    if (!core_->present(AdFormat::Interstitial, ev.opening, ev.closed, nullptr, why)) {
      Log::warning("adverts: the interstitial cannot show: " + why);
      return;
    }
    std::lock_guard l(state_->mutex);
    state_->loaded = false; // an advert shows once
  }
  void destroy() override { state_->kill(); }

private:
  std::shared_ptr<OfflineAdService::Core> core_;
  std::shared_ptr<AdState<AdEvents>> state_ = std::make_shared<AdState<AdEvents>>();
};

class OfflineRewarded final : public RewardedAd {
public:
  OfflineRewarded(std::shared_ptr<OfflineAdService::Core> core, std::string unitId)
      : RewardedAd(std::move(unitId)), core_(std::move(core)) {}
  ~OfflineRewarded() override { state_->kill(); }

  void load(const AdRequest&) override {
    beginLoad(*core_, state_, events, unitId(), "rewarded advert");
  }
  bool isLoaded() const override { return state_->isLoaded(); }
  void show() override {
    RewardedAdEvents ev;
    bool ready = false;
    {
      std::lock_guard l(state_->mutex);
      ready = !state_->dead && state_->loaded;
      ev = ready ? state_->events : events;
    }
    std::string why = "the rewarded advert is not loaded";
    if (ready &&
        core_->present(AdFormat::Rewarded, ev.opening, ev.closed, ev.userEarnedReward, why)) {
      std::lock_guard l(state_->mutex);
      state_->loaded = false; // an advert shows once
      return;
    }
    core_->raise(ev.failedToShow, why);
  }

private:
  std::shared_ptr<OfflineAdService::Core> core_;
  std::shared_ptr<AdState<RewardedAdEvents>> state_ = std::make_shared<AdState<RewardedAdEvents>>();
};

OfflineAdService::Options headlessOptions(bool headless,
                                          std::function<OfflineAdService::HouseAd()> pick) {
  OfflineAdService::Options o;
  if (!headless) o.interstitialCloseAfter = 0.0f; // a player closes it
  o.pickHouseAd = std::move(pick);
  return o;
}

} // namespace

OfflineAdService::OfflineAdService() : OfflineAdService(Options{}) {}

OfflineAdService::OfflineAdService(bool headless, std::function<HouseAd()> pick)
    : OfflineAdService(headlessOptions(headless, std::move(pick))) {}

OfflineAdService::OfflineAdService(Options options)
    : core_(std::make_shared<Core>(std::move(options))) {
  core_->start();
}

OfflineAdService::~OfflineAdService() { core_->stop(); }

void OfflineAdService::initialize(std::function<void()> onComplete) {
  std::weak_ptr<Core> weak = core_;
  core_->post(Clock::duration::zero(), [weak, done = std::move(onComplete)] {
    if (auto c = weak.lock()) c->initialized = true;
    if (done) done();
  });
}

std::unique_ptr<BannerView> OfflineAdService::createBanner(std::string unitId, AdSize size,
                                                           AdPosition position) {
  return std::make_unique<OfflineBanner>(core_, std::move(unitId), size, position);
}

std::unique_ptr<InterstitialAd> OfflineAdService::createInterstitial(std::string unitId) {
  return std::make_unique<OfflineInterstitial>(core_, std::move(unitId));
}

std::unique_ptr<RewardedAd> OfflineAdService::createRewarded(std::string unitId) {
  return std::make_unique<OfflineRewarded>(core_, std::move(unitId));
}

std::string_view OfflineAdService::testUnit(AdFormat format) const {
  switch (format) {
  case AdFormat::Banner: return TestBannerUnit;
  case AdFormat::Interstitial: return TestInterstitialUnit;
  case AdFormat::Rewarded: return TestRewardedUnit;
  }
  return {};
}

bool OfflineAdService::initialized() const { return core_->initialized; }

std::optional<OfflineAdService::Showing> OfflineAdService::showing() const {
  AdOverlay* o = overlay();
  if (!o) return std::nullopt;
  return Showing{o->format, o->secondsShown()};
}

AdOverlay* OfflineAdService::overlay() const {
  AdOverlay* o = core_->overlay.get();
  return (o && !o->closed()) ? o : nullptr;
}

bool OfflineAdService::close() {
  AdOverlay* o = overlay();
  if (!o) return false;
  o->close();
  return true;
}

} // namespace gallop
