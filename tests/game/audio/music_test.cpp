/*
 * Checks two separate ways of controlling music: a holder that survives scene loads and stays the
 * only one, and a manager that drives a source, the listeners and on/off indicators from stored
 * texts. The fixtures build scenes in code and write preferences before the components start,
 * since the starting state depends on them. The clip is silent, so results are read from the
 * source's state. Button calls change the store and indicators at once, but the source and
 * listeners follow on the next step.
 */
#include "game/audio/dont_destroy.h"
#include "game/audio/game_music.h"
#include "game/audio/menu_music_mute.h"
#include "game/audio/music_manager.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/prefs/prefs.h"
#include "engine/runtime/engine.h"
#include "game/state/keys.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace gallop::game {
namespace {

constexpr float Dt = 1.0f / 60.0f;

// 88,200 zero samples: a clip with real length for the source to play, but nothing to hear.
std::shared_ptr<AudioClip> silentClip() {
  auto clip = std::make_shared<AudioClip>();
  clip->name = "music";
  clip->samples.assign(44100 * 2, 0);
  return clip;
}

// The music holder as a scene builds it: tagged "music", its music object below it.
void addHolder(Scene& s) {
  SceneObject& holder = s.create("GameMusic");
  holder.setTag("music");
  auto& gm = holder.add<GameMusic>();
  SceneObject& music = holder.addChild("Music");
  auto& source = music.add<AudioSource>();
  source.clip = silentClip();
  source.loop = true;
  // The music sits on a child object, so it can be switched off while the holder itself stays
  // active.
  gm.Music.reset(&music);
}

// 1 "MainMenu" holds a holder; 2 "sand" holds a scene with music of its own.
struct HolderFixture {
  Engine e;
  explicit HolderFixture(int music) {
    e.prefs().setInt(keys::Music, music);
    // The builder runs on each load, so every return to scene 1 makes another holder. That is how
    // the duplicate arises.
    e.scenes.add(1, "MainMenu", [](Scene& s) { addHolder(s); });
    e.scenes.add(2, "sand", [](Scene& s) { s.create("RaceMusic").add<MenuMusicMute>(); });
  }
  // Looks in both scenes, because the surviving holder lives in the persistent one while a
  // duplicate appears in the active one.
  int holders() {
    return e.scenes.active().countWithTag("music") + e.scenes.persistent().countWithTag("music");
  }
  // Goes through the registered holder, so call it only once a holder has started.
  AudioSource* source() { return GameMusic::instance->Music->get<AudioSource>(); }
};

TEST(GameMusicTest, ASecondHolderDestroysItselfAndTheFirstStaysRegistered) {
  HolderFixture f(1);
  EXPECT_TRUE(f.e.scenes.loadNow(1));
  f.e.step(Dt);
  GameMusic* first = GameMusic::instance.get();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->object().survivesLoads());
  EXPECT_TRUE(first->Music->activeSelf());
  for (int visit = 0; visit < 2; ++visit) {
    f.e.scenes.load(1);
    // The first step carries out the switch; the second gives the new holder a frame to wake and
    // remove itself.
    f.e.step(Dt);
    f.e.step(Dt);
    EXPECT_EQ(f.holders(), 1);
    EXPECT_EQ(GameMusic::instance.get(), first);
    EXPECT_TRUE(f.source()->isPlaying());
  }
}

TEST(GameMusicTest, MusicOffNeverSoundsAtStart) {
  // Only 1 is used as "on" in these tests; 2 shows that another nonzero value also counts as off.
  for (int music : {0, 2}) {
    HolderFixture f(music);
    EXPECT_TRUE(f.e.scenes.loadNow(1));
    f.e.step(Dt);
    ASSERT_TRUE(GameMusic::instance);
    EXPECT_FALSE(GameMusic::instance->Music->activeSelf());
    EXPECT_FALSE(f.source()->isPlaying());
    EXPECT_FALSE(f.source()->takeRestart()); // nothing was started, not even for a frame
  }
}

TEST(GameMusicTest, ASceneWithItsOwnMusicKeepsTheMenuMusicOff) {
  HolderFixture f(1);
  EXPECT_TRUE(f.e.scenes.loadNow(1));
  f.e.step(Dt);
  ASSERT_TRUE(f.source()->isPlaying());
  f.e.scenes.load(2);
  f.e.step(Dt);
  f.e.step(Dt);
  EXPECT_FALSE(GameMusic::instance->Music->activeSelf());
  EXPECT_FALSE(f.source()->isPlaying());
}

TEST(DontDestroyTest, ItsObjectSurvivesLoads) {
  Engine e;
  e.scenes.add(1, "a", [](Scene& s) { s.create("Keeper").add<DontDestroy>(); });
  e.scenes.add(2, "b", [](Scene& s) { s.create("Other"); });
  EXPECT_TRUE(e.scenes.loadNow(1));
  e.step(Dt);
  e.scenes.load(2);
  e.step(Dt);
  EXPECT_NE(e.find("Keeper"), nullptr);
  EXPECT_EQ(e.scenes.activeName(), "b");
}

// A scene with a MusicManager, its four indicators and two listeners.
struct ManagerFixture {
  Engine e;
  MusicManager* mm = nullptr;
  AudioSource* source = nullptr;
  // Plain pointers into the scene, which the engine owns after setActive. Moving the unique_ptr
  // does not move the scene, so they stay valid.
  SceneObject *soundOn, *soundOff, *musicOn, *musicOff;
  AudioListener *ears, *moreEars;

