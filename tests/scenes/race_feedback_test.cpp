// The race feedback on the real desert track: booster pickups, a crash and the finish.

#include "engine/camera/camera.h"
#include "engine/camera/chase_camera.h"
#include "engine/fx/particle_system.h"
#include "engine/prefs/prefs.h"
#include "engine/runtime/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "game/autopilot/autopilot.h"
#include "game/cameras/camera_follow.h"
#include "game/fx/circle_progress.h"
#include "game/fx/race_feedback.h"
#include "game/race/movement.h"
#include "game/standings/stats.h"
#include "game/state/keys.h"
#include "scenes/build_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace gallop;
using namespace gallop::game;

namespace {

// Drives the desert track frame by frame and checks the rings, texts, camera and particles that
// answer a booster, a crash and the finish. `FeedbackRace` loads the scene, adds an autopilot on
// request and keeps the scene's `RaceFeedback`. The tests wait with `runUntil` for a state of the
// horse or a panel and then read the result; a condition that is always false just lets time pass.
// The two `RaceEffects` tests use an engine of their own, for the scenery of each track and for
// the countdown switch in the menu scene.
constexpr float Dt = 1.0f / 60.0f;

struct FeedbackRace {
  Engine e;
  RaceFeedback* fb = nullptr;
  // The seed is set before the load so that a race can be repeated. One step runs before the
  // search, and `fb` stays null if the scene has no `RaceFeedback`.
  explicit FeedbackRace(bool pilot, std::uint64_t seed = 1) {
    e.random.seed(seed);
    scenes::registerBuildList(e.scenes, scenes::SceneConfig{});
    EXPECT_TRUE(e.scenes.loadNow(2));
    if (pilot) e.scenes.active().create("Autopilot").add<Autopilot>();
    e.step(Dt);
    std::vector<RaceFeedback*> found;
    e.scenes.active().componentsOf(found);
    fb = found.empty() ? nullptr : found.front();
  }
  // Steps until `done` holds or `seconds` pass; true when it held.
  template <class F> bool runUntil(F done, float seconds) {
    // The condition is tested after each step, so at least one frame passes even if it already
    // held on entry.
    for (int i = 0; i < static_cast<int>(seconds / Dt); ++i) {
      e.input.beginFrame();
      e.step(Dt);
      if (done()) return true;
    }
    return false;
  }
  // Gives null both when no object has the name and when the object carries no `Text`.
  Text* text(const char* name) {
    SceneObject* o = e.find(name);
    return o ? o->get<Text>() : nullptr;
  }
};

} // namespace

TEST(RaceFeedback, PlaceTexts) {
  const char* expected[] = {"1st!", "2nd", "3rd", "4th", "5th", "6th"};
  for (int place = 1; place <= 6; ++place)
    EXPECT_EQ(RaceFeedback::placeText(place), expected[place - 1]);
}

TEST(RaceFeedback, EachBoosterGetsAFreshRingASparkleAndAWiderView) {
  FeedbackRace race(true);
  ASSERT_NE(race.fb, nullptr);
  Movement* horse = Movement::Instance.get();
  Camera* cam = race.e.findWithTag("MainCamera")->get<Camera>();
  const float baseFov = cam->fieldOfView;
  ASSERT_TRUE(race.runUntil([&] { return horse->boosterCount >= 1; }, 120.0f))
      << "seed 1 passes a booster";
  // The wait ends in the very step that raises the count; one more step lets the feedback answer
  // it.
  race.e.step(Dt);
  SceneObject* first = race.fb->ring();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->parent(), &horse->object());
  race.e.step(Dt);
  ASSERT_NE(first->get<CircleProgress>(), nullptr);
  EXPECT_GT(first->get<CircleProgress>()->level(), 0.0f);
  EXPECT_FALSE(
      horse->object().findDescendant("PickupBurst")->get<ParticleSystem>()->particles().empty());
  // The condition never holds, so this simply plays one second and gives the view time to widen.
  race.runUntil([] { return false; }, 1.0f);
  EXPECT_GT(cam->fieldOfView, baseFov + 5.0f) << "wider while boosting";

  const int count = horse->boosterCount;
  // The ring may be destroyed during the wait. The handle can still be tested afterwards, where
  // the raw pointer would dangle.
  Handle<SceneObject> firstRing(first);
  // A second booster within the boost is not certain. The wait ends at a new pickup or when the
  // timer reaches 5, and only the pickup leads to the checks on the replaced ring.
  if (race.runUntil([&] { return horse->boosterCount > count || horse->timer >= 5.0f; }, 10.0f) &&
      horse->boosterCount > count) {
    race.e.step(Dt);
    EXPECT_FALSE(firstRing) << "the old ring goes";
    EXPECT_NE(race.fb->ring(), nullptr);
  }
  race.runUntil([&] { return horse->timer >= 5.5f; }, 20.0f);
  race.e.step(Dt);
  EXPECT_EQ(race.fb->ring(), nullptr) << "no ring once the boost is over";
  // The view eases back rather than jumping, so it gets two seconds before it is compared with the
  // starting value.
  race.runUntil([] { return false; }, 2.0f);
  EXPECT_NEAR(cam->fieldOfView, baseFov, 0.5f);
}

