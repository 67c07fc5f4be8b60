/*
 * Checks the main menu by calling its button handlers and reading back the visible panel, the
 * widgets and the stored preferences. Tests build a MenuFixture, whose optional setup fills the
 * store first, because the menu reads it into its widgets at start. From there a handler call
 * changes panels or the store at once, while the music and the loading of a track need further
 * frames through step().
 */
#include "tests/game/menus/menu_fixture.h"

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "game/audio/game_music.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace gallop::game::test {
namespace {

using Setup = std::function<void(Prefs&)>;

// A stored name that is neither empty nor the default "player 0" lets Play skip the name panel.
void named(Prefs& p) { p.setString(keys::playerName(0), "Ada"); }

// One row of the table: starting on the panel in from, the handler named in op must lead to the
// panel in to. An empty setup leaves the store as the fixture makes it.
struct Transition {
  const char* from;
  const char* op;
  Setup setup;
  const char* to;
  const char* track; // the chosen track afterwards
};

TEST(MainMenuTest, TransitionTable) {
  // The open buttons work here without any stored result, since the lock decides which button is
  // shown, not what its handler does. A stored "player 0" counts as no name, so Play asks again.
  const std::vector<Transition> table = {
      {"PanelMenu", "Button_Play", {}, "PanelPlayer", ""},
      {"PanelMenu", "Button_Play", [](Prefs& p) { p.setString("player0name", "player 0"); },
       "PanelPlayer", ""},
      {"PanelMenu", "Button_Play", named, "PanelSelection", ""},
      {"PanelMenu", "Button_Setting", {}, "PanelSetting", ""},
      {"PanelMenu", "Button_State", {}, "PanelState", ""},
      {"PanelMenu", "Button_Exit", {}, "PanelQuitMenu", ""},
      {"PanelMenu", "Button_More", {}, "PanelMenu", ""},
      {"PanelPlayer", "Button_Save", {}, "PanelSelection", ""},
      {"PanelSelection", "Button_DesertOpen", {}, "PanelBoosters", "sand"},
      {"PanelSelection", "Button_MountainOpen", {}, "PanelBoosters", "mountain"},
      {"PanelSelection", "Button_SnowOpen", {}, "PanelBoosters", "snow"},
      {"PanelSelection", "Button_MountainClose", {}, "PanelError", ""},
      {"PanelSelection", "Button_SnowClose", {}, "PanelError", ""},
      {"PanelSelection", "Button_SelectionBack", {}, "PanelMenu", ""},
      {"PanelError", "Button_ErrorOk", {}, "PanelSelection", ""},
      {"PanelSetting", "Button_SettingBack", {}, "PanelMenu", ""},
      {"PanelSetting", "Button_RestoreDefault", {}, "PanelSetting", ""},
      {"PanelSetting", "ToggleMusicClick", {}, "PanelSetting", ""},
      {"PanelQuitMenu", "Button_No", {}, "PanelMenu", ""},
  };
  for (const Transition& t : table) {
    SCOPED_TRACE(std::string(t.from) + " " + t.op);
    MenuFixture f(t.setup);
    ASSERT_EQ(f.visible(), "PanelMenu"); // every visit starts on the main panel
    // PanelShow jumps straight to the starting panel, so a row does not depend on the buttons that
    // normally lead there.
    f.menu->PanelShow(t.from);
    ASSERT_TRUE(f.menu->invoke(t.op));
    EXPECT_EQ(f.visible(), t.to);
    EXPECT_EQ(f.menu->chosenTrack(), t.track);
  }
}

TEST(MainMenuTest, QuitEndsTheGameAndUnknownOperationsAreRefused) {
  MenuFixture f;
  f.menu->Button_Exit();
  f.menu->Button_Yes();
  EXPECT_TRUE(f.e.quitRequested);
  EXPECT_FALSE(f.menu->invoke("Button_Nothing"));
  // PanelShow hides the panels that do not match, so an unknown name leaves none visible.
  f.menu->PanelShow("NoSuchPanel");
  EXPECT_EQ(f.visible(), "");
}

TEST(MainMenuTest, StartShowsTheStoreOnTheTogglesAndNameFields) {
  MenuFixture fresh;
  EXPECT_FALSE(fresh.music->isOn());
  EXPECT_FALSE(fresh.sound->isOn());
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(fresh.names[static_cast<size_t>(i)]->text, "player " + std::to_string(i));
    EXPECT_EQ(fresh.names[static_cast<size_t>(i)]->characterLimit, MainMenu::NameLimit);
  }
  EXPECT_TRUE(fresh.menu->buttonDesertOpen->activeSelf());

