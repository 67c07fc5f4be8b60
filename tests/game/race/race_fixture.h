#pragma once
// A small hand-built race scene for the race-core tests: one GameManager with its five
// panels, the three sound objects and the touch controls, a horse with its four points,
// a chase camera, the speed indicator, the loading slider and the two zoom images.
//
// Layout (the track runs toward -z): the horse at (280, 0, 0) on the desert track's lanes
// (250..307), its apex marker at (280, 3, -10), landing marker at (280, 0, -16), run target
// at (280, 0, -500), apex target at (280, 3, -510).
//
// The build list holds 1 "MainMenu" (empty), 2 "sand" (this race again) and 3 "mountain"
// (one object), so restarts and loads can be followed.

#include "engine/anim/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/camera/chase_camera.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "engine/runtime/engine.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/race/game_manager.h"
#include "game/race/movement.h"
#include "game/state/keys.h"

#include <memory>
#include <string>

namespace gallop::game::test {

inline constexpr float Dt = 1.0f / 60.0f;
inline constexpr float HorseX = 280.0f;

// Pointers into one built race scene (valid while that scene is active).
struct RaceScene {
  GameManager* gm = nullptr;
  Movement* mv = nullptr;
  SceneObject* horse = nullptr;
  SceneObject* point1 = nullptr;
  SceneObject* pointUp = nullptr;
  SceneObject* point1up = nullptr;
  SceneObject* pointDown = nullptr;
  ChaseCamera* chase = nullptr;
  SceneObject* panelGame = nullptr;
  SceneObject* panelPause = nullptr;
  SceneObject* panelFail = nullptr;
  SceneObject* panelSuccess = nullptr;
  SceneObject* panelLoading = nullptr;
  SceneObject* soundRun = nullptr;
  SceneObject* soundJump = nullptr;
  SceneObject* soundRunMore = nullptr;
  SceneObject* controls = nullptr;
  AudioSource* jumpSource = nullptr;
  SceneObject* speedImage = nullptr;
  Text* speedText = nullptr;
  Slider* slider = nullptr;
  SceneObject* imagePlus = nullptr;
  SceneObject* imageMinus = nullptr;
};

// Fills `s` with the race described at the top of this file.
inline RaceScene buildRace(Scene& s) {
  RaceScene r;
  SceneObject& manager = s.create("GameManager");
  r.gm = &manager.add<GameManager>();

  auto panel = [&](const char* name) {
    SceneObject& p = s.create(name);
    r.gm->MyPanels.emplace_back(&p);
    return &p;
  };
  r.panelGame = panel("PanelGame");
  r.panelPause = panel("PanelPause");
  r.panelFail = panel("PanelFail");
  r.panelSuccess = panel("PanelSuccess");
  r.panelLoading = panel("PanelLoading");
  r.slider = &r.panelLoading->addChild("Slider").add<Slider>();
  r.gm->slider.reset(r.slider);

  r.soundRun = &s.create("SoundRun");
  r.soundJump = &s.create("SoundJump");
  r.jumpSource = &r.soundJump->add<AudioSource>();
  r.jumpSource->playOnEnable = false;
  r.jumpSource->loop = true;
  auto clip = std::make_shared<AudioClip>();
  clip->name = "jump";
  clip->samples.assign(44100 * 2, 0);
  r.jumpSource->clip = clip;
  r.soundRunMore = &s.create("SoundRunMore");
  r.controls = &s.create(std::string(GameManager::TouchControlsName));

  r.speedImage = &s.create("SpeedImage");
  r.speedText = &r.speedImage->addChild("SpeedImageText").add<Text>();
  r.gm->SpeedImage.reset(r.speedImage);
  r.gm->SpeedImageText.reset(r.speedText);
  r.imagePlus = &s.create("ImagePlus");
  r.imageMinus = &s.create("ImageMinus");
  r.gm->ImagePlus.reset(r.imagePlus);
  r.gm->ImageMinus.reset(r.imageMinus);

  r.horse = &s.create("Horse");
  r.horse->setPosition({HorseX, 0.0f, 0.0f});
  r.horse->setHeading(180.0f);
  r.mv = &r.horse->add<Movement>();
  Animator& anim = r.horse->add<Animator>();
  anim.clips = {
      {"horse_Idle", 1.0f, true}, {"horse_galloping", 0.5f, true}, {"horse_jump", 1.0f, false}};
  r.horse->add<Body>();
  Collider& body = r.horse->add<Collider>();
  body.size = {1.0f, 2.0f, 2.0f};
  body.center = {0.0f, 1.0f, 0.0f};

  auto point = [&](const char* name, Vec3 p) {
    SceneObject& o = s.create(name);
    o.setPosition(p);
    return &o;
  };
  r.point1 = point("Point1", {HorseX, 0.0f, -500.0f});
  r.pointUp = point("PointUp", {HorseX, 3.0f, -10.0f});
  r.point1up = point("Point1up", {HorseX, 3.0f, -510.0f});
  r.pointDown = point("PointDown", {HorseX, 0.0f, -16.0f});

  SceneObject& cam = s.create("Main Camera");
  cam.setTag("MainCamera");
  r.chase = &cam.add<ChaseCamera>();
  r.chase->target.reset(r.horse);
  return r;
}

// Owns the engine and the race. The constructor activates the race and runs one frame of
// zero length, so every component has started and nothing has moved yet.
struct RaceFixture {
  Engine e;
  RaceScene r;
  int raceBuilds = 0; // how often the build list built "sand"

  explicit RaceFixture(int buildIndex = 2, const char* name = "sand", int sound = 1) {
    e.prefs().setInt(keys::Sound, sound);
    e.scenes.add(1, "MainMenu", [](Scene& s) { s.create("Menu"); });
    e.scenes.add(2, "sand", [this](Scene& s) {
      ++raceBuilds;
      r = buildRace(s);
    });
    e.scenes.add(3, "mountain", [](Scene& s) { s.create("Mountain"); });
    auto scene = std::make_unique<Scene>(name, buildIndex);
    r = buildRace(*scene);
    e.scenes.setActive(std::move(scene));
    e.step(0.0f);
  }

  // Runs `frames` frames of 1/60 s.
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i)
      e.step(Dt);
  }
  // Runs one frame of zero length: flags and states are evaluated, nothing moves.
  void settle() { e.step(0.0f); }

  // Adverts asked for so far: each Ads::Show flips "IsToggle" between 0 and 1, so every
  // change seen since the last look is one advert. Call it after each action.
  int adverts() {
    const int now = e.prefs().getInt(keys::IsToggle, keys::IsToggleDefault);
    if (now != lastToggle_) ++adverts_;
    lastToggle_ = now;
    return adverts_;
  }

  // The names of the visible panels, in list order, joined by blanks.
  std::string visiblePanels() const {
    std::string out;
    for (SceneObject* p : {r.panelGame, r.panelPause, r.panelFail, r.panelSuccess, r.panelLoading})
      if (p->activeSelf()) out += (out.empty() ? "" : " ") + p->name();
    return out;
  }

private:
  int adverts_ = 0;
  int lastToggle_ = keys::IsToggleDefault;
};

} // namespace gallop::game::test
