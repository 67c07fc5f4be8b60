#include "app/report.h"

#include "engine/audio/audio_source.h"
#include "engine/prefs/prefs.h"
#include "engine/runtime/engine.h"
#include "engine/ui/text.h"
#include "game/audio/game_music.h"
#include "game/fx/particles.h"
#include "game/race/countdown.h"
#include "game/race/movement.h"
#include "game/rivals/rival_horses.h"
#include "game/standings/stats.h"
#include "game/standings/track_point.h"
#include "game/track/boost.h"
#include "game/track/instance.h"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace gallop::app {

namespace {

using nlohmann::json;

const char* stateName(int move) {
  switch (move) {
  case 0: return "rising";
  case 1: return "descending";
  case 2: return "running";
  default: return "finished";
  }
}

double round2(double v) { return std::round(v * 100.0) / 100.0; }

json vec(const Vec3& v) { return json::array({v.x, v.y, v.z}); }

// The waypoint index of the tracker riding on a horse (a child object named by its slot).
json waypointOf(SceneObject& horse) {
  if (auto* t = horse.getInChildren<game::TrackPoint>()) return t->activeWaypoint();
  return nullptr;
}

json placeOf(const game::Stats* stats, const std::string& identity, json& finishTime) {
  finishTime = nullptr;
  if (!stats) return nullptr;
  for (int k = 1; k <= 6; ++k)
    if (stats->identity(k) == identity) {
      finishTime = std::round(stats->finishTime(identity) * 100.0f) / 100.0f;
      return k;
    }
  return nullptr;
}

template <class T> T* firstOf(Engine& e) {
  std::vector<T*> found;
  e.scenes.active().componentsOf(found);
  for (T* t : found)
    if (t->isActiveAndEnabled()) return t;
  return found.empty() ? nullptr : found.front();
}

// True while a dust emitter driven by this horse is emitting.
bool dustOf(Engine& e, const SceneObject& horse) {
  std::vector<game::Particles*> found;
  e.scenes.active().componentsOf(found);
  for (game::Particles* p : found)
    if (p->isActiveAndEnabled() && p->playerCar.get() == &horse && p->emitting()) return true;
  return false;
}

// One row of the horses list: the player's horse (slot 0) or a rival.
json horseRow(Engine& e, game::Stats* stats, int slot, std::string name, const char* state,
              SceneObject& o, float distance, int jumps, int boosters) {
  json ft;
  json place = placeOf(stats, slot == 0 ? "HORSE" : "HORSE" + std::to_string(slot), ft);
  return {{"slot", slot},
          {"name", std::move(name)},
          {"state", state},
          {"position", vec(o.position())},
          {"distance_to_target", distance},
          {"jumps", jumps},
          {"boosters", boosters},
          {"waypoint", waypointOf(o)},
          {"place", place},
          {"finish_time", ft},
          {"dust", dustOf(e, o)}};
}

// The six horses, the player's first; a horse the scene does not have is left out.
json horsesOf(Engine& e, game::Movement* horse) {
  game::Stats* stats = firstOf<game::Stats>(e);
  json horses = json::array();
  if (horse)
    horses.push_back(horseRow(e, stats, 0,
                              std::string(e.prefs().getString("player0name", "player 0")),
                              stateName(horse->move), horse->object(), horse->distanceToTarget(),
                              horse->jumpCount, horse->boosterCount));
  for (int n = 1; n <= 5; ++n)
    if (game::RivalHorse* rv = game::Stats::rival(n))
      horses.push_back(horseRow(e, stats, n, rv->MyName, stateName(rv->state()), rv->object(),
                                rv->distanceToTarget(), rv->jumpCount, rv->boosterCount));
  return horses;
}

// "finished" once the player's horse raised its success flag, "lost" once it lost, else
// "running"; null without a player's horse.
json outcomeOf(game::Movement* horse, const json& panels) {
  if (!horse) return nullptr;
  if (horse->OnDisplay || horse->move == game::Movement::Finished) return "finished";
  if (horse->OnLose || std::find(panels.begin(), panels.end(), "PanelFail") != panels.end())
    return "lost";
  return "running";
}

// The whole store, ints and strings apart.
json prefsOf(Engine& e) {
  json ints = json::object(), strings = json::object();
  for (const auto& [k, v] : e.prefs().values()) {
    if (std::holds_alternative<int>(v))
      ints[k] = std::get<int>(v);
    else
      strings[k] = std::get<std::string>(v);
  }
  return {{"ints", ints}, {"strings", strings}};
}

// True while the music holder's music is playing (false without a holder).
bool musicPlaying() {
  if (game::GameMusic* holder = game::GameMusic::instance.get())
    if (SceneObject* music = holder->Music.get(); music && music->activeInHierarchy())
      if (AudioSource* source = music->get<AudioSource>()) return source->isPlaying();
  return false;
}

// The window's figures, the first frame and the start-up stages (null where headless).
void addRenderFigures(json& r, const RunInfo& info) {
  if (info.hasRender) {
    r["render"] = {
        {"frames", info.render.frames},          {"frame_ms_median", info.renderMedianMs},
        {"frame_ms_p99", info.renderP99Ms},      {"first_frame_ms", info.render.firstFrameMs},
        {"gl_renderer", info.render.glRenderer}, {"gl_version", info.render.glVersion},
        {"pace_ms", info.render.paceMs}};
  } else {
    r["render"] = nullptr;
  }
  r["first_frame_ms"] = info.hasRender ? json(round2(info.render.firstFrameMs)) : json(nullptr);
  json startup = json::object();
  for (const auto& [stage, ms] : info.startup)
    startup[stage] = round2(ms);
  r["startup"] = startup;
}

} // namespace

