#include "tests/game/race/race_fixture.h"

#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace gallop;
using namespace gallop::game;
using namespace gallop::game::test;

TEST(GameManager, StartShowsTheGamePanelAndSwitchesSoundsBySetting) {
  for (int sound : {0, 1, 2}) {
    RaceFixture f(2, "sand", sound);
    EXPECT_EQ(f.visiblePanels(), "PanelGame");
    EXPECT_EQ(GameManager::Instance.get(), f.r.gm);
    const bool on = sound == 1;
    EXPECT_EQ(f.r.soundRun->activeSelf(), on) << sound;
    EXPECT_EQ(f.r.soundJump->activeSelf(), on) << sound;
    EXPECT_EQ(f.r.soundRunMore->activeSelf(), on) << sound;
  }
}

TEST(GameManager, PanelShowMatchesExactNamesAndShowsEverySharer) {
  RaceFixture f;
  SceneObject& twin = f.e.scenes.active().create("PanelPause");
  f.r.gm->MyPanels.emplace_back(&twin);

  f.r.gm->PanelShow("PanelPause");
  EXPECT_EQ(f.visiblePanels(), "PanelPause");
  EXPECT_TRUE(twin.activeSelf()) << "a name two entries share shows both";

  for (const char* unknown : {"panelpause", "PanelPause ", "", "Nope"}) {
    f.r.gm->PanelShow(unknown);
    EXPECT_EQ(f.visiblePanels(), "") << "'" << unknown << "' hides every panel";
    EXPECT_FALSE(twin.activeSelf());
  }
}

TEST(GameManager, JumpOnlyFromTheGroundAndZoomToggles) {
  RaceFixture f;
  Movement& mv = *f.r.mv;
  f.r.gm->Button_Jump();
  EXPECT_TRUE(mv.Onjump);
  EXPECT_EQ(mv.move, Movement::Rising);

  mv.move = Movement::Descending; // in the air: a second press changes nothing
  f.r.gm->Button_Jump();
  EXPECT_EQ(mv.move, Movement::Descending);

  f.r.gm->Button_Zoom();
  EXPECT_TRUE(mv.Onzoom);
  f.r.gm->Button_Zoom();
  EXPECT_FALSE(mv.Onzoom);
}

// The advert rule across pause, resume, fail and success: at most one advert between two
// resumes, and the first of these moments in a race asks for one.
TEST(GameManager, AdvertRuleAcrossPauseResumeFailAndSuccess) {
  struct Case {
    const char* name;
    std::vector<std::string> actions;
    int adverts;
  };
  const std::vector<Case> cases = {
      {"pause twice", {"pause", "pause"}, 1},
      {"pause resume pause", {"pause", "resume", "pause"}, 2},
      {"pause resume fail", {"pause", "resume", "fail"}, 2},
      {"pause resume success", {"pause", "resume", "success"}, 2},
      {"fail then pause", {"fail", "pause"}, 1},
      {"success held for frames", {"success", "success", "success"}, 1},
  };
  for (const Case& c : cases) {
    RaceFixture f;
    for (const std::string& a : c.actions) {
      if (a == "pause") f.r.gm->Button_Paused();
      if (a == "resume") f.r.gm->Button_Resume();
      if (a == "fail") f.r.mv->OnLose = true;
      if (a == "success") f.r.mv->OnSuccess = true;
      f.settle();
      f.adverts();
    }
    EXPECT_EQ(f.adverts(), c.adverts) << c.name;
  }
}

TEST(GameManager, PauseAndResume) {
  RaceFixture f;
  f.r.gm->Button_Paused();
  EXPECT_EQ(f.e.time.timeScale, 0.0f);
  EXPECT_EQ(f.visiblePanels(), "PanelPause");
  for (SceneObject* o : {f.r.soundRun, f.r.soundJump, f.r.soundRunMore, f.r.controls})
    EXPECT_FALSE(o->activeSelf()) << o->name();
  EXPECT_FALSE(f.r.gm->adsArmed());

  f.r.gm->Button_Resume();
  EXPECT_EQ(f.e.time.timeScale, 1.0f);
  EXPECT_EQ(f.visiblePanels(), "PanelGame");
  for (SceneObject* o : {f.r.soundRun, f.r.soundJump, f.r.soundRunMore, f.r.controls})
    EXPECT_TRUE(o->activeSelf()) << o->name();
  EXPECT_TRUE(f.r.gm->adsArmed());
}

