#include "app/run.h"

#include "app/report.h"
#include "app/window_module.h"
#include "art/clips.h"
#include "art/icons.h"
#include "art/menu_backgrounds.h"
#include "art/track_themes.h"
#include "engine/adservice/offline_ad_service.h"
#include "engine/core/debug_draw.h"
#include "engine/core/log.h"
#include "engine/host/headless_host.h"
#include "engine/prefs/prefs.h"
#include "engine/runtime/engine.h"
#include "game/ads/ads_manager.h"
#include "game/audio/dont_destroy.h"
#include "game/autopilot/autopilot.h"
#include "game/autopilot/menu_pilot.h"
#include "game/autopilot/race_loop.h"
#include "game/autopilot/scripted_taps.h"
#include "game/state/keys.h"
#include "scenes/build_list.h"
#include "scenes/menu_scenes.h"
#include "scenes/track_builder.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <cctype>
#include <chrono>
#include <fstream>
#include <future>
#include <iostream>
#include <limits>

namespace gallop::app {

namespace {

// The scene to start: by name, or by build index when the text is a number.
int startIndex(const Options& o, const Scenes& scenes) {
  if (o.scene.empty()) return 0; // the splash
  int index = -1;
  auto [ptr, ec] = std::from_chars(o.scene.data(), o.scene.data() + o.scene.size(), index);
  if (ec == std::errc() && ptr == o.scene.data() + o.scene.size()) return index;
  return scenes.indexOf(o.scene);
}

// The preferences file: --prefs, else the platform's data folder. A store left at the place
// earlier versions used is moved there first; if that fails, this run keeps using the old
// place so no progress is hidden from the player.
std::filesystem::path prefsFile(const Options& o) {
  if (!o.prefsPath.empty()) return o.prefsPath;
  const std::filesystem::path former = Prefs::formerPath();
  const std::filesystem::path folder = platformDataFolder();
  if (folder.empty()) return former;
  std::filesystem::path file = folder / "prefs.json";
  if (!Prefs::moveStore(former, file)) return former;
  return file;
}

// Checks before the run that the report can be written at the end: the file opens for
// writing (without truncating what is there; a file made only for the check is removed).
std::string checkReportPath(const std::string& path) {
  if (path.empty() || path == "-") return {};
  std::error_code ec;
  const bool existed = std::filesystem::exists(std::filesystem::symlink_status(path, ec));
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
  if (fd < 0) return "--report: cannot write '" + path + "': " + std::strerror(errno);
  struct stat st {};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  if (!existed) ::unlink(path.c_str());
  if (!regular) return "--report: '" + path + "' is not a regular file";
  return {};
}

bool writeReport(const Options& o, const nlohmann::json& report) {
  if (o.reportPath.empty()) return true;
  std::string text = report.dump(2) + "\n";
  if (o.reportPath == "-") {
    std::cout << text << std::flush;
    return true;
  }
  std::ofstream out(o.reportPath, std::ios::binary | std::ios::trunc);
  out << text;
  out.flush();
  if (!out) {
    std::cerr << "gallop: cannot write the report to " << o.reportPath << "\n";
    return false;
  }
  return true;
}

// Start-up stages: each mark() records the milliseconds since the previous mark.
class StageClock {
public:
  StageClock(Clock::time_point launch, std::vector<std::pair<std::string, double>>& out)
      : last_(launch), out_(out) {}
  void mark(const char* stage) {
    const auto now = Clock::now();
    out_.push_back({stage, std::chrono::duration<double, std::milli>(now - last_).count()});
    last_ = now;
  }

private:
  Clock::time_point last_;
  std::vector<std::pair<std::string, double>>& out_;
};

// The --press and --type steps, on an object that lives through every load.
void addScriptedTaps(const Options& o, Engine& engine) {
  if (o.presses.empty() && o.typing.empty() && o.swipes.empty()) return;
  SceneObject& object = engine.scenes.active().create("ScriptedTaps");
  auto& taps = object.add<game::ScriptedTaps>();
  for (const TimedStep& p : o.presses)
    taps.steps.push_back({p.text, p.at, false});
  for (const TimedStep& t : o.typing)
    taps.steps.push_back({t.text, t.at, true});
  for (const TimedStep& w : o.swipes)
    taps.steps.push_back({w.text, w.at, false, true});
  object.add<game::DontDestroy>();
}

} // namespace

namespace {

// The in-house adverts: each shows another track than the one in play, in turn, with a
// picture of its sky and ground.
std::function<OfflineAdService::HouseAd()> houseAdPicker(Engine& engine) {
  return [&engine, turn = size_t{0}]() mutable {
    const scenes::TrackSpec* tracks[] = {&scenes::sandTrack(), &scenes::mountainTrack(),
                                         &scenes::snowTrack()};
    const std::string& playing = engine.scenes.active().name();
    const scenes::TrackSpec* pick = tracks[turn++ % 3];
    if (pick->name == playing) pick = tracks[turn++ % 3];
    const art::TrackTheme& theme = art::themeNamed(pick->theme);
    std::string upper = pick->name;
    for (char& c : upper)
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return OfflineAdService::HouseAd{"Try the " + upper + " track!", Vec4(theme.look.skyTop, 1.0f),
                                     Vec4(theme.palette.ground, 1.0f), "horse"};
  };
}

// Everything one run shares between its stages.
struct RunContext {
  const Options& o;
  Engine& engine;
  RunInfo& info;
  StageClock& stages;
  game::RaceLoop* loop = nullptr; // counts the finished races, once the first scene is up
};

// The game's sounds are made here, not shipped: on a worker once the first frame is up (the
// splash or the loading screen), so that it competes with nothing the first frame needs. A
// scene that needs a clip before it is done waits for that one clip only.
std::future<void> prepareClips() {
  return std::async(std::launch::async, [] {
    art::prepareSynthClips();
#ifdef __GLIBC__
    malloc_trim(0); // hand the synthesis's scratch buffers back to the system
#endif
  });
}

// The store, the random source, the debug overlay, the advert service and the build list.
void setUpEngine(RunContext& c) {
  const Options& o = c.o;
  Engine& engine = c.engine;
  auto prefs = std::make_unique<Prefs>(prefsFile(o));
  game::keys::limitStoredValues(*prefs);
  (void)prefs->load(); // a store that cannot be read is set aside and logged; defaults follow
  engine.setPrefs(std::move(prefs));

  if (o.seed)
    engine.random.seed(*o.seed);
  else
    engine.random.seed(
        static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));

