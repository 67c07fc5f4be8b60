#include "game/race/game_manager.h"
#include "game/race/loading_bar.h"

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/named_methods.h"
#include "engine/prefs/prefs.h"
#include "engine/runtime/engine.h"
#include "game/ads/ads.h"
#include "game/race/movement.h"
#include "game/state/keys.h"

#include <charconv>

namespace gallop::game {

RegisteredInstance<GameManager> GameManager::Instance;

namespace {

// The speed indicator shows while the boost timer is at most this many seconds.
constexpr float SpeedIndicatorSeconds = 5.0f;

bool soundOn() { return engine().prefs().getInt(keys::Sound, keys::SoundDefault) == 1; }

// Points `h` at the active object named `name`; a lookup that finds nothing keeps what
// the scene builder set.
void lookUp(Handle<SceneObject>& h, std::string_view name) {
  if (SceneObject* o = engine().find(name)) h.reset(o);
}

} // namespace

void GameManager::awake() { Instance.claim(*this); }

void GameManager::start() {
  lookUp(controls, TouchControlsName);
  lookUp(SoundMore, "SoundRunMore");
  lookUp(SoundJump, "SoundJump");
  lookUp(SoundRun, "SoundRun");
  lookUp(SoundRunMore, "SoundRunMore");
  const bool on = soundOn();
  setActive(SoundRunMore, on);
  setActive(SoundJump, on);
  setActive(SoundRun, on);
}

void GameManager::update() {
  // Speed indicator: counts 0x..5x after a booster, hidden once the timer passes 5.
  const Movement* horse = Movement::Instance.get();
  if (!horse) return;
  const float t = horse->timer;
  if (t <= SpeedIndicatorSeconds) {
    setActive(SpeedImage, true);
    if (Text* label = SpeedImageText.get()) {
      char buf[16];
      auto [end, ec] = std::to_chars(buf, buf + sizeof buf - 1, roundHalfEven(t));
      if (ec == std::errc{}) {
        *end++ = 'x';
        label->text.assign(buf, end); // short text: no allocation
      }
    }
  } else {
    setActive(SpeedImage, false);
  }
}

void GameManager::PanelShow(std::string_view name) {
  for (const Handle<SceneObject>& panel : MyPanels)
    if (SceneObject* p = panel.get()) p->setActive(p->name() == name);
}

void GameManager::Button_Jump() {
  Movement* horse = Movement::Instance.get();
  if (!horse || horse->Onjump) return;
  horse->Onjump = true;
  horse->move = Movement::Rising;
}

void GameManager::Button_Zoom() {
  if (Movement* horse = Movement::Instance.get()) horse->Onzoom = !horse->Onzoom;
}

void GameManager::Button_Left() {
  if (Movement* horse = Movement::Instance.get()) horse->Onleft = true;
}

void GameManager::Button_Right() {
  if (Movement* horse = Movement::Instance.get()) horse->Onright = true;
}

void GameManager::Button_Paused() {
  engine().time.timeScale = 0.0f;
  shower().PanelShow("PanelPause");
  silence();
  advertRule();
}

void GameManager::Button_Resume() {
  engine().time.timeScale = 1.0f;
  shower().PanelShow("PanelGame");
  const bool on = soundOn();
  setActive(SoundRun, on);
  setActive(SoundRunMore, on);
  setActive(SoundJump, on);
  setActive(controls, true);
  AdsCheck = true;
}

void GameManager::Button_Restart() {
  // A second press while the track is loading would start a second load of it.
  if (loading()) {
    Log::info("restart ignored: the track is already loading");
    return;
  }
  startRoutine(LoadingScene(engine().scenes.activeName()));
}

void GameManager::Button_Home() {
  Prefs& prefs = engine().prefs();
  prefs.setInt(keys::MainMenu, 1);
  (void)prefs.save(); // a failed save is logged and stays pending for the next one
  engine().scenes.load("MainMenu");
}

void GameManager::GameOver() {
  Movement* horse = Movement::Instance.get();
  if (!horse || !horse->OnLose) return;
  horse->OnLose = false;
  // Once a load has begun its panel stays up until the next scene replaces this one.
  if (loading()) return;
  engine().time.timeScale = 0.0f;
  shower().PanelShow("PanelFail");
  silence();
  advertRule();
}

void GameManager::GameDone() {
  Movement* horse = Movement::Instance.get();
  if (!horse || !horse->OnSuccess) return;
  horse->OnSuccess = false;
  horse->OnDisplay = true;
  // A finished horse raises its flag every step; once a load has begun the loading panel
  // stays up until the next scene replaces this one.
  if (loading()) return;
  shower().PanelShow("PanelSuccess");
  silence();
  advertRule();
}

std::unique_ptr<Routine> GameManager::LoadingScene(std::string name) {
  auto stepOnce = [this, name = std::move(name), begun = false]() mutable {
    if (!begun) {
      begun = true;
      async = engine().scenes.loadAsync(name);
      // An unknown scene has been logged by the loader; this scene stays as it is.
      if (!async) return false;
      async->allowSceneActivation = false;
      shower().PanelShow("PanelLoading");
      setActive(controls, false); // nothing steers the race while it is being replaced
    }
    return followLoad(*async, slider.get());
  };
  return std::make_unique<LambdaRoutine<decltype(stepOnce)>>(std::move(stepOnce));
}

void GameManager::RateUs() {}

void GameManager::MoreGames() {}

bool GameManager::loading() const { return async && !async->isDone(); }

void GameManager::onApplicationPause() {
  if (racing()) Button_Paused();
}

namespace {

// The race buttons and the other handlers that arrive by name.
const NamedMethod<GameManager> ButtonHandlers[] = {
    {"Button_Jump", &GameManager::Button_Jump},
    {"Button_Zoom", &GameManager::Button_Zoom},
    {"Button_Left", &GameManager::Button_Left},
    {"Button_Right", &GameManager::Button_Right},
    {"Button_Paused", &GameManager::Button_Paused},
    {"Button_Resume", &GameManager::Button_Resume},
    {"Button_Restart", &GameManager::Button_Restart},
    {"Button_Home", &GameManager::Button_Home},
    {"RateUs", &GameManager::RateUs},
    {"MoreGames", &GameManager::MoreGames},
};

} // namespace

bool GameManager::invoke(std::string_view method) {
  return invokeNamed(*this, ButtonHandlers, method);
}

GameManager& GameManager::shower() {
  GameManager* gm = Instance.get();
  return gm ? *gm : *this;
}

void GameManager::setActive(const Handle<SceneObject>& o, bool on) {
  if (SceneObject* p = o.get()) p->setActive(on);
}

void GameManager::silence() {
  setActive(SoundRun, false);
  setActive(SoundJump, false);
  setActive(SoundMore, false);
  setActive(controls, false);
}

void GameManager::advertRule() {
  if (!AdsCheck) return;
  AdsCheck = false;
  Ads::Show();
}

bool GameManager::racing() const {
  const Movement* horse = Movement::Instance.get();
  if (!horse || horse->move == Movement::Finished || horse->OnLose || horse->OnSuccess ||
      horse->OnDisplay)
    return false;
  bool gameUp = false;
  for (const Handle<SceneObject>& panel : MyPanels) {
    const SceneObject* p = panel.get();
    if (!p || !p->activeSelf()) continue;
    if (p->name() != "PanelGame") return false;
    gameUp = true;
  }
  return gameUp;
}

} // namespace gallop::game