TEST(GameManager, LossFreezesAtTheNextStepWithoutTouchingTheHorseState) {
  RaceFixture f;
  f.r.mv->OnLose = true;
  EXPECT_EQ(f.visiblePanels(), "PanelGame") << "nothing happens before the horse's step";
  f.step();
  EXPECT_EQ(f.e.time.timeScale, 0.0f);
  EXPECT_EQ(f.visiblePanels(), "PanelFail");
  EXPECT_FALSE(f.r.mv->OnLose);
  EXPECT_EQ(f.r.mv->move, Movement::Running);
  EXPECT_FALSE(f.r.controls->activeSelf());
  EXPECT_EQ(f.adverts(), 1);

  const Vec3 frozen = f.r.horse->position();
  f.step(10);
  EXPECT_EQ(f.r.horse->position(), frozen);
}

TEST(GameManager, SuccessKeepsTheTimeScaleAndRepeatsEveryFrame) {
  RaceFixture f;
  f.r.point1->setPosition({HorseX, 0.0f, -5.0f});
  f.step(); // the horse finishes and raises OnSuccess
  EXPECT_TRUE(f.r.mv->OnSuccess);
  f.step(); // the controller acts on it, and the horse raises it again
  EXPECT_EQ(f.visiblePanels(), "PanelSuccess");
  EXPECT_TRUE(f.r.mv->OnDisplay);
  EXPECT_EQ(f.e.time.timeScale, 1.0f);
  EXPECT_TRUE(f.r.mv->OnSuccess);

  // Every later frame shows the success panel again and keeps the controls hidden.
  f.r.controls->setActive(true);
  f.r.gm->PanelShow("PanelGame");
  f.step();
  EXPECT_EQ(f.visiblePanels(), "PanelSuccess");
  EXPECT_FALSE(f.r.controls->activeSelf());
  EXPECT_EQ(f.adverts(), 1);
}

TEST(GameManager, SpeedIndicatorFollowsTheRoundedBoostTimer) {
  struct Case {
    float timer;
    bool shown;
    const char* text;
  };
  const Case cases[] = {
      {0.0f, true, "0x"}, {3.0f, true, "3x"},   {4.5f, true, "4x"},  {4.51f, true, "5x"},
      {5.0f, true, "5x"}, {5.01f, false, "5x"}, {6.0f, false, "5x"},
  };
  RaceFixture f;
  EXPECT_FALSE(f.r.speedImage->activeSelf()) << "a race starts without boost";
  for (const Case& c : cases) {
    f.r.mv->timer = c.timer;
    f.settle();
    EXPECT_EQ(f.r.speedImage->activeSelf(), c.shown) << c.timer;
    EXPECT_EQ(f.r.speedText->text, c.text) << c.timer << " (hidden keeps the last text)";
  }
}

// The loading routine mirrors the load's progress on the slider and jumps it to 1 in the
// frame the load holds at 0.9, which also allows the switch; it runs at time scale 0.
TEST(GameManager, LoadingRoutineStepsTheSliderAndActivatesAtPointNine) {
  RaceFixture f;
  // A bar kept across loads, so its last value can be read after the switch.
  SceneObject& bar = f.e.scenes.active().create("LoadingBar");
  Slider* slider = &bar.add<Slider>();
  f.e.scenes.keepAcrossLoads(bar);
  f.r.gm->slider.reset(slider);
  f.r.gm->Button_Paused();
  f.r.gm->startRoutine(f.r.gm->LoadingScene("mountain"));
  EXPECT_EQ(f.visiblePanels(), "PanelLoading");
  EXPECT_TRUE(f.r.gm->loading());
  EXPECT_FLOAT_EQ(slider->value(), 0.0f);

  // Each step mirrors the climbing progress, until the step in which it reaches 0.9.
  std::vector<float> seen;
  while (f.e.scenes.activeName() == "sand" && seen.size() < 60) {
    f.step();
    seen.push_back(slider->value());
  }
  ASSERT_GE(seen.size(), 3u);
  for (size_t i = 0; i + 1 < seen.size(); ++i) {
    EXPECT_GT(seen[i], i ? seen[i - 1] : 0.0f) << "step " << i;
    EXPECT_LT(seen[i], 0.9f) << "step " << i;
  }
  EXPECT_EQ(f.e.scenes.activeName(), "mountain") << "activated in the step of 0.9";
  EXPECT_FLOAT_EQ(slider->value(), 1.0f);
  EXPECT_EQ(f.e.time.timeScale, 0.0f) << "loading leaves the time scale alone";
  EXPECT_EQ(GameManager::Instance.get(), nullptr) << "the registration lapsed with its scene";
}