  DebugDraw::setOverlay(o.debugDraw);

  AdSettings ads;
  ads.bannerUnit = o.settings.bannerUnit;
  ads.interstitialUnit = o.settings.interstitialUnit;
  ads.rewardedUnit = o.settings.rewardedUnit;
  ads.publishingApp = o.settings.publishingApp;
  ads.showBannerOnStart = o.settings.showBannerOnStart;
  ads.moreGamesUrl = o.settings.moreGamesUrl;
  game::AdsManager::settings = ads;
  engine.setAds(std::make_unique<OfflineAdService>(o.headless, houseAdPicker(engine)));

  scenes::SceneConfig config;
  config.moreGamesUrl = o.settings.moreGamesUrl;
  scenes::registerBuildList(engine.scenes, config);

  // Every scene that becomes active joins the report's list of loads, the first one too.
  auto saveOnLoad = std::move(engine.scenes.onSceneLoaded);
  engine.scenes.onSceneLoaded = [saveOnLoad = std::move(saveOnLoad), &info = c.info](Scene& s) {
    if (saveOnLoad) saveOnLoad(s);
    info.loads.push_back(s.name());
  };
}

// The object that counts the finished races for the report; with --races it keeps racing
// until that many, logging the peak memory now and then.
game::RaceLoop& addRaceLoop(const Options& o, Engine& engine) {
  SceneObject& counter = engine.scenes.active().create("RaceLoop");
  game::RaceLoop& loop = counter.add<game::RaceLoop>();
  loop.target = o.races;
  if (o.races > 0) {
    const int last = o.races;
    loop.onRaceFinished = [last](int n) {
      if (n != 10 && n != last && n % 100 != 0) return;
      char mb[32];
      std::snprintf(mb, sizeof mb, "%.1f", peakRssMb());
      Log::info("app: race " + std::to_string(n) + " finished (peak RSS " + mb + " MB)");
    };
  }
  engine.scenes.keepAcrossLoads(counter);
  return loop;
}

// Loads the first scene, with the objects every run keeps: the ad manager, the autopilot, the
// scripted taps and the race counter.
void startScene(RunContext& c, int index) {
  const Options& o = c.o;
  Engine& engine = c.engine;
  if (!engine.scenes.loadNow(index)) return;
  // The deployed game's ad manager, with the flags from the settings file; it survives every
  // load, as the one the start scene would place.
  SceneObject& adsObject = engine.scenes.active().create("Ads");
  auto& manager = adsObject.add<game::AdsManager>();
  manager.publishingApp = o.settings.publishingApp;
  manager.ShowBannerOnStart = o.settings.showBannerOnStart;
  engine.scenes.keepAcrossLoads(adsObject);
  if (o.autopilot) {
    SceneObject& pilot = engine.scenes.active().create("Autopilot");
    pilot.add<game::MenuPilot>();
    pilot.add<game::Autopilot>();
    pilot.add<game::DontDestroy>();
  }
  addScriptedTaps(o, engine);
  c.loop = &addRaceLoop(o, engine);
}

// Runs without a window or audio device at the simulated display rate.
void runHeadless(RunContext& c, int index) {
  const Options& o = c.o;
  HeadlessHost host;
  HeadlessOptions ho;
  ho.fps = o.fps;
  ho.frames = o.frames;
  ho.seconds = o.seconds;
  // A run of N races ends when they are done, not after the default minute.
  if (o.races > 0 && o.frames < 0 && o.seconds < 0) ho.frames = std::numeric_limits<long>::max();
  startScene(c, index);
  c.stages.mark("first_scene");
  c.info.frames = host.run(c.engine, ho);
  c.engine.shutdown();
}

// The window host's start-up stages, in the order they ran.
void addWindowStages(RunInfo& info) {
  const RenderStats& r = info.render;
  info.startup.push_back({"window", r.windowMs});
  info.startup.push_back({"window_video", r.videoMs});
  info.startup.push_back({"window_context", r.contextMs});
  info.startup.push_back({"window_renderer", r.rendererMs});
  info.startup.push_back({"first_scene", r.firstSceneMs});
  info.startup.push_back({"first_frame", r.firstFrameWorkMs});
  info.startup.push_back({"warm_up", r.warmUpMs});
}

// Runs in a window with sound; returns the host's exit code. The splash is its own first
// frame; a run that starts in another scene shows the loading screen first and builds the
// scene behind it, with its sounds, so its first frames pay for none of that.
int runWindowed(RunContext& c, int index, Clock::time_point launch, std::future<void>& clips) {
  const Options& o = c.o;
  SdlHostOptions so;
  so.width = o.width;
  so.height = o.height;
  so.fullscreen = o.fullscreen;
  so.vsync = !o.uncapped;
  so.frames = o.frames;
  so.seconds = o.seconds;
  so.screenshotPath = o.screenshotPath;
  so.screenshotAt = o.screenshotAt;
  so.fontPath = o.settings.font;
  so.launchTime = launch;
  const bool splashFirst = index == 0;
  if (!splashFirst) so.loadingScreen = [](Scene& s) { scenes::buildLoadingScreen(s); };
  so.afterFirstFrame = [&clips] { clips = prepareClips(); };
  so.startScene = [&c, &clips, index, splashFirst] {
    startScene(c, index);
    if (!splashFirst && clips.valid()) clips.wait();
  };
  const WindowRunResult result = runWindowHost(c.engine, so);
  const int code = result.code;
  c.info.frames = result.stats.frames;
  c.info.render = result.stats;
  c.info.renderMedianMs = result.medianMs;
  c.info.renderP99Ms = result.p99Ms;
  c.info.hasRender = true;
  addWindowStages(c.info);
  return code;
}

} // namespace

