/*
 * Checks clip playback, cross-fading, looping and rejection of unknown clip names by stepping a
 * real engine in fixed time steps. Each test builds its own fixture, starts a clip, runs a number
 * of frames and compares clip times and blend weight with values worked out from frames times
 * step. Calls made between runs show their effect on time only in the frames that follow.
 */
#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/runtime/engine.h"

#include <gtest/gtest.h>

using namespace gallop;

namespace {

constexpr float Dt = 0.05f;

// A horse with the three clips the race uses.
struct AnimFixture {
  Engine e;
  Animator* anim = nullptr;
  AnimFixture() {
    auto s = std::make_unique<Scene>("fixture", 0);
    anim = &s->create("Horse").add<Animator>();
    anim->clips = {
        {"horse_Idle", 2.0f, true}, {"horse_galloping", 0.6f, true}, {"horse_jump", 0.8f, false}};
    // Moving the unique_ptr hands the scene to the engine without relocating it, so the raw anim
    // pointer stays valid while that scene lives.
    e.scenes.setActive(std::move(s));
    e.step(Dt); // wake
  }
  void run(int frames) {
    for (int i = 0; i < frames; ++i)
      e.step(Dt);
  }
};

} // namespace

TEST(Animator, CrossFadeRampsOverItsDurationWhileThePreviousClipAdvances) {
  AnimFixture f;
  f.anim->play("horse_galloping");
  f.run(2); // galloping 0.1 s in
  f.anim->crossFade("horse_jump", 0.3f);
  EXPECT_EQ(f.anim->currentClip(), "horse_jump");
  EXPECT_EQ(f.anim->previousClip(), "horse_galloping");
  EXPECT_FLOAT_EQ(f.anim->blendWeight(), 0.0f);
  EXPECT_FLOAT_EQ(f.anim->clipTime(), 0.0f);

  // 3 frames add 0.15 s: half of the 0.3 s fade, and 0.1 + 0.15 = 0.25 s on the old clip.
  f.run(3);
  EXPECT_NEAR(f.anim->blendWeight(), 0.5f, 1e-4f);
  EXPECT_NEAR(f.anim->previousClipTime(), 0.25f, 1e-4f) << "the old clip keeps advancing";
  EXPECT_NEAR(f.anim->clipTime(), 0.15f, 1e-4f);

  f.run(3);
  EXPECT_FLOAT_EQ(f.anim->blendWeight(), 1.0f);
  f.run(5);
  EXPECT_FLOAT_EQ(f.anim->blendWeight(), 1.0f) << "stays at 1 after the fade";
  EXPECT_EQ(f.anim->previousClip(), "horse_galloping");
}

TEST(Animator, CrossFadingToThePlayingClipLetsItPlayOn) {
  AnimFixture f;
  f.anim->play("horse_Idle");
  // The horse cross-fades every frame; the clip must not restart and the fade must run on.
  f.anim->crossFade("horse_galloping");
  for (int i = 0; i < 4; ++i) {
    f.run(1);
    // Called after the step, so a restart would leave the clip time at 0 instead of 4 x 0.05 = 0.2
    // s.
    f.anim->crossFade("horse_galloping");
  }
  EXPECT_NEAR(f.anim->clipTime(), 0.2f, 1e-4f);
  EXPECT_NEAR(f.anim->blendWeight(), 0.2f / 0.3f, 1e-4f);
  EXPECT_EQ(f.anim->previousClip(), "horse_Idle");
}

TEST(Animator, LoopingClipsWrapOthersHoldAndPauseFreezes) {
  AnimFixture f;
  f.anim->play("horse_galloping");
  f.run(14); // 0.7 s into a 0.6 s loop
  EXPECT_NEAR(f.anim->clipTime(), 0.1f, 1e-4f);
  EXPECT_NEAR(f.anim->normalizedTime(), 0.1f / 0.6f, 1e-4f);

  f.anim->play("horse_jump");
  f.run(20); // 1 s into a 0.8 s clip
  EXPECT_FLOAT_EQ(f.anim->clipTime(), 0.8f);

  f.anim->play("horse_galloping");
  f.run(3);
  f.e.time.timeScale = 0.0f;
  f.run(10);
  EXPECT_NEAR(f.anim->clipTime(), 0.15f, 1e-4f) << "a paused game freezes the pose";

  f.e.time.timeScale = 1.0f;
  // At double speed one 0.05 s frame adds 0.1 s, taking 0.15 to 0.25.
  f.anim->speed = 2.0f;
  f.run(1);
  EXPECT_NEAR(f.anim->clipTime(), 0.25f, 1e-4f);
}

TEST(Animator, UnknownClipIsIgnoredWithOneWarningPerName) {
  AnimFixture f;
  f.anim->play("horse_galloping");
  f.run(2);
  LogCapture log;
  for (int i = 0; i < 30; ++i) {
    f.anim->crossFade("horse_trot");
    f.run(1);
  }
  f.anim->play("horse_canter");
  f.anim->play("horse_canter");
  // 30 requests for one name and two for the other give one message each.
  EXPECT_EQ(log.messages().size(), 2u);
  EXPECT_TRUE(log.contains("horse_trot"));
  EXPECT_TRUE(log.contains("horse_canter"));
  EXPECT_EQ(f.anim->currentClip(), "horse_galloping");
  EXPECT_FLOAT_EQ(f.anim->blendWeight(), 1.0f);
}
