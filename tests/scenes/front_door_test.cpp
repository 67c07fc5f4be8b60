// The front door end to end: the binary starts on the splash, the autopilot goes through
// the menu with the buttons a player presses, and scripted taps drive any screen.

#include "tests/scenes/binary_run.h"

#include "engine/adservice/ad_overlay.h"
#include "engine/runtime/engine.h"
#include "game/autopilot/pointer_taps.h"
#include "game/menus/game_scroller.h"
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

// Compares whole strings. A key absent from the report reads as null, which has no elements, so
// the answer is then false.
bool has(const nlohmann::json& list, const std::string& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

TEST(FrontDoor, AutopilotGoesFromTheSplashThroughTheMenuToAFinishedRace) {
  TempDir dir("frontdoor");
  const std::string report = dir.file("report.json");
  // The preferences live in the new folder, so no earlier run can have opened tracks or changed
  // names, and the fixed seed makes the race repeatable.
  BinaryResult r = runBinary("--headless --autopilot --seed 4 --seconds 120 --prefs " +
                             dir.file("prefs.json") + " --report " + report);
  ASSERT_EQ(r.code, 0) << r.out;
  nlohmann::json j = readReport(report);
  ASSERT_FALSE(j.is_discarded());
  // Stops here before the three entries below are read. More loads are allowed, since only the way
  // to the first race matters.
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
  // The times order the steps: the name field is tapped at 2 s so that it takes the text typed at
  // 2.3 s, and SAVE & BACK follows at 2.6 s, inside the 3 s run. The quotes keep the shell from
  // splitting the label or acting on its ampersand.
  BinaryResult r = runBinary(
      "--headless --scene MainMenu --seconds 3 --prefs " + dir.file("prefs.json") +
      " --press SETTINGS@0.5 --press ToggleMusic@1 --press Nowhere@1.5 --press PlayersName2@2"
      " --type Comet@2.3 --press \"SAVE & BACK\"@2.6 --report " +
      report);
  // The tap on Nowhere misses, yet the run goes on and still exits with 0; the miss shows only as
  // a log line.
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("taps: no visible control named or labelled (Nowhere)"), std::string::npos)
      << r.out;
  nlohmann::json j = readReport(report);
  ASSERT_FALSE(j.is_discarded());
  EXPECT_TRUE(has(j["panels"], "PanelMenu")) << j["panels"];
  EXPECT_EQ(j["prefs"]["ints"]["music"], 1);
  EXPECT_EQ(j["music_playing"], true);
  // Typing adds to the name already in the field: "player 2" followed by "Comet".
  EXPECT_EQ(j["prefs"]["strings"]["player2name"], "player 2Comet");
  EXPECT_EQ(j["loads"], nlohmann::json::array({"MainMenu"}));
}

TEST(FrontDoor, AScriptedTapFindsTheCloseButtonOfTheAdvertOnScreen) {
  Engine e;
  Vec2 centre;
  EXPECT_FALSE(game::PointerTaps::find(game::PointerTaps::AdvertCloseName, centre)); // none
  SceneObject& holder = e.scenes.persistent().create("Advert");
  AdOverlay& ad = holder.add<AdOverlay>();
  // Looked up by a literal here and by the constant elsewhere, so both spellings have to reach the
  // button. The tap point is the centre of its rectangle.
  ASSERT_TRUE(game::PointerTaps::find("advertclose", centre));
  const UiRect r = ad.closeButton();
  EXPECT_FLOAT_EQ(centre.x, r.x + r.w * 0.5f);
  EXPECT_FLOAT_EQ(centre.y, r.y + r.h * 0.5f);
  // Once closed, the advert must stop offering a tap target.
  ad.close();
  EXPECT_FALSE(game::PointerTaps::find(game::PointerTaps::AdvertCloseName, centre));
}

TEST(FrontDoor, MalformedScriptedStepsExitWithCodeTwo) {
  // In turn: no time at all, an empty text, a time that is not a number, a negative time, and a
  // swipe with nothing after its name. Each has to be refused with the expected form in the
  // message.
  for (const char* args :
       {"--press PLAY", "--press @3", "--press PLAY@soon", "--type x@-1", "--swipe Carousel"}) {
    BinaryResult r = runBinary(std::string("--headless --frames 1 ") + args);
    EXPECT_EQ(r.code, 2) << args << "\n" << r.out;
    EXPECT_NE(r.out.find("TEXT@SECONDS"), std::string::npos) << r.out;
  }
}

// Both loads must go through the same engine and build list, because what index 0 builds depends
// on whether it has been loaded before.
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
  // Loops over the addresses of the menu's references, so that each one is tested for being set
  // without copying it.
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