int run(const Options& o, Clock::time_point launch) {
  // The console shows warnings and errors; --verbose adds the info lines. Log sinks (tests,
  // captures) still get every line.
  Log::setStderrLevel(o.verbose ? LogLevel::Info : LogLevel::Warning);
  if (std::string error = checkReportPath(o.reportPath); !error.empty()) {
    std::cerr << "gallop: " << error << "\n";
    return 2;
  }
  RunInfo info;
  StageClock stages(launch, info.startup);
  stages.mark("options");
  Engine engine;
  // Headless, no device plays sound, so none is rendered; windowed, the clips are made once
  // the first frame is up (runWindowed).
  std::future<void> clips;
  if (o.headless) art::useSilentClips();
  art::addIcons();
  art::addBackgroundShapes();
  stages.mark("engine");

  RunContext c{o, engine, info, stages};
  setUpEngine(c);
  stages.mark("prefs_and_adverts");

  const int index = startIndex(o, engine.scenes);
  if (index < 0 || !engine.scenes.has(index)) {
    std::cerr << "gallop: unknown scene '" << o.scene << "' (try sand, mountain, snow, or 0 to "
              << engine.scenes.count() - 1 << ")\n";
    return 2;
  }
  int code = 0;
  if (o.headless)
    runHeadless(c, index);
  else
    code = runWindowed(c, index, launch, clips);
  if (clips.valid()) clips.get();
  info.races = c.loop ? c.loop->races() : 0;
  // The host's last save failed if changes are still pending: say so, and exit with 1.
  Prefs& store = engine.prefs();
  if (store.dirty() && store.saving() && !store.save()) {
    Log::error("app: the final save failed, so this run's progress is not kept (see above)");
    if (code == 0) code = 1;
  }
  if (!writeReport(o, buildReport(engine, info))) return 1;
  return code;
}

} // namespace gallop::app
