/*
 * Checks two menu components in a running engine: a row of buttons that eases to the one nearest
 * the centre and moves far-off buttons to the other end, and a background whose picture and layer
 * change together. Each fixture builds a scene by hand, makes it active and runs one frame, so
 * tests begin with started components. The scroller tests set the panel's x directly and hold a
 * drag where easing would disturb the numbers.
 */
#include "game/menus/game_scroller.h"
#include "game/menus/random_background.h"

#include "engine/core/log.h"
#include "engine/runtime/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gallop::game {
namespace {

constexpr float Dt = 1.0f / 60.0f;

// A 1280×720 canvas with a centre marker in the middle and a row of `count` buttons in a
// panel anchored at the middle, button i at x = i × spacing.
struct ScrollerFixture {
  Engine e;
  GameScroller* gs = nullptr;
  RectTransform* panel = nullptr;
  std::vector<RectTransform*> buttons;

  explicit ScrollerFixture(int count, float spacing = 176.0f, int startButton = 4) {
    auto s = std::make_unique<Scene>("menu", 1);
    SceneObject& canvas = s->create("Canvas");
    canvas.add<Canvas>();
    SceneObject& centre = canvas.addChild("Center");
    centre.add<RectTransform>().set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 10});
    SceneObject& row = canvas.addChild("Panel");
    panel = &row.add<RectTransform>();
    panel->set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100});
    gs = &canvas.add<GameScroller>();
    gs->panel.reset(panel);
    gs->center.reset(centre.get<RectTransform>());
    gs->startButton = startButton;
    for (int i = 0; i < count; ++i) {
      SceneObject& b = row.addChild("Card" + std::to_string(i));
      auto& r = b.add<RectTransform>();
      r.set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {static_cast<float>(i) * spacing, 0},
            {150, 200});
      buttons.push_back(&r);
      gs->bttn.emplace_back(&b);
    }
    e.scenes.setActive(std::move(s));
    e.step(0.0f); // started; no time has passed, so nothing eased yet
  }
};

TEST(GameScrollerTest, StartOffsetUsesTheFixedStep) {
  struct Case {
    int startButton;
    float offset;
  };
  // The expected offset is (startButton - 1) × -176: button 4 gives 3 × -176 = -528, and button 1
  // gives 0.
  for (const Case& c : std::vector<Case>{{4, -528.0f}, {1, 0.0f}, {2, -176.0f}}) {
    // The spacing of these buttons is not 176: the start offset does not use it.
    ScrollerFixture f(6, 300.0f, c.startButton);
    EXPECT_EQ(f.panel->anchoredPosition.x, c.offset) << c.startButton;
    EXPECT_EQ(f.gs->bttnDistance, 300);
    EXPECT_EQ(f.gs->bttnLength, 6);
  }
}

TEST(GameScrollerTest, SettlesOnTheNearestButtonAndATieGoesToTheHigherIndex) {
  ScrollerFixture f(6);
  f.gs->StartDrag();
  // Button 1 then lies at 176 - 264 = -88 and button 2 at 352 - 264 = 88, an exact tie.
  f.panel->anchoredPosition.x = -176.0f * 1.5f; // buttons 1 and 2 equally near the centre
  f.e.step(Dt);
  EXPECT_EQ(f.gs->minButtonNum, 2);
  EXPECT_FLOAT_EQ(f.panel->anchoredPosition.x, -264.0f); // no easing while dragging
  f.gs->EndDrag();
  for (int i = 0; i < 120; ++i)
    f.e.step(Dt);
  EXPECT_NEAR(f.panel->anchoredPosition.x, -352.0f, 0.5f);
}

TEST(GameScrollerTest, AButtonPast880ChangesEndsByTheRowWidth) {
  ScrollerFixture f(6);
  // The drag stays open for the whole test, so easing does not move the panel and the positions
  // stay exact.
  f.gs->StartDrag();
  f.panel->anchoredPosition.x = -890.0f; // button 0 lies 890 left of the centre
  f.e.step(Dt);
  EXPECT_FLOAT_EQ(f.buttons[0]->anchoredPosition.x, 6.0f * 176.0f);
  EXPECT_FLOAT_EQ(f.buttons[0]->anchoredPosition.y, 0.0f);
  EXPECT_FLOAT_EQ(f.buttons[1]->anchoredPosition.x, 176.0f); // 714 left: stays
  f.panel->anchoredPosition.x = 900.0f;                      // now the last ones lie far right
  f.e.step(Dt);
  // A button moves at most once a frame: back at 0 it still lies 900 right of the centre, past
  // 880, yet this step does not move it again.
  EXPECT_FLOAT_EQ(f.buttons[0]->anchoredPosition.x, 0.0f); // 1956 right: back by the row
  EXPECT_FLOAT_EQ(f.buttons[5]->anchoredPosition.x, 880.0f - 1056.0f);
}