TEST(GameManager, LoadingAnUnknownSceneStaysWithAMessage) {
  RaceFixture f;
  LogCapture log;
  f.r.gm->startRoutine(f.r.gm->LoadingScene("moon"));
  f.step(5);
  EXPECT_EQ(f.e.scenes.activeName(), "sand");
  EXPECT_EQ(f.visiblePanels(), "PanelGame") << "the player is not left on the loading panel";
  EXPECT_FALSE(f.r.gm->loading());
  EXPECT_TRUE(log.contains("moon"));
}

// Restart reloads the same track; a second press during the load starts no second load.
// The new track's horse sets the time scale back to 1.
TEST(GameManager, RestartFromPauseLoadsTheTrackOnce) {
  RaceFixture f;
  f.r.gm->Button_Paused();
  f.r.gm->Button_Restart();
  f.r.gm->Button_Restart();
  f.step();
  f.r.gm->Button_Restart();
  for (int i = 0; i < 60 && f.raceBuilds == 0; ++i)
    f.step();
  EXPECT_EQ(f.raceBuilds, 1);
  EXPECT_EQ(f.e.time.timeScale, 0.0f);
  f.step(); // the new race wakes
  EXPECT_EQ(GameManager::Instance.get(), f.r.gm);
  EXPECT_EQ(f.e.time.timeScale, 1.0f);
  EXPECT_EQ(f.visiblePanels(), "PanelGame");
  EXPECT_TRUE(f.r.gm->adsArmed());
}

// Once Restart has begun a load, "PanelLoading" stays until the new race replaces this one,
// also on the success panel, whose finished horse raises its flag every step.
TEST(GameManager, LoadingPanelStaysUntilTheNewRaceFromPauseFailAndSuccess) {
  struct Case {
    const char* from;
    void (*reach)(RaceFixture&);
  } cases[] = {
      {"PanelPause", [](RaceFixture& f) { f.r.gm->Button_Paused(); }},
      {"PanelFail",
       [](RaceFixture& f) {
         f.r.mv->OnLose = true;
         f.step();
       }},
      {"PanelSuccess",
       [](RaceFixture& f) {
         f.r.point1->setPosition({HorseX, 0.0f, -5.0f});
         f.step(3);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    RaceFixture f;
    c.reach(f);
    ASSERT_EQ(f.visiblePanels(), c.from);
    const int adverts = f.adverts();
    f.r.gm->Button_Restart();
    int frames = 0;
    while (f.raceBuilds == 0 && frames < 60) {
      EXPECT_EQ(f.visiblePanels(), "PanelLoading") << "frame " << frames;
      f.step();
      ++frames;
    }
    EXPECT_EQ(f.raceBuilds, 1) << "the track was loaded afresh";
    EXPECT_EQ(f.adverts(), adverts) << "no advert while loading";
  }
}

TEST(GameManager, HomeStoresTheKeyAndLoadsTheMenuKeepingTheTimeScale) {
  RaceFixture f;
  f.r.gm->Button_Paused();
  f.r.gm->Button_Home();
  EXPECT_EQ(f.e.prefs().getInt(keys::MainMenu, 0), 1);
  EXPECT_FALSE(f.e.prefs().dirty()) << "saved at once";
  f.step();
  EXPECT_EQ(f.e.scenes.activeName(), "MainMenu");
  EXPECT_EQ(f.e.time.timeScale, 0.0f);
}

// Going to the background pauses a running race, and nothing else.
TEST(GameManager, GoingToTheBackgroundPausesOnlyARunningRace) {
  {
    RaceFixture f;
    f.e.applicationPaused();
    EXPECT_EQ(f.visiblePanels(), "PanelPause");
    EXPECT_EQ(f.e.time.timeScale, 0.0f);
    EXPECT_EQ(f.adverts(), 1);
  }
  {
    RaceFixture f;
    f.r.mv->OnLose = true;
    f.step(); // fail panel up
    f.e.applicationPaused();
    EXPECT_EQ(f.visiblePanels(), "PanelFail");
  }
  {
    RaceFixture f;
    f.r.point1->setPosition({HorseX, 0.0f, -5.0f});
    f.step(2); // success panel up, time scale 1
    f.e.applicationPaused();
    EXPECT_EQ(f.visiblePanels(), "PanelSuccess");
    EXPECT_EQ(f.e.time.timeScale, 1.0f);
  }
}

TEST(GameManager, ButtonsCanBeCalledByName) {
  RaceFixture f;
  EXPECT_TRUE(f.r.gm->invoke("Button_Left"));
  EXPECT_TRUE(f.r.mv->Onleft);
  EXPECT_TRUE(f.r.gm->invoke("Button_Paused"));
  EXPECT_EQ(f.visiblePanels(), "PanelPause");
  EXPECT_FALSE(f.r.gm->invoke("button_paused"));
}