  MenuFixture stored([](Prefs& p) {
    p.setInt(keys::Music, 1);
    p.setInt(keys::Sound, 7); // a value the game never writes means off
    p.setString(keys::playerName(3), "Comet");
  });
  EXPECT_TRUE(stored.music->isOn());
  EXPECT_FALSE(stored.sound->isOn());
  EXPECT_EQ(stored.names[3]->text, "Comet");
}

TEST(MainMenuTest, SavingTheName) {
  struct Case {
    std::string typed;
    std::string stored;
    const char* nextPlay;
  };
  // Typing the default "player 0" stores "player", which differs from the default, so the next
  // Play goes on. An empty name is stored as it is and Play asks again. The limit counts
  // characters, not bytes: "équipe du désert" is 16 characters but 18 bytes in UTF-8. The space at
  // the end of the cut "Thunderhoof the " stays.
  const std::vector<Case> cases = {
      {"Ada", "Ada", "PanelSelection"},
      {"player 0", "player", "PanelSelection"},
      {"", "", "PanelPlayer"},
      // Longer than a name field takes: cut at 16 characters, whole characters kept.
      {"Thunderhoof the Great", "Thunderhoof the ", "PanelSelection"},
      {"\xC3\xA9quipe du d\xC3\xA9sert long", "\xC3\xA9quipe du d\xC3\xA9sert", "PanelSelection"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    MenuFixture f;
    f.menu->Button_Play();
    f.typed->text = c.typed;
    f.menu->Button_Save();
    // The fallback "?" tells a stored empty name from a missing key.
    EXPECT_EQ(f.prefs().getString(keys::playerName(0), "?"), c.stored);
    EXPECT_FALSE(f.prefs().dirty()); // saved
    // The settings screen then shows the saved name, and its SAVE & BACK keeps it.
    EXPECT_EQ(f.names[0]->text, c.stored);
    f.menu->Button_SettingBack();
    EXPECT_EQ(f.prefs().getString(keys::playerName(0), "?"), c.stored);
    f.menu->Button_SelectionBack();
    f.menu->Button_Play();
    EXPECT_EQ(f.visible(), c.nextPlay);
  }
}

TEST(MainMenuTest, SettingBackStoresTheSixNames) {
  MenuFixture f;
  for (int i = 0; i < 6; ++i)
    f.names[static_cast<size_t>(i)]->text = "Horse" + std::to_string(i);
  // Text set from code can be longer than the field's limit, so the cut to 16 characters, A to P,
  // has to be made by the time the name is stored.
  f.names[5]->text = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  f.menu->Button_SettingBack();
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(f.prefs().getString(keys::playerName(i)), "Horse" + std::to_string(i));
  EXPECT_EQ(f.prefs().getString(keys::playerName(5)), "ABCDEFGHIJKLMNOP");
  EXPECT_FALSE(f.prefs().dirty());
}

TEST(MainMenuTest, UnlockThresholdsAndBestPositions) {
  struct Case {
    int sand, mountain, snow;
    bool mountainOpen, snowOpen;
  };
  // Mountain opens with a best sand position of 1 to 3, and snow with a mountain position of 1 or
  // 2. A 0 keeps the next track closed, although it is below the limit. The snow position opens
  // nothing and is only displayed, as the 5 shows.
  const std::vector<Case> cases = {
      {3, 0, 0, true, false}, {4, 0, 0, false, false}, {0, 0, 0, false, false},
      {1, 2, 5, true, true},  {2, 3, 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.sand) + "/" + std::to_string(c.mountain));
    MenuFixture f([&](Prefs& p) {
      p.setInt(keys::Sand, c.sand);
      p.setInt(keys::Mountain, c.mountain);
      p.setInt(keys::Snow, c.snow);
    });
    EXPECT_EQ(f.mountainOpen->activeSelf(), c.mountainOpen);
    EXPECT_EQ(f.mountainClose->activeSelf(), !c.mountainOpen);
    EXPECT_EQ(f.snowOpen->activeSelf(), c.snowOpen);
    EXPECT_EQ(f.snowClose->activeSelf(), !c.snowOpen);
    EXPECT_EQ(f.gold[0]->text, std::to_string(c.sand));
    EXPECT_EQ(f.gold[1]->text, std::to_string(c.mountain));
    EXPECT_EQ(f.gold[2]->text, std::to_string(c.snow));
  }
}