TEST(GameScrollerTest, EasingNeverOvershoots) {
  ScrollerFixture f(6);
  f.panel->anchoredPosition.x = 0.0f;
  f.gs->LerpToBttn(-400.0f);
  EXPECT_FLOAT_EQ(f.panel->anchoredPosition.x, 0.0f); // no frame time yet
  // Button 0 is already centred at x = 0, so this step leaves the panel there and just sets a long
  // frame time for the direct call below.
  f.e.step(Time::MaxFrame); // frame time × 5 > 1: clamped to the target itself
  f.gs->dragging = true;
  // A direct call eases even during a drag; holding still while dragging is up to the caller.
  f.gs->LerpToBttn(-400.0f);
  EXPECT_FLOAT_EQ(f.panel->anchoredPosition.x, -400.0f);
  ScrollerFixture g(6);
  float last = g.panel->anchoredPosition.x; // -528, settling on button 3 at -528
  // From -300, button 2 lies 52 to the right and button 1 124 to the left, so the target is -352
  // and x may only fall.
  g.panel->anchoredPosition.x = last = -300.0f;
  for (int i = 0; i < 200; ++i) {
    g.e.step(Dt);
    const float x = g.panel->anchoredPosition.x;
    EXPECT_LE(x, last + 1e-4f);
    EXPECT_GE(x, -352.0f - 1e-3f); // never past the target
    last = x;
  }
}

TEST(GameScrollerTest, FewerThanTwoButtonsStayStillAndLogOnce) {
  // Opened before the fixture, whose constructor already runs a frame that may log the warning.
  LogCapture log;
  ScrollerFixture f(1);
  const float x = f.panel->anchoredPosition.x;
  for (int i = 0; i < 10; ++i)
    f.e.step(Dt);
  EXPECT_EQ(f.panel->anchoredPosition.x, x);
  int warnings = 0;
  for (const std::string& m : log.messages())
    warnings += m.find("scroller: needs") != std::string::npos;
  EXPECT_EQ(warnings, 1);
}

struct BackgroundFixture {
  Engine e;
  RandomBackground* rb = nullptr;
  SpriteRenderer* main = nullptr;
  SpriteRenderer* layer = nullptr;
  explicit BackgroundFixture(std::vector<std::string> pictures) {
    auto s = std::make_unique<Scene>("menu", 1);
    SceneObject& o = s->create("Background");
    main = &o.add<SpriteRenderer>();
    layer = &s->create("Layer").add<SpriteRenderer>();
    // One sprite for each of the pictures "a", "b" and "c" that the tests pass, so the same row
    // selects a matching pair.
    layer->sprites = {"a2", "b2", "c2"};
    rb = &o.add<RandomBackground>();
    rb->backgroundSpriteRenderer.reset(main);
    rb->backgroundSprites = std::move(pictures);
    rb->layers.emplace_back(layer);
    e.scenes.setActive(std::move(s));
    e.step(Dt);
  }
};

TEST(RandomBackgroundTest, StartsOnSomePictureAndBothButtonsWrap) {
  // The start picture is random, so the test repeats and checks that the row is in range and the
  // sprite belongs to it, as "b" does to row 1.
  for (int run = 0; run < 5; ++run) {
    BackgroundFixture f({"a", "b", "c"});
    EXPECT_GE(f.rb->row, 0);
    EXPECT_LE(f.rb->row, 2);
    EXPECT_EQ(f.main->sprite(), std::string(1, static_cast<char>('a' + f.rb->row)));
  }
  BackgroundFixture f({"a", "b", "c"});
  f.rb->row = 0;
  f.rb->ButtonLeft();
  EXPECT_EQ(f.rb->row, 2);
  EXPECT_EQ(f.main->sprite(), "c");
  EXPECT_EQ(f.layer->sprite(), "c2");
  f.rb->ButtonRight();
  EXPECT_EQ(f.rb->row, 0);
  EXPECT_TRUE(f.rb->invoke("ButtonRight"));
  EXPECT_EQ(f.main->sprite(), "b");
  f.rb->row = 2;
  f.rb->ButtonRight();
  EXPECT_EQ(f.rb->row, 0);
  EXPECT_EQ(f.layer->sprite(), "a2");
}

TEST(RandomBackgroundTest, NoPicturesDoesNothingAndLogsOnce) {
  LogCapture log;
  // The layer still has its three sprites here; the empty picture list alone makes the buttons
  // leave the row at 0.
  BackgroundFixture f({});
  f.rb->ButtonLeft();
  f.rb->ButtonRight();
  EXPECT_EQ(f.rb->row, 0);
  EXPECT_EQ(f.main->sprite(), "");
  int warnings = 0;
  for (const std::string& m : log.messages())
    warnings += m.find("background: no pictures") != std::string::npos;
  EXPECT_EQ(warnings, 1);
}

} // namespace
} // namespace gallop::game
