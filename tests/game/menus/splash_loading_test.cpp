/*
 * Checks the two screens that fill a bar and then load a scene: the splash, with a percent label
 * and a chosen wait and target, and the loading screen, which leads to the menu. One fixture
 * builds either of them at build index 0 and then installs a load recorder, so the list holds just
 * what the screen led to. The tests step the engine and read the bar, the label and that list.
 */
#include "game/menus/loading.h"
#include "game/menus/splash_screen.h"

#include "engine/core/log.h"
#include "engine/prefs/prefs.h"
#include "engine/runtime/engine.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/state/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gallop::game {
namespace {

constexpr float Dt = 1.0f / 60.0f;

// Build index 0 holds the screen under test; 1 "MainMenu" and 2 "sand" are empty scenes.
struct ScreenFixture {
  Engine e;
  Slider* bar = nullptr;
  Text* percent = nullptr;
  SplashScreen* splash = nullptr;
  std::vector<std::string> loads;

  // A splash with that wait, or with `loadingBar` a Loading screen.
  explicit ScreenFixture(float splashWait, std::string level = "sand", float timeScale = 1.0f,
                         bool loadingBar = false) {
    e.scenes.add(0, "splash", [this, splashWait, level, loadingBar](Scene& s) {
      SceneObject& o = s.create("Screen");
      bar = &o.add<Slider>();
      // The wait and the level are not used on this path, and percent and splash stay null, so
      // Loading tests must not read those two.
      if (loadingBar) {
        o.add<Loading>().Slide.reset(bar);
        return;
      }
      percent = &o.add<Text>();
      splash = &o.add<SplashScreen>();
      splash->slider.reset(bar);
      splash->TextProgress.reset(percent);
      splash->levelToLoad = level;
      splash->waitTime = splashWait;
    });
    e.scenes.add(1, "MainMenu", [](Scene& s) { s.create("Menu"); });
    e.scenes.add(2, "sand", [](Scene& s) { s.create("Sand"); });
    auto save = e.scenes.onSceneLoaded;
    EXPECT_TRUE(e.scenes.loadNow(0));
    e.scenes.onSceneLoaded = [this, save](Scene& s) {
      save(s);
      loads.push_back(s.name());
    };
    // Set after the load but before the first frame, so a test can start the screen at scale 0 and
    // see it set to 1.
    e.time.timeScale = timeScale;
  }
  bool onScreen() const { return e.scenes.activeIndex() == 0; }
};

TEST(SplashScreenTest, DefaultWaitFillsInTenSecondsInWholePercentSteps) {
  ScreenFixture f(SplashScreen().waitTime);
  EXPECT_EQ(f.splash->waitTime, 10.0f);
  std::vector<std::string> texts;
  int frames = 0;
  while (f.onScreen() && frames < 2000) {
    f.e.step(Dt);
    ++frames;
    // The label belongs to the splash scene, so it is read only while that scene is active;
    // repeats of the same text are left out.
    if (f.onScreen() && (texts.empty() || texts.back() != f.percent->text))
      texts.push_back(f.percent->text);
  }
  // About 600 frames of filling, one frame showing 100%, then the load.
  EXPECT_NEAR(frames, 602, 3);
  ASSERT_EQ(f.loads, std::vector<std::string>{"sand"});
  // Filling takes 10 s × 60 = 600 frames, about six per percent, so no value from 0% to 100% is
  // skipped.
  ASSERT_EQ(texts.size(), 101u);
  for (size_t i = 0; i < texts.size(); ++i)
    EXPECT_EQ(texts[i], std::to_string(i) + "%");
}

TEST(SplashScreenTest, PercentRoundsHalvesToEven) {
  ScreenFixture f(1.0f);
  f.e.step(0.0f);
  // Eighths are exact in binary, so these are true halves: 12.5 goes to 12, 37.5 to 38, 62.5 to 62
  // and 87.5 to 88.
  const std::vector<std::pair<float, const char*>> cases = {
      {0.125f, "12%"}, {0.375f, "38%"}, {0.625f, "62%"}, {0.875f, "88%"}, {0.004f, "0%"}};
  for (auto [value, text] : cases) {
    f.bar->setValue(value);
    f.e.step(0.0f); // no time passes: the text shows the value as it is
    EXPECT_EQ(f.percent->text, text) << value;
  }
}

TEST(SplashScreenTest, StartsAtTimeScaleOneAndAsksForAdverts) {
  ScreenFixture f(3.0f, "sand", 0.0f);
  f.e.step(Dt);
  EXPECT_EQ(f.e.time.timeScale, 1.0f);
  EXPECT_EQ(f.e.prefs().getInt(keys::IsToggle), 1); // an interstitial was asked for
  f.e.step(Dt);
  EXPECT_GT(f.bar->value(), 0.0f);
}

TEST(SplashScreenTest, ZeroWaitFillsInOneFrameAndAnUnknownSceneGoesToTheMenu) {
  // A negative wait must behave like zero: the bar is full after one frame and does not run
  // backwards.
  for (float wait : {0.0f, -2.0f}) {
    LogCapture log;
    ScreenFixture f(wait, "nowhere");
    f.e.step(Dt);
    EXPECT_EQ(f.bar->value(), 1.0f);
    EXPECT_EQ(f.percent->text, "100%");
    for (int i = 0; i < 5; ++i)
      f.e.step(Dt);
    EXPECT_EQ(f.loads, std::vector<std::string>{"MainMenu"});
    int logged = 0;
    for (const std::string& m : log.messages())
      logged += m.find("splash: no scene to load (nowhere)") != std::string::npos;
    EXPECT_EQ(logged, 1);
  }
}

TEST(LoadingTest, FillsAtPointThreePerSecondAndLoadsTheMenuAtPointNineFive) {
  ScreenFixture f(0.0f, "", 0.0f, true);
  float last = 0.0f;
  int frames = 0;
  while (f.onScreen() && frames < 1000) {
    // Read before the step, because the step that passes 0.95 also leaves the screen; the last
    // value seen is therefore still below it.
    last = f.bar->value();
    f.e.step(Dt);
    ++frames;
  }
  EXPECT_EQ(f.e.time.timeScale, 1.0f);
  ASSERT_EQ(f.loads, std::vector<std::string>{"MainMenu"});
  // 0.95 / 0.3 per second = 3.17 s = 190 frames; the load follows the frame that passed it.
  EXPECT_NEAR(frames, 190, 2);
  EXPECT_LT(last, 0.95f);
}

TEST(LoadingTest, TheBarNeverPassesOne) {
  ScreenFixture f(0.0f, "", 1.0f, true);
  f.e.step(Dt);
  // At 0.3 per second the missing 0.05 takes a sixth of a second, so the stall has to last at
  // least that long.
  f.bar->setValue(0.9f);
  f.e.step(Time::MaxFrame); // a long stall
  EXPECT_LE(f.bar->value(), 1.0f);
  EXPECT_GE(f.bar->value(), 0.95f);
}

} // namespace
} // namespace gallop::game