TEST(MainMenuTest, ClosedTracksShowTheirMessages) {
  MenuFixture f;
  f.menu->Button_MountainClose();
  EXPECT_EQ(f.error->text, "Complete Desert Level With Atleast 3rd Position To UnLock");
  // Both messages share one text, so this one replaces the first.
  f.menu->Button_SnowClose();
  EXPECT_EQ(f.error->text, "Complete Mountain Level With Atleast 2rd Position To UnLock");
  EXPECT_EQ(f.visible(), "PanelError");
}

TEST(MainMenuTest, TogglesStoreTheirSwitchAtOnce) {
  MenuFixture f;
  f.music->setIsOn(true);
  EXPECT_EQ(f.prefs().getInt(keys::Music), 1);
  // Switching on first makes the switch off a real change. The fallback 9 below shows that the 0
  // was written and is not just a missing key.
  f.sound->setIsOn(true);
  f.sound->setIsOn(false);
  EXPECT_EQ(f.prefs().getInt(keys::Sound, 9), 0);
  EXPECT_FALSE(f.prefs().dirty());
}

// A holder of the menu music in the persistent scene, as the menu scene would leave it.
AudioSource* placeHolder(Engine& e) {
  SceneObject& holder = e.scenes.active().create("GameMusic");
  holder.setTag("music");
  auto& gm = holder.add<GameMusic>();
  SceneObject& music = holder.addChild("Music");
  auto& source = music.add<AudioSource>();
  // Music is the child rather than the holder, so silencing it leaves the object that carries
  // GameMusic active.
  gm.Music.reset(&music);
  return &source;
}

