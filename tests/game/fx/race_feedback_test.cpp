// The crash feedback's hint and pose on the race-core fixture (race_fixture.h).

#include "game/fx/race_feedback.h"

#include "tests/game/race/race_fixture.h"

#include <gtest/gtest.h>

#include <memory>

using namespace gallop;
using namespace gallop::game;
using namespace gallop::game::test;

// The hint depends on where the horse was at the crash: on the ground a jump would have helped, in
// the air steering would have.
TEST(RaceFeedbackCrash, TheHintNamesWhatWouldHaveHelped) {
  struct Case {
    bool airborne;
    const char* hint;
  } cases[] = {{false, RaceFeedback::HintJump}, {true, RaceFeedback::HintSteer}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.airborne ? "in the air" : "on the ground");
    Engine e;
    auto scene = std::make_unique<Scene>("sand", 2);
    RaceScene r = buildRace(*scene);
    Text& hint = r.panelFail->addChild("Hint").add<Text>();
    auto& fb = scene->create("RaceFeedback").add<RaceFeedback>();
    fb.horse.reset(r.horse);
    fb.hint.reset(&hint);
    e.scenes.setActive(std::move(scene));
    e.step(Dt);
    if (c.airborne) r.gm->Button_Jump();
    // The jump gets a step of its own, so the horse is already in the air when OnLose is set.
    e.step(Dt);
    r.mv->OnLose = true; // as the obstacle's contact sets it
    for (int i = 0; i < 60; ++i)
      e.step(Dt);
    EXPECT_TRUE(r.panelFail->activeSelf());
    EXPECT_EQ(hint.text, c.hint);
    // A forward y of -0.3 is a nose-down pitch of about 17 degrees.
    EXPECT_LT(r.horse->forward().y, -0.3f) << "the stumble holds after the horse's own steps";
  }
}