  // A null argument leaves its key unwritten, which is how a first run is set up.
  explicit ManagerFixture(const char* musicOnText = nullptr, const char* soundOnText = nullptr) {
    if (musicOnText) e.prefs().setString(keys::MusicOn, musicOnText);
    if (soundOnText) e.prefs().setString(keys::SoundOn, soundOnText);
    auto s = std::make_unique<Scene>("sand", 2);
    SceneObject& o = s->create("MusicManager");
    source = &o.add<AudioSource>();
    source->clip = silentClip();
    source->loop = true;
    // With this off, a playing source can only be the manager's doing.
    source->playOnEnable = false;
    mm = &o.add<MusicManager>();
    soundOn = &s->create("SoundOn");
    soundOff = &s->create("SoundOff");
    musicOn = &s->create("MusicOn");
    musicOff = &s->create("MusicOff");
    mm->SoundOn.reset(soundOn);
    mm->SoundOff.reset(soundOff);
    mm->MusicOn.reset(musicOn);
    mm->MusicOff.reset(musicOff);
    ears = &s->create("Camera").add<AudioListener>();
    moreEars = &s->create("Listener").add<AudioListener>();
    // The scene becomes active only when fully wired, so the manager starts with all its
    // references set.
    e.scenes.setActive(std::move(s));
    e.step(Dt);
  }
  // "-" stands for a missing key, so it can't be mistaken for a stored text.
  std::string stored(std::string_view key) { return std::string(e.prefs().getString(key, "-")); }
};

TEST(MusicManagerTest, FirstRunStoresTrueTrueShowsOnAndPlays) {
  ManagerFixture f;
  EXPECT_EQ(f.stored(keys::MusicOn), "True");
  EXPECT_EQ(f.stored(keys::SoundOn), "True");
  // The defaults were not only set but also saved.
  EXPECT_FALSE(f.e.prefs().dirty());
  EXPECT_TRUE(f.soundOn->activeSelf());
  EXPECT_FALSE(f.soundOff->activeSelf());
  EXPECT_TRUE(f.musicOn->activeSelf());
  EXPECT_FALSE(f.musicOff->activeSelf());
  EXPECT_TRUE(f.source->isPlaying());
  EXPECT_TRUE(f.ears->enabled());
  EXPECT_TRUE(f.moreEars->enabled());
}

TEST(MusicManagerTest, StartKeepsFalseAndNormalisesAnythingElse) {
  // "False" is kept as it is, while "maybe" is neither accepted text and becomes "True".
  ManagerFixture f("False", "maybe");
  EXPECT_EQ(f.stored(keys::MusicOn), "False");
  EXPECT_EQ(f.stored(keys::SoundOn), "True");
  EXPECT_FALSE(f.source->isPlaying());
  EXPECT_TRUE(f.musicOff->activeSelf());
}

TEST(MusicManagerTest, MusicButtonPausesOnTheNextFrameAndPlaysAgain) {
  ManagerFixture f;
  f.mm->MusicOnOff();
  EXPECT_EQ(f.stored(keys::MusicOn), "False");
  EXPECT_TRUE(f.musicOff->activeSelf());
  EXPECT_FALSE(f.musicOn->activeSelf());
  EXPECT_TRUE(f.source->isPlaying()); // the frame's update has not run yet
  f.e.step(Dt);
  EXPECT_TRUE(f.source->isPaused());
  // Calling by name reaches the same toggle as the direct call, so this second press turns the
  // music back on.
  EXPECT_TRUE(f.mm->invoke("MusicOnOff"));
  EXPECT_EQ(f.stored(keys::MusicOn), "True");
  f.e.step(Dt);
  EXPECT_TRUE(f.source->isPlaying());
  EXPECT_FALSE(f.e.prefs().dirty());
}

TEST(MusicManagerTest, SoundButtonSwitchesEveryListener) {
  ManagerFixture f;
  f.mm->SoundOnOff();
  EXPECT_EQ(f.stored(keys::SoundOn), "False");
  f.e.step(Dt);
  EXPECT_FALSE(f.ears->enabled());
  EXPECT_FALSE(f.moreEars->enabled());
  EXPECT_TRUE(f.soundOff->activeSelf());
  EXPECT_TRUE(f.mm->invoke("SoundOnOff"));
  EXPECT_EQ(f.stored(keys::SoundOn), "True");
  f.e.step(Dt);
  EXPECT_TRUE(f.ears->enabled());
  EXPECT_TRUE(f.moreEars->enabled());
}

TEST(MusicManagerTest, AnUnknownTextLeavesTheButtonsAndListenersAlone) {
  ManagerFixture f;
  f.e.prefs().setString(keys::SoundOn, "yes");
  f.e.prefs().setString(keys::MusicOn, "");
  // Saving first clears the dirty flag, so if it is set later, a button wrote something.
  ASSERT_TRUE(f.e.prefs().save());
  f.mm->SoundOnOff();
  f.mm->MusicOnOff();
  f.e.step(Dt);
  EXPECT_EQ(f.stored(keys::SoundOn), "yes");
  EXPECT_EQ(f.stored(keys::MusicOn), "");
  EXPECT_FALSE(f.e.prefs().dirty());
  EXPECT_TRUE(f.ears->enabled());
  EXPECT_TRUE(f.source->isPlaying());
  // A name the manager does not know is answered with false.
  EXPECT_FALSE(f.mm->invoke("Nothing"));
}

} // namespace
} // namespace gallop::game
