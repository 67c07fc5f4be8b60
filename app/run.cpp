#include "app/run.h"

#include "app/report.h"
#include "art/clips.h"
#include "art/icons.h"
#include "art/track_themes.h"
#include "engine/adservice/offline_ad_service.h"
#include "engine/core/debug_draw.h"
#include "engine/core/log.h"
#include "engine/host/data_folder.h"
#include "engine/host/headless_host.h"
#include "engine/host/sdl_host.h"
#include "engine/prefs/prefs.h"
#include "engine/runtime/engine.h"
#include "game/ads/ads_manager.h"
#include "game/autopilot/autopilot.h"
#include "game/state/keys.h"
#include "scenes/build_list.h"
#include "scenes/track_builder.h"

#include <charconv>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <cctype>
#include <chrono>
#include <fstream>
#include <iostream>

namespace gallop::app {

namespace {

// The scene to start: by name, or by build index when the text is a number.
int startIndex(const Options& o, const Scenes& scenes) {
  if (o.scene.empty()) return scenes.indexOf("sand");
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
  const std::filesystem::path folder = appDataFolder();
  if (folder.empty()) return former;
  std::filesystem::path file = folder / "prefs.json";
  if (!Prefs::moveStore(former, file)) return former;
  return file;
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

} // namespace

int run(const Options& o, Clock::time_point launch) {
  Engine engine;
  art::prepareSynthClips(); // the game's sounds are made at start-up, not shipped
  art::addIcons();
#ifdef __GLIBC__
  malloc_trim(0); // hand the synthesis's scratch buffers back to the system
#endif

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

  int index = startIndex(o, engine.scenes);
  if (index < 0 || !engine.scenes.loadNow(index)) {
    std::cerr << "gallop: unknown scene '" << o.scene << "' (try sand, mountain, snow, or 0 to "
              << engine.scenes.count() - 1 << ")\n";
    return 2;
  }

  // The deployed game's ad manager, with the flags from the settings file; it survives every
  // load, as the one the start scene would place.
  {
    SceneObject& adsObject = engine.scenes.active().create("Ads");
    auto& manager = adsObject.add<game::AdsManager>();
    manager.publishingApp = o.settings.publishingApp;
    manager.ShowBannerOnStart = o.settings.showBannerOnStart;
    engine.scenes.keepAcrossLoads(adsObject);
  }

  if (o.autopilot) {
    SceneObject& pilot = engine.scenes.active().create("Autopilot");
    pilot.add<game::Autopilot>();
    engine.scenes.keepAcrossLoads(pilot);
  }

  RunInfo info;
  int code = 0;
  if (o.headless) {
    HeadlessHost host;
    HeadlessOptions ho;
    ho.fps = o.fps;
    ho.frames = o.frames;
    ho.seconds = o.seconds;
    info.frames = host.run(engine, ho);
    engine.shutdown();
  } else {
    SdlHost host;
    SdlHostOptions so;
    so.width = o.width;
    so.height = o.height;
    so.fullscreen = o.fullscreen;
    so.frames = o.frames;
    so.seconds = o.seconds;
    so.screenshotPath = o.screenshotPath;
    so.screenshotAt = o.screenshotAt;
    so.fontPath = o.settings.font;
    so.launchTime = launch;
    code = host.run(engine, so);
    info.frames = host.stats().frames;
    info.render = host.stats();
    info.hasRender = true;
  }
  if (!writeReport(o, buildReport(engine, info))) return 1;
  return code;
}

} // namespace gallop::app
