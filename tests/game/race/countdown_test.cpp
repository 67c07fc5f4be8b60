// The countdown before the start and after each resume: it holds the race through the time
// scale and holds the controls, counts in unscaled time, and gives way to a pause.
//
// Fixture: the race-core scene (race_fixture.h) plus a Countdown with its label, the jump
// and zoom buttons and touch controls on the controls object.

#include "game/race/countdown.h"

#include "engine/ui/button.h"
#include "engine/ui/touch_controls.h"
#include "tests/game/race/race_fixture.h"

#include <gtest/gtest.h>

#include <memory>

using namespace gallop;
using namespace gallop::game;
using namespace gallop::game::test;

namespace {

struct CountdownFixture {
  Engine e;
  RaceScene r;
  Countdown* countdown = nullptr;
  Text* label = nullptr;
  Button* jump = nullptr;
  Button* zoom = nullptr;

  explicit CountdownFixture(int stored = -1) {
    if (stored >= 0) e.prefs().setInt(keys::Countdown, stored);
    auto scene = std::make_unique<Scene>("sand", 2);
    r = buildRace(*scene);
    label = &scene->create("TextCountdown").add<Text>();
    countdown = &scene->create("Countdown").add<Countdown>();
    countdown->label.reset(label);
    r.controls->add<TouchControls>();
    countdown->controls.reset(r.controls);
    jump = &scene->create("Button_Jump").add<Button>();
    jump->onClick.push_back([] { GameManager::Instance->Button_Jump(); });
    zoom = &scene->create("Button_Zoom").add<Button>();
    zoom->onClick.push_back([] { GameManager::Instance->Button_Zoom(); });
    countdown->jumpButton.reset(jump);
    countdown->zoomButton.reset(zoom);
    e.scenes.setActive(std::move(scene));
    e.step(Dt);
  }
  // Runs `frames` steps, with the left steering key held when `steerKey` is true.
  void step(int frames = 1, bool steerKey = false) {
    for (int i = 0; i < frames; ++i) {
      e.input.beginFrame();
      if (steerKey) e.input.keyDown(Key::Left);
      e.step(Dt);
      if (steerKey) e.input.keyUp(Key::Left);
    }
  }
  std::string shown() const { return label->object().activeSelf() ? label->text : ""; }
};

} // namespace

TEST(Countdown, HoldsTheRaceAndTheControlsForThreeSecondsThenGoes) {
  CountdownFixture f;
  const Vec3 gate = f.r.horse->position();
  EXPECT_EQ(f.e.time.timeScale, 0.0f);
  EXPECT_EQ(f.shown(), "3");
  ASSERT_TRUE(f.countdown->secondsLeft());
  EXPECT_NEAR(*f.countdown->secondsLeft(), 3.0f - Dt, 1e-4f);

  // Steering keys, the jump button and the zoom do nothing at the gate.
  EXPECT_FALSE(f.r.controls->activeSelf());
  f.step(50, true);
  f.jump->click();
  f.zoom->click();
  f.step(10);
  EXPECT_EQ(f.r.horse->position(), gate);
  EXPECT_FALSE(f.r.mv->Onjump);
  EXPECT_FALSE(f.r.mv->Onzoom);
  EXPECT_EQ(f.shown(), "2");
  f.step(60);
  EXPECT_EQ(f.shown(), "1");
  EXPECT_EQ(f.r.horse->position(), gate);

  f.step(59); // 180 steps in all
  EXPECT_EQ(f.shown(), "GO!");
  EXPECT_FALSE(f.countdown->secondsLeft());
  EXPECT_EQ(f.e.time.timeScale, 1.0f);
  EXPECT_TRUE(f.r.controls->activeSelf());
  f.jump->click();
  f.step(5);
  EXPECT_TRUE(f.r.mv->Onjump) << "the controls work again";
  EXPECT_LT(f.r.horse->position().z, gate.z);
  f.step(60);
  EXPECT_EQ(f.shown(), "") << "GO! goes away";
}

TEST(Countdown, APauseDuringTheCountStopsItAndTheResumeCountsAfresh) {
  CountdownFixture f;
  f.step(100);
  f.r.gm->Button_Paused();
  f.step();
  EXPECT_TRUE(f.r.panelPause->activeSelf());
  EXPECT_EQ(f.shown(), "");
  EXPECT_FALSE(f.countdown->secondsLeft());
  EXPECT_EQ(f.e.time.timeScale, 0.0f);
  f.step(300); // a long pause never releases the race
  EXPECT_EQ(f.e.time.timeScale, 0.0f);

  f.r.gm->Button_Resume();
  f.step();
  EXPECT_EQ(f.e.time.timeScale, 0.0f) << "held again from the step after the resume";
  ASSERT_TRUE(f.countdown->secondsLeft());
  EXPECT_GT(*f.countdown->secondsLeft(), 2.9f);
  EXPECT_EQ(f.shown(), "3");
  EXPECT_FALSE(f.jump->interactable);
  EXPECT_FALSE(f.r.controls->activeSelf());
}

TEST(Countdown, AResumeDuringTheRaceCountsAgain) {
  CountdownFixture f;
  f.step(200);
  ASSERT_EQ(f.e.time.timeScale, 1.0f);
  f.r.gm->Button_Paused();
  f.step(30);
  f.r.gm->Button_Resume();
  f.step();
  const Vec3 held = f.r.horse->position();
  EXPECT_EQ(f.shown(), "3");
  f.step(100);
  EXPECT_EQ(f.r.horse->position(), held);
  f.step(80);
  EXPECT_EQ(f.e.time.timeScale, 1.0f);
}

TEST(Countdown, SwitchedOffTheRaceStartsAtOnce) {
  CountdownFixture f(0);
  EXPECT_EQ(f.e.time.timeScale, 1.0f);
  EXPECT_FALSE(f.countdown->secondsLeft());
  EXPECT_TRUE(f.jump->interactable);
  EXPECT_EQ(f.shown(), "");
  f.r.gm->Button_Paused();
  f.step();
  f.r.gm->Button_Resume();
  f.step();
  EXPECT_EQ(f.e.time.timeScale, 1.0f);
}
