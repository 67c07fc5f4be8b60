/*
 * Checks the on-screen steering arrows, both through the component's own held state and through
 * the free steering functions that merge arrows, keys and pad. Each test with controls runs a
 * frame before using the arrows, then presses at pixel positions taken from their laid-out
 * rectangles.
 */
#include "tests/engine/ui/ui_fixture.h"

#include "engine/ui/touch_controls.h"

#include <gtest/gtest.h>

namespace gallop {
namespace {

using test::UiFixture;

// Gives screen pixels, the space pointer input uses. The handle is dereferenced unchecked, so the
// arrow must already exist.
Vec2 centreOf(const Handle<SceneObject>& o) {
  UiRect r = o->get<RectTransform>()->screenRect();
  return Vec2(r.x + r.w * 0.5f, r.y + r.h * 0.5f);
}

TEST(TouchControlsTest, MadeArrowsSitBottomLeftAndReportHeldPointers) {
  UiFixture f(2400, 1080);
  auto& controls = f.scene->create("TouchControls"); // no canvas above: it adds its own
  TouchControls& tc = controls.add<TouchControls>();
  f.frame();
  ASSERT_TRUE(tc.leftArrow && tc.rightArrow);
  UiRect l = tc.leftArrow->get<RectTransform>()->screenRect();
  UiRect r = tc.rightArrow->get<RectTransform>()->screenRect();
  EXPECT_FLOAT_EQ(l.x, 60.0f); // 40 units in, at scale 1.5
  EXPECT_FLOAT_EQ(l.y + l.h, 1080.0f - 60.0f);
  // 150 units at scale 1.5.
  EXPECT_FLOAT_EQ(l.w, 225.0f);
  EXPECT_GT(r.x, l.x + l.w);

  EXPECT_FALSE(tc.leftHeld());
  f.down(centreOf(tc.leftArrow), 0);
  EXPECT_TRUE(tc.leftHeld());
  EXPECT_FALSE(tc.rightHeld());
  f.moveTo(centreOf(tc.rightArrow), 0); // sliding across moves the hold
  EXPECT_FALSE(tc.leftHeld());
  EXPECT_TRUE(tc.rightHeld());
  f.up(centreOf(tc.rightArrow), 0);
  EXPECT_FALSE(tc.rightHeld());
}

TEST(TouchControlsTest, AFingerHoldsAnArrowWhileAnotherTapsAButton) {
  UiFixture f;
  auto& controls = f.canvas->addChild("TouchControls");
  TouchControls& tc = controls.add<TouchControls>();
  int jumps = 0;
  UiFixture::button(*f.canvas, "Button_Jump", {1100, 560}, {200, 200}, jumps);
  f.frame();
  // Finger 4 stays down throughout; the taps use ids 5, 6 and 7, two frames each, and none of them
  // may release the hold.
  f.down(centreOf(tc.leftArrow), 4);
  for (int i = 0; i < 3; ++i) {
    f.tap({1100, 560}, 5 + i);
    EXPECT_TRUE(steeringLeftHeld());
  }
  EXPECT_EQ(jumps, 3);
}

TEST(TouchControlsTest, SteeringFromArrowsKeysAndPad) {
  // `stick` is the pad's left x axis, negative to the left; the cases place the threshold between
  // 0.3 and 0.7.
  struct Case {
    const char* what;
    bool controlsActive, fingerOnLeft;
    Key key;
    float stick;
    bool left, right;
  };
  const Case cases[] = {
      {"finger on the arrow", true, true, Key::Unknown, 0.0f, true, false},
      {"hidden controls take no input", false, true, Key::Unknown, 0.0f, false, false},
      {"keys count with the controls shown", true, false, Key::A, 0.0f, true, false},
      {"keys stand for the arrows: hidden, they do nothing", false, false, Key::Right, 0.0f, false,
       false},
      {"pad with the controls hidden does nothing", false, false, Key::Unknown, 0.7f, false, false},
      {"D steers right", true, false, Key::D, 0.0f, false, true},
      {"stick past the threshold", true, false, Key::Unknown, 0.7f, false, true},
      {"stick inside the threshold", true, false, Key::Unknown, -0.3f, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UiFixture f;
    auto& controls = f.canvas->addChild("TouchControls");
    TouchControls& tc = controls.add<TouchControls>();
    f.frame();
    // Taken before the controls may be hidden, so the finger lands where the arrow was even when
    // it is no longer shown.
    Vec2 leftCentre = centreOf(tc.leftArrow);
    controls.setActive(c.controlsActive);
    if (c.fingerOnLeft) f.e.input.pointerDown(0, leftCentre, true);
    if (c.key != Key::Unknown) f.e.input.keyDown(c.key);
    f.e.input.padLeftX = c.stick;
    f.frame();
    EXPECT_EQ(steeringLeftHeld(), c.left);
    EXPECT_EQ(steeringRightHeld(), c.right);
    EXPECT_EQ(TouchControls::active() != nullptr, c.controlsActive);
  }
  // No touch controls anywhere: the keyboard alone.
  UiFixture f;
  // Absent controls differ from hidden ones: hidden, they silence the keys, as the Key::Right case
  // shows, but with none in the scene the keys steer. No frame has run here, so the key state
  // alone decides.
  f.e.input.keyDown(Key::Left);
  EXPECT_TRUE(steeringLeftHeld());
  EXPECT_FALSE(steeringRightHeld());
}

} // namespace
} // namespace gallop