TEST(RaceFeedback, ACrashOnTheGroundStumblesAndSaysJumpEarlier) {
  // With no autopilot nothing makes the horse jump, so it gallops into an obstacle.
  FeedbackRace race(false);
  ASSERT_TRUE(race.runUntil(
      [&] {
        SceneObject* p = race.e.find("PanelFail");
        return p && p->activeInHierarchy();
      },
      120.0f));
  Movement* horse = Movement::Instance.get();
  race.runUntil([] { return false; }, 1.0f); // the lost race stands at time scale 0
  EXPECT_EQ(race.e.time.timeScale, 0.0f);
  EXPECT_EQ(race.text("Hint")->text, RaceFeedback::HintJump);
  // The forward vector has length 1, so a y below -0.3 means a pitch of more than about 17
  // degrees.
  EXPECT_LT(horse->object().forward().y, -0.3f) << "pitched nose down";
}

TEST(RaceFeedback, TheFinishShowsPlaceTimeConfettiAndTheFollowCamera) {
  FeedbackRace race(true);
  Movement* horse = Movement::Instance.get();
  // Either finish flag ends this wait. The time text and the camera change are checked only after
  // the later wait for `OnDisplay` itself.
  ASSERT_TRUE(race.runUntil([&] { return horse->Onreach || horse->OnDisplay; }, 150.0f));
  race.runUntil([] { return false; }, 0.1f);
  Text* banner = race.text("TextBanner");
  ASSERT_NE(banner, nullptr) << "the banner shows";
  std::vector<Stats*> boards;
  race.e.scenes.active().componentsOf(boards);
  ASSERT_FALSE(boards.empty());
  // The place comes from the standings, so the banner is checked against a separate source.
  int place = 0;
  for (int k = 1; k <= 6; ++k)
    if (boards.front()->identity(k) == "HORSE") place = k;
  ASSERT_GT(place, 0);
  EXPECT_EQ(banner->text, RaceFeedback::placeText(place));
  EXPECT_GT(race.e.findWithTag("MainCamera")
                ->findDescendant("Confetti")
                ->get<ParticleSystem>()
                ->emissionRate,
            0.0f);

  ASSERT_TRUE(race.runUntil([&] { return horse->OnDisplay; }, 10.0f));
  race.e.step(Dt);
  Text* mine = race.text("TextYourTime");
  ASSERT_NE(mine, nullptr);
  // A search backwards from position 0 can match only at the very start, so the result 0 means the
  // text has this prefix.
  EXPECT_EQ(mine->text.rfind("YOUR TIME\n", 0), 0u) << mine->text;
  SceneObject* cam = race.e.findWithTag("MainCamera");
  EXPECT_FALSE(cam->get<ChaseCamera>()->enabled());
  EXPECT_TRUE(cam->get<CameraFollow>()->enabled());

  // The right button brings the camera closer to the horse, and it stays there.
  race.runUntil([] { return false; }, 3.0f);
  // The camera has had three seconds to settle, so the difference measured below comes from the
  // button and not from the change of camera.
  const float before = distance(cam->position(), horse->object().position());
  // Press and release lie in separate frames, each opened by `beginFrame`, so the step between
  // them sees the button held.
  race.e.input.beginFrame();
  race.e.input.pointerDown(-2, {100, 100}, false, true);
  race.e.step(Dt);
  race.e.input.beginFrame();
  race.e.input.pointerUp(-2, {100, 100});
  race.runUntil([] { return false; }, 2.0f);
  const float after = distance(cam->position(), horse->object().position());
  EXPECT_LT(after, before - 3.0f);
  // The minimum is 7, and the margin of 0.7 accepts anything from 6.3 up.
  EXPECT_GE(after, 7.0f - 0.7f) << "stops at its minimum distance";
}

