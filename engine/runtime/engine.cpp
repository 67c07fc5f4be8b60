#include "engine/runtime/engine.h"

#include "engine/adservice/ad_service.h"
#include "engine/audio/audio_device.h"
#include "engine/prefs/prefs.h"

#include <cassert>

namespace gallop {

namespace {
Engine* g_engine = nullptr;
} // namespace

Engine::Engine()
    : prefs_(std::make_unique<Prefs>()), audio_(std::make_unique<NullAudioDevice>()),
      previous_(g_engine), previousInput_(Input::activePointer()) {
  g_engine = this;
  Input::setActive(&input);
  scenes.onSceneLoaded = [this](Scene&) {
    physics.reset();
    savePrefsIfDirty();
  };
}

Engine::~Engine() {
  // Scenes go first so that onDestroy handlers still find the engine and its devices.
  scenes.onSceneLoaded = nullptr;
  clearAll();
  ads_.reset();
  Input::setActive(previousInput_);
  g_engine = previous_;
}

Engine& Engine::get() {
  assert(g_engine && "no Engine exists");
  return *g_engine;
}

bool Engine::exists() { return g_engine != nullptr; }

void Engine::setPrefs(std::unique_ptr<Prefs> prefs) { prefs_ = std::move(prefs); }
void Engine::setAudio(std::unique_ptr<AudioDevice> device) {
  audio_ = device ? std::move(device) : std::make_unique<NullAudioDevice>();
}
void Engine::setAds(std::unique_ptr<AdService> service) { ads_ = std::move(service); }

void Engine::step(float realSeconds) {
  beginStep(realSeconds);
  physics.step(scenes.active(), &scenes.persistent());
  endStep();
}

int Engine::runFrame(double realSeconds) {
  const int due = fixedStep.advance(realSeconds);
  int ran = 0;
  for (; ran < due && !quitRequested; ++ran) {
    step(Time::StepSeconds);
    input.beginFrame(); // the next step sees only what arrives after this one
  }
  time.interpolation = fixedStep.fraction();
  return ran;
}

void Engine::savePrefsIfDirty() {
  // A failed save has already said why in the log; the values stay in memory.
  if (prefs_->dirty()) (void)prefs_->save();
}

void Engine::applicationPaused() {
  savePrefsIfDirty();
  notifyApplicationPaused();
}

void Engine::shutdown() { savePrefsIfDirty(); }

} // namespace gallop
