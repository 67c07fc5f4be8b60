// The front door end to end: the binary starts on the splash, the autopilot goes through
// the menu with the buttons a player presses, and scripted taps drive any screen.

#include "tests/scenes/binary_run.h"

#include "engine/runtime/engine.h"
#include "game/menus/loading.h"
#include "game/menus/main_menu.h"
#include "game/menus/splash_screen.h"
#include "scenes/build_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace gallop::test {
namespace {

bool has(const nlohmann::json& list, const std::string& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

TEST(FrontDoor, AutopilotGoesFromTheSplashThroughTheMenuToAFinishedRace) {
  TempDir dir("frontdoor");
  const std::string report = dir.file("report.json");
  BinaryResult r = runBinary("--headless --autopilot --seed 4 --seconds 120 --prefs " +
                             dir.file("prefs.json") + " --report " + report);
  ASSERT_EQ(r.code, 0) << r.out;
  nlohmann::json j = readReport(report);
  ASSERT_FALSE(j.is_discarded());
  ASSERT_GE(j["loads"].size(), 3u) << j["loads"];
  EXPECT_EQ(j["loads"][0], "splash");
  EXPECT_EQ(j["loads"][1], "MainMenu");
  EXPECT_EQ(j["loads"][2], "sand"); // the first open track on a fresh store
  EXPECT_EQ(j["outcome"], "finished");
  EXPECT_EQ(j["prefs"]["strings"]["player0name"], "Ada");
  EXPECT_EQ(j["music_playing"], false); // music starts switched off
}

TEST(FrontDoor, ScriptedTapsDriveTheMenuAndMissesAreLogged) {
  TempDir dir("taps");
  const std::string report = dir.file("report.json");
  BinaryResult r = runBinary(
      "--headless --scene MainMenu --seconds 3 --prefs " + dir.file("prefs.json") +
      " --press SETTINGS@0.5 --press ToggleMusic@1 --press Nowhere@1.5 --press PlayersName2@2"
      " --type Comet@2.3 --press \"SAVE & BACK\"@2.6 --report " +
      report);
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("taps: no visible control named or labelled (Nowhere)"), std::string::npos)
      << r.out;
  nlohmann::json j = readReport(report);
  ASSERT_FALSE(j.is_discarded());
  EXPECT_TRUE(has(j["panels"], "PanelMenu")) << j["panels"];
  EXPECT_EQ(j["prefs"]["ints"]["music"], 1);
  EXPECT_EQ(j["music_playing"], true);
  EXPECT_EQ(j["prefs"]["strings"]["player2name"], "player 2Comet");
  EXPECT_EQ(j["loads"], nlohmann::json::array({"MainMenu"}));
}

TEST(FrontDoor, MalformedScriptedStepsExitWithCodeTwo) {
  for (const char* args : {"--press PLAY", "--press @3", "--press PLAY@soon", "--type x@-1"}) {
    BinaryResult r = runBinary(std::string("--headless --frames 1 ") + args);
    EXPECT_EQ(r.code, 2) << args << "\n" << r.out;
    EXPECT_NE(r.out.find("TEXT@SECONDS"), std::string::npos) << r.out;
  }
}

TEST(FrontDoor, BuildIndexZeroIsTheSplashOnceThenTheLoadingScreen) {
  Engine e;
  scenes::registerBuildList(e.scenes, scenes::SceneConfig{});
  ASSERT_TRUE(e.scenes.loadNow(0));
  std::vector<game::SplashScreen*> splash;
  e.scenes.active().componentsOf(splash);
  ASSERT_EQ(splash.size(), 1u);
  EXPECT_EQ(splash[0]->levelToLoad, "MainMenu");
  EXPECT_NEAR(splash[0]->waitTime, 3.0f, 0.5f);
  ASSERT_TRUE(e.scenes.loadNow(0));
  std::vector<game::Loading*> loading;
  e.scenes.active().componentsOf(loading);
  EXPECT_EQ(loading.size(), 1u);
}

TEST(FrontDoor, TheMenuSceneCarriesNinePanelsAndAMusicHolder) {
  Engine e;
  scenes::registerBuildList(e.scenes, scenes::SceneConfig{"https://example.org/more"});
  ASSERT_TRUE(e.scenes.loadNow(1));
  e.step(1.0f / 60.0f);
  std::vector<game::MainMenu*> menus;
  e.scenes.active().componentsOf(menus);
  ASSERT_EQ(menus.size(), 1u);
  game::MainMenu& m = *menus[0];
  EXPECT_EQ(m.MyPanels.size(), 9u);
  EXPECT_EQ(m.PlayersName.size(), 6u);
  for (auto* field : {&m.toggleMusic, &m.toggleSound})
    EXPECT_TRUE(*field);
  for (auto* o : {&m.buttonDesertOpen, &m.buttonMountainOpen, &m.buttonMountainClose,
                  &m.buttonSnowOpen, &m.buttonSnowClose})
    EXPECT_TRUE(*o);
  for (auto* t : {&m.PlayerName, &m.TextGold, &m.TextGold1, &m.TextGold2, &m.textError})
    EXPECT_TRUE(*t);
  EXPECT_TRUE(m.slider);
  EXPECT_EQ(m.moreGamesUrl, "https://example.org/more");
  EXPECT_NE(e.findWithTag("music"), nullptr);
}

} // namespace
} // namespace gallop::test
