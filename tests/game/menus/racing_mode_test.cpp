/*
 * Checks the quick-race screen: which tracks a stored best position opens, what a closed track
 * says, and which scene a button leads to. The fixture stores the preferences, builds the screen
 * at build index 5 and runs one frame, so tests meet a started component. They press buttons by
 * calling its methods, read the result from the panels and labels, and step the engine before
 * reading the list of loaded scenes.
 */
#include "game/menus/racing_mode.h"

#include "engine/prefs/prefs.h"
#include "engine/runtime/engine.h"
#include "game/audio/game_music.h"
#include "game/state/keys.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace gallop::game {
namespace {

constexpr float Dt = 1.0f / 60.0f;

// Build index 5 holds the quick-race screen; 0 and 2 to 4 are empty scenes.
struct QuickRaceFixture {
  Engine e;
  Racing_Mode* rm = nullptr;
  SceneObject *booster = nullptr, *selection = nullptr, *error = nullptr;
  SceneObject *mountainOpen = nullptr, *mountainClose = nullptr, *snowOpen = nullptr,
              *snowClose = nullptr, *sound = nullptr;
  std::vector<Text*> gold;
  Text* message = nullptr;
  std::vector<std::string> loads;

  explicit QuickRaceFixture(const std::function<void(Prefs&)>& setup = {}, bool withSound = true) {
    // Stored before the scene is built, so the values are already there when the screen runs its
    // first frame.
    if (setup) setup(e.prefs());
    for (auto [index, name] : {std::pair{0, "splash"}, {2, "sand"}, {3, "mountain"}, {4, "snow"}})
      e.scenes.add(index, name, [](Scene& s) { s.create("Empty"); });
    e.scenes.add(5, "QuickRace", [this, withSound](Scene& s) {
      rm = &s.create("RacingMode").add<Racing_Mode>();
      booster = &s.create("PanelBooster");
      selection = &s.create("PanelSelection");
      error = &s.create("PanelError");
      rm->PanelBooster.reset(booster);
      rm->PanelSelection.reset(selection);
      rm->PanelError.reset(error);
      gold.clear();
      for (Handle<Text>* h : {&rm->TextGold, &rm->TextGold1, &rm->TextGold2}) {
        gold.push_back(&s.create("Gold").add<Text>());
        h->reset(gold.back());
      }
      message = &s.create("textError").add<Text>();
      rm->textError.reset(message);
      rm->buttonDesertOpen.reset(&s.create("DesertOpen"));
      mountainOpen = &s.create("MountainOpen");
      mountainClose = &s.create("MountainClose");
      snowOpen = &s.create("SnowOpen");
      snowClose = &s.create("SnowClose");
      rm->buttonMountainOpen.reset(mountainOpen);
      rm->buttonMountainClose.reset(mountainClose);
      rm->buttonSnowOpen.reset(snowOpen);
      rm->buttonSnowClose.reset(snowClose);
      // Unlike the panels, this object is not handed to the component; it is just present in the
      // scene under its name, or left out.
      sound = withSound ? &s.create("Sound") : nullptr;
    });
    EXPECT_TRUE(e.scenes.loadNow(5));
    // Wrapped after build index 5 has loaded, so the screen itself is not in the list. The
    // previous handler is kept and called first, because replacing it would drop what was
    // installed there.
    auto save = e.scenes.onSceneLoaded;
    e.scenes.onSceneLoaded = [this, save](Scene& s) {
      save(s);
      loads.push_back(s.name());
    };
    e.step(Dt);
  }
  std::string visible() const {
    std::string out;
    for (SceneObject* p : {selection, booster, error})
      if (p->activeSelf()) out += (out.empty() ? "" : " ") + p->name();
    return out;
  }
};

TEST(RacingModeTest, UnlockThresholdsAndBestPositions) {
  struct Case {
    int sand, mountain;
    bool mountainOpen, snowOpen;
  };
  // Lower is better and 0 means no position yet. Desert 3 opens the mountain, 4 does not; mountain
  // 2 opens the snow, 3 does not. In {0, 2} the mountain stays closed although 0 is below 3, so a
  // plain "at most 3" check is not enough.
  for (const Case& c : std::vector<Case>{
           {3, 0, true, false}, {4, 0, false, false}, {0, 2, false, true}, {1, 3, true, false}}) {
    SCOPED_TRACE(std::to_string(c.sand) + "/" + std::to_string(c.mountain));
    QuickRaceFixture f([&](Prefs& p) {
      p.setInt(keys::Sand, c.sand);
      p.setInt(keys::Mountain, c.mountain);
    });
    EXPECT_EQ(f.visible(), "PanelSelection");
    EXPECT_EQ(f.mountainOpen->activeSelf(), c.mountainOpen);
    EXPECT_EQ(f.mountainClose->activeSelf(), !c.mountainOpen);
    EXPECT_EQ(f.snowOpen->activeSelf(), c.snowOpen);
    EXPECT_EQ(f.snowClose->activeSelf(), !c.snowOpen);
    EXPECT_EQ(f.gold[0]->text, std::to_string(c.sand));
    EXPECT_EQ(f.gold[1]->text, std::to_string(c.mountain));
    EXPECT_EQ(f.gold[2]->text, "0");
  }
}

TEST(RacingModeTest, ClosedTracksExplainThemselvesInThreeLines) {
  QuickRaceFixture f;
  f.rm->ButtonMountainCloseClick();
  EXPECT_EQ(f.message->text, "Complete Desert Level\nWith Atleast 3rd Pos\nTo UnLock");
  EXPECT_EQ(f.visible(), "PanelError");
  f.rm->ButtonErrorOkClick();
  EXPECT_EQ(f.visible(), "PanelSelection");
  EXPECT_TRUE(f.rm->invoke("ButtonSnowCloseClick"));
  EXPECT_EQ(f.message->text, "Complete Mountain Level\nWith Atleast 2rd Pos\nTo UnLock");
  EXPECT_EQ(f.visible(), "PanelError");
}

TEST(RacingModeTest, OkLoadsTheChosenTrackOnce) {
  QuickRaceFixture f([](Prefs& p) { p.setInt(keys::Sand, 1); });
  EXPECT_EQ(f.rm->chosenTrack(), 0);
  f.rm->ButtonMountainOpenClick();
  EXPECT_EQ(f.visible(), "PanelBooster");
  // The choice is the track's build index, 3 for "mountain"; it was 0 before a track was picked.
  EXPECT_EQ(f.rm->chosenTrack(), 3);
  f.rm->ButtonOkClick();
  // Pressed again before the switch, even after choosing another track: nothing more.
  f.rm->ButtonDesertClick();
  f.rm->ButtonOkClick();
  f.rm->ButtonBackClick();
  // The first step carries out the load; the second gives a wrongly queued desert or splash load
  // the chance to appear in the list.
  f.e.step(Dt);
  f.e.step(Dt);
  EXPECT_EQ(f.loads, std::vector<std::string>{"mountain"});
}

TEST(RacingModeTest, BackLoadsBuildIndexZero) {
  QuickRaceFixture f;
  f.rm->ButtonBackClick();
  f.e.step(Dt);
  EXPECT_EQ(f.loads, std::vector<std::string>{"splash"});
}

TEST(RacingModeTest, RestoreDefaultStartsTheDesertWithAnEmptyStore) {
  QuickRaceFixture f([](Prefs& p) {
    p.setInt(keys::Sand, 1);
    p.setInt(keys::Music, 1);
    p.setString(keys::playerName(0), "Ada");
  });
  f.rm->ButtonRestoreDefaultClick();
  f.e.step(Dt);
  EXPECT_EQ(f.loads, std::vector<std::string>{"sand"});
  // Read after the desert has loaded, so neither the numbers nor the name may survive, and nothing
  // may be written back on the way.
  EXPECT_TRUE(f.e.prefs().values().empty());
}

TEST(RacingModeTest, TheSpeakerMirrorsWhetherTheHolderHasMusic) {
  {
    // No holder at all: the speaker is left as the scene built it.
    QuickRaceFixture f;
    f.e.step(Dt);
    EXPECT_TRUE(f.sound->activeSelf());
  }
  {
    // No "Sound" object: nothing to mirror, nothing fails.
    QuickRaceFixture f({}, false);
    f.e.step(Dt);
    EXPECT_EQ(f.visible(), "PanelSelection");
  }
  QuickRaceFixture f;
  // The holder joins after the screen has started, so the screen has to pick it up in a later
  // frame.
  SceneObject& holder = f.e.scenes.active().create("GameMusic");
  holder.setTag("music");
  auto& gm = holder.add<GameMusic>();
  SceneObject& music = holder.addChild("Music");
  gm.Music.reset(&music);
  f.e.step(Dt);
  f.e.step(Dt);
  EXPECT_TRUE(f.sound->activeSelf());
  music.setActive(false); // switched off still exists: the speaker stays
  f.e.step(Dt);
  EXPECT_TRUE(f.sound->activeSelf());
  // Destroying the object, unlike switching it off, leaves the holder without music, and one step
  // is enough for the speaker to follow.
  f.e.destroy(music);
  f.e.step(Dt);
  EXPECT_FALSE(f.sound->activeSelf());
}

} // namespace
} // namespace gallop::game