TEST(MainMenuTest, RestoreDefaultRefreshesAtOnceSavesAndSilencesTheMusicNextFrame) {
  // The process id keeps test runs going on at the same time from sharing one directory.
  const auto dir =
      std::filesystem::temp_directory_path() / ("gallop-menu-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "prefs.json";
  std::filesystem::remove(file);
  MenuFixture f;
  // The fixture's menu has already started on the old store, so the toggle, the name and the track
  // buttons are brought in line by hand below. The reference to the preferences must be taken
  // after this call, which replaces the object.
  f.e.setPrefs(std::make_unique<Prefs>(file));
  Prefs& p = f.prefs();
  p.setInt(keys::Sand, 2);
  p.setInt(keys::Mountain, 1);
  p.setInt(keys::Music, 1);
  p.setString(keys::playerName(0), "Ada");
  ASSERT_TRUE(p.save());
  placeHolder(f.e);
  // Set without notifying, so that the toggle's handler does not write to the store under test.
  f.music->setIsOnWithoutNotify(true);
  f.names[0]->text = "Ada";
  // Sand 2 and mountain 1 are within the unlock limits, so this refresh opens both tracks.
  f.menu->PanelSelectionSetting();
  f.step();
  SceneObject* music = GameMusic::instance->Music.get();
  ASSERT_TRUE(music->activeSelf());
  ASSERT_TRUE(f.mountainOpen->activeSelf());

  f.menu->PanelShow("PanelSetting");
  f.menu->Button_RestoreDefault();
  EXPECT_EQ(f.visible(), "PanelSetting");
  EXPECT_FALSE(f.mountainOpen->activeSelf());
  EXPECT_TRUE(f.mountainClose->activeSelf());
  EXPECT_FALSE(f.snowOpen->activeSelf());
  for (Text* t : f.gold)
    EXPECT_EQ(t->text, "0");
  // The toggle and the fields keep what they showed; the music follows the store next frame.
  EXPECT_TRUE(f.music->isOn());
  EXPECT_EQ(f.names[0]->text, "Ada");
  EXPECT_TRUE(music->activeSelf());
  f.step();
  EXPECT_FALSE(music->activeSelf());

  // The emptied store is on disk already: a kill now cannot bring the old one back.
  Prefs reread(file);
  ASSERT_TRUE(reread.load());
  EXPECT_TRUE(reread.values().empty());
  std::filesystem::remove_all(dir);
}

TEST(MainMenuTest, ExitAsksForAnAdvertEvenWhenTheAnswerIsNo) {
  MenuFixture f;
  f.menu->Button_Exit();
  // IsToggle alternates with each Exit, 1 and then 0, and goes with the kind of advert asked for.
  // The request is made on Exit itself, before Yes or No.
  EXPECT_EQ(f.prefs().getInt(keys::IsToggle), 1); // an interstitial was asked for
  f.menu->Button_No();
  EXPECT_EQ(f.visible(), "PanelMenu");
  f.menu->Button_Exit();
  EXPECT_EQ(f.prefs().getInt(keys::IsToggle, 9), 0); // then a rewarded advert
  EXPECT_EQ(f.visible(), "PanelQuitMenu");
}

TEST(MainMenuTest, MoreGamesOpensOnlyHttpsAddresses) {
  struct Case {
    const char* url;
    bool opens;
  };
  const std::vector<Case> cases = {
      {"https://example.org/more-games", true},
      {"http://example.org/more-games", false},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"", false},
      {"https://", false},
      {"https://example.org/a b", false},
      {"https://example.org/\n--flag", false},
      {"HTTPS://example.org", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    MenuFixture f;
    std::vector<std::string> opened;
    f.e.openUrl = [&](const std::string& u) { opened.push_back(u); };
    f.menu->moreGamesUrl = c.url;
    LogCapture log;
    f.menu->Button_More();
    EXPECT_EQ(opened.size(), c.opens ? 1u : 0u);
    EXPECT_EQ(log.contains("more-games link refused"), !c.opens);
    EXPECT_EQ(f.visible(), "PanelMenu");
  }
}

TEST(MainMenuTest, ConfirmLoadsTheChosenTrackOnceThroughTheLoadingPanel) {
  MenuFixture f(named);
  std::vector<std::string> loads;
  auto save = f.e.scenes.onSceneLoaded;
  f.e.scenes.onSceneLoaded = [&](Scene& s) {
    // The callback already in place is kept and called first, so listening here takes nothing away
    // from the load.
    save(s);
    loads.push_back(s.name());
  };
  f.menu->Button_Play();
  f.menu->Button_MountainOpen();
  f.menu->Button_BoostOk();
  EXPECT_EQ(f.visible(), "PanelLoading");
  EXPECT_TRUE(f.menu->loading());
  // While it loads: a second confirm, or another track button, starts nothing else.
  f.step();
  f.menu->Button_BoostOk();
  // This button would normally choose snow and show the boosters; while a track is loading it
  // changes neither.
  f.menu->Button_SnowOpen();
  EXPECT_EQ(f.visible(), "PanelLoading");
  EXPECT_EQ(f.menu->chosenTrack(), "mountain");
  float seen = 0.0f;
  // The highest value is recorded as it happens, because the menu and its bar may be gone once the
  // track has taken over.
  f.slider->onValueChanged.push_back([&](float v) { seen = std::max(seen, v); });
  for (int i = 0; i < 30 && loads.empty(); ++i)
    f.step();
  EXPECT_EQ(seen, 1.0f); // the bar shows full before the track takes over
  ASSERT_EQ(loads, std::vector<std::string>{"mountain"});
  // Further frames would reveal a second load started by the second confirm.
  f.step(5);
  EXPECT_EQ(loads.size(), 1u);
  EXPECT_EQ(f.e.scenes.activeName(), "mountain");
}

} // namespace
} // namespace gallop::game::test