json buildReport(Engine& e, const RunInfo& info) {
  json r;
  Scene& scene = e.scenes.active();
  r["scene"] = scene.name();
  r["build_index"] = scene.buildIndex();
  r["frames"] = info.frames;
  r["game_seconds"] = std::round(e.time.time * 1000.0) / 1000.0;
  r["time_scale"] = e.time.timeScale;

  // Visible panels: active objects named Panel*, in hierarchy order.
  json panels = json::array();
  json texts = json::array();
  for (Scene* s : {&scene, &e.scenes.persistent()}) {
    s->forEachObject([&](SceneObject& o) {
      if (!o.alive() || !o.activeInHierarchy()) return;
      if (o.name().rfind("Panel", 0) == 0) panels.push_back(o.name());
      if (auto* t = o.get<Text>(); t && t->isActiveAndEnabled())
        texts.push_back({{"object", o.name()}, {"text", t->text}});
    });
  }
  r["panels"] = panels;

  game::Movement* horse = game::Movement::Instance.get();
  r["outcome"] = outcomeOf(horse, panels);
  r["horses"] = horsesOf(e, horse);

  r["countdown"] = nullptr;
  if (auto* c = firstOf<game::Countdown>(e))
    if (auto left = c->secondsLeft()) r["countdown"] = std::round(*left * 100.0f) / 100.0f;

  json placed = {{"Enemy", nullptr}, {"Boost", nullptr}};
  if (auto* inst = firstOf<game::track::Instance>(e)) placed["Enemy"] = inst->placed;
  if (auto* b = firstOf<game::track::boost>(e)) placed["Boost"] = b->placed;
  r["placed"] = placed;

  json tags = json::object();
  for (const std::string& t : scene.tags())
    tags[t] = scene.countWithTag(t);
  r["tags"] = tags;
  r["texts"] = texts;
  r["prefs"] = prefsOf(e);
  r["music_playing"] = musicPlaying();
  r["loads"] = info.loads;
  addRenderFigures(r, info);
  r["races"] = info.races;
  r["peak_rss_mb"] = peakRssMb();
  return r;
}

void resetPeakRss() {
  // "5" clears the memory high-water mark of this process (Linux); elsewhere it is a no-op.
  if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", f);
    std::fclose(f);
  }
}

double peakRssMb() {
  // VmHWM follows the reset above; the rusage figure keeps the launcher's peak across exec.
  double kb = -1;
  if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
      long value = 0;
      if (std::sscanf(line, "VmHWM: %ld kB", &value) == 1) {
        kb = static_cast<double>(value);
        break;
      }
    }
    std::fclose(f);
  }
  if (kb < 0) {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    kb = static_cast<double>(usage.ru_maxrss);
  }
  return std::round(kb / 1024.0 * 10.0) / 10.0;
}

} // namespace gallop::app