namespace gallop::test {
namespace {

// Starting at index 5 skips the splash and the menu, so the loads must be exactly two: the quick
// race screen and then the track.
TEST(QuickRace, AutopilotPicksTheFirstOpenTrackAndFinishes) {
  TempDir dir("quickrace");
  const std::string report = dir.file("report.json");
  BinaryResult r = runBinary("--headless --scene 5 --autopilot --seed 2 --seconds 120 --prefs " +
                             dir.file("prefs.json") + " --report " + report);
  ASSERT_EQ(r.code, 0) << r.out;
  nlohmann::json j = readReport(report);
  ASSERT_FALSE(j.is_discarded());
  EXPECT_EQ(j["loads"], nlohmann::json::array({"QuickRace", "sand"}));
  EXPECT_EQ(j["outcome"], "finished");
}

TEST(QuickRace, OneTapFromTheMenuAndAClosedTrackExplainsItself) {
  TempDir dir("quickmenu");
  const std::string report = dir.file("report.json");
  // The second press names a control of the QuickRace scene, so it comes 0.7 s after the first to
  // leave time for the scene to change.
  BinaryResult r =
      runBinary("--headless --scene MainMenu --seconds 2 --prefs " + dir.file("prefs.json") +
                " --press \"QUICK RACE\"@0.5 --press ButtonSnowClose@1.2 --report " + report);
  ASSERT_EQ(r.code, 0) << r.out;
  nlohmann::json j = readReport(report);
  ASSERT_FALSE(j.is_discarded());
  // Tapping the closed track must load nothing: the run ends on the same screen with the error
  // panel open.
  EXPECT_EQ(j["scene"], "QuickRace");
  EXPECT_EQ(j["build_index"], 5);
  EXPECT_TRUE(has(j["panels"], "PanelError")) << j["panels"];
  bool shown = false;
  // One match among all the texts is enough. The wording is compared character for character, line
  // breaks included.
  for (const auto& t : j["texts"])
    shown |= t["object"] == "textError" &&
             t["text"] == "Complete Mountain Level\nWith Atleast 2rd Pos\nTo UnLock";
  EXPECT_TRUE(shown) << j["texts"];
}

// Drags the pointer across the carousel by `dx` pixels over `steps` frames.
void drag(Engine& e, Vec2 from, float dx, int steps, bool release) {
  // The press gets a frame of its own before the pointer moves.
  e.input.pointerDown(0, from, true);
  e.step(1.0f / 60.0f);
  for (int i = 1; i <= steps; ++i) {
    e.input.beginFrame();
    // Each position is worked out from the start and not added to the last, so no rounding builds
    // up and the last step lands on the full dx. With dx -600 over 20 steps the pointer moves 30
    // pixels a frame.
    e.input.pointerMove(0, from + Vec2(dx * static_cast<float>(i) / static_cast<float>(steps), 0));
    e.step(1.0f / 60.0f);
  }
  // Leaves the finger down, so the caller can look at the row in the middle of a drag.
  if (!release) return;
  e.input.beginFrame();
  e.input.pointerUp(0, from + Vec2(dx, 0));
  // One more step lets the game see the release before the input is cleared for the next gesture.
  e.step(1.0f / 60.0f);
  e.input.beginFrame();
}

TEST(StableCarousel, AFingerDragsTheRowAndItSnapsAndWraps) {
  Engine e;
  scenes::registerBuildList(e.scenes, scenes::SceneConfig{});
  ASSERT_TRUE(e.scenes.loadNow(1));
  e.step(1.0f / 60.0f);
  std::vector<game::MainMenu*> menus;
  e.scenes.active().componentsOf(menus);
  ASSERT_EQ(menus.size(), 1u);
  menus[0]->Button_State();
  // Two seconds for the row to come to rest, so that the card and position noted below are a
  // steady starting point.
  for (int i = 0; i < 120; ++i)
    e.step(1.0f / 60.0f);
  std::vector<game::GameScroller*> scrollers;
  e.scenes.active().componentsOf(scrollers);
  ASSERT_EQ(scrollers.size(), 1u);
  game::GameScroller& g = *scrollers[0];
  ASSERT_EQ(g.bttnLength, 6);
  const int settled = g.minButtonNum;
  // Swipe left by a little over two cards: the row follows the finger, then snaps to the
  // card that ended nearest the centre, two along.
  const Vec2 centre{640.0f, 360.0f};
  const float before = g.panel->anchoredPosition.x;
  drag(e, centre, -600.0f, 20, false);
  EXPECT_TRUE(g.dragging);
  // The 30 allowed here is one frame's travel of this drag, 600 / 20, so the row may trail the
  // finger by a single step.
  EXPECT_NEAR(g.panel->anchoredPosition.x, before - 600.0f, 30.0f);
  // Presses again where the finger already is and moves by 0, which adds no travel and only lets
  // go.
  drag(e, centre - Vec2(600, 0), 0.0f, 1, true);
  EXPECT_FALSE(g.dragging);
  for (int i = 0; i < 180; ++i)
    e.step(1.0f / 60.0f);
  // The index wraps round the six cards: from card 5, two along is card 1.
  EXPECT_EQ(g.minButtonNum, (settled + 2) % 6);
  EXPECT_NEAR(g.distance[static_cast<size_t>(g.minButtonNum)], 0.0f, 1.0f);
  // Keep swiping the same way: cards change ends, so there is always a card to each side.
  for (int round = 0; round < 4; ++round) {
    // Four more swipes of about two cards each pass some eight cards, more than the six there are,
    // so a row that did not wrap would run out.
    drag(e, centre, -600.0f, 12, true);
    for (int i = 0; i < 120; ++i)
      e.step(1.0f / 60.0f);
  }
  int left = 0, right = 0;
  // Counts cards by the sign of their offset, positive as left. One within 1 unit of the centre
  // adds to neither side, so six cards with one centred leave five, split 2 and 3 when the row is
  // balanced.
  for (float d : g.distReposition)
    (d > 0 ? left : right) += std::abs(d) > 1.0f;
  EXPECT_GE(left, 2);
  EXPECT_GE(right, 2);
}

} // namespace
} // namespace gallop::test