TEST(RaceEffects, EveryTrackHasDriftingSceneryAndDustBehindThePlayer) {
  for (int track : {2, 3, 4}) {
    SCOPED_TRACE(track);
    Engine e;
    scenes::registerBuildList(e.scenes, scenes::SceneConfig{});
    ASSERT_TRUE(e.scenes.loadNow(track));
    e.step(Dt);
    SceneObject* drift = e.find("Drift");
    ASSERT_NE(drift, nullptr);
    ASSERT_FALSE(drift->children().empty());
    SceneObject& first = *drift->children().front();
    for (int i = 0; i < 240; ++i) // past the countdown
      e.step(Dt);
    // The track runs towards lower z, so the old value minus the new one is positive. The 60 steps
    // make one second, which turns the distance into a speed: between 1 and 10 units a second
    // passes.
    const float z0 = first.position().z;
    for (int i = 0; i < 60; ++i)
      e.step(Dt);
    const float moved = z0 - first.position().z;
    EXPECT_GT(moved, 1.0f) << "drifts down the track at a speed that reads";
    EXPECT_LT(moved, 10.0f) << "slower than the horses";
    EXPECT_NE(Movement::Instance->object().findDescendant("Dust"), nullptr);
  }
}

TEST(RaceEffects, TheSettingsSwitchTurnsTheCountdownOff) {
  Engine e;
  scenes::registerBuildList(e.scenes, scenes::SceneConfig{});
  ASSERT_TRUE(e.scenes.loadNow(1));
  e.step(Dt);
  SceneObject* o = nullptr;
  e.scenes.active().forEachObject([&](SceneObject& x) {
    if (x.name() == "ToggleCountdown") o = &x;
  });
  ASSERT_NE(o, nullptr);
  Toggle* t = o->get<Toggle>();
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->isOn()) << "on by default";
  t->onPointerClick();
  // The fallback 1 differs from the expected 0, so a switch that stored nothing would fail here.
  EXPECT_EQ(e.prefs().getInt(std::string(keys::Countdown), 1), 0);

  // RESTORE DEFAULT puts the switch back on with the store.
  SceneObject* settings = nullptr;
  SceneObject* confirm = nullptr;
  SceneObject* yes = nullptr;
  e.scenes.active().forEachObject([&](SceneObject& x) {
    if (x.name() == "PanelSetting") settings = &x;
    if (x.name() == "ConfirmRestore") confirm = &x;
    if (x.name() == "Button_RestoreYes") yes = &x;
  });
  ASSERT_TRUE(settings && confirm && yes);
  // The panels are opened directly instead of through their buttons; only the confirming click is
  // under test.
  settings->setActive(true);
  confirm->setActive(true);
  yes->get<Button>()->click();
  EXPECT_TRUE(t->isOn());
  // The restore has put the countdown back on, so it is switched off again for the race below.
  t->onPointerClick();
  ASSERT_FALSE(t->isOn());

  ASSERT_TRUE(e.scenes.loadNow(2));
  e.step(Dt);
  e.step(Dt);
  // A running countdown would hold the time scale at 0, so 1 after two steps shows that there is
  // none.
  EXPECT_EQ(e.time.timeScale, 1.0f) << "the race starts at once";
  EXPECT_EQ(e.find("TextCountdown"), nullptr) << "no number shows";
}
