#include "tests/engine/ui/ui_fixture.h"

#include "engine/ui/screen_overlay.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_draw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace gallop {
namespace {

using test::UiFixture;

void expectRect(const UiRect& r, float x, float y, float w, float h) {
  EXPECT_FLOAT_EQ(r.x, x);
  EXPECT_FLOAT_EQ(r.y, y);
  EXPECT_FLOAT_EQ(r.w, w);
  EXPECT_FLOAT_EQ(r.h, h);
}

// --- layout -------------------------------------------------------------------------------

struct ScreenCase {
  int w, h;
  float scale;
  Vec2 reference;
};

TEST(CanvasScale, MatchesHeightOnWideScreensAndWidthOnNarrowOnes) {
  const ScreenCase cases[] = {
      {1280, 720, 1.0f, {1280, 720}},        // 16:9 reference
      {2400, 1080, 1.5f, {1600, 720}},       // 20:9 phone: more room across
      {2560, 1080, 1.5f, {1706.6666f, 720}}, // 21:9
      {1024, 768, 0.8f, {1280, 960}},        // 4:3 tablet: the width rules
      {0, 0, 0.0f, {0, 0}},                  // minimised window: nothing, no division by zero
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    UiFixture f(c.w, c.h);
    const Canvas& canvas = *f.canvas->get<Canvas>();
    EXPECT_FLOAT_EQ(canvas.scale(), c.scale);
    EXPECT_NEAR(canvas.referenceSize().x, c.reference.x, 1e-3);
    EXPECT_NEAR(canvas.referenceSize().y, c.reference.y, 1e-3);
  }
}

TEST(RectTransformLayout, AnchorsAndSizesAtTwoScreenSizes) {
  struct Case {
    int w, h;
    UiRect centred, bottomRight, stretched, panel, child;
  };
  const Case cases[] = {
      {1280,
       720,
       {540, 310, 200, 100},
       {1160, 650, 100, 50},
       {10, 10, 1260, 700},
       {100, 50, 400, 300},
       {440, 60, 50, 50}},
      // Scale 1.5: the sides spread to the wider screen, sizes grow by the scale.
      {2400,
       1080,
       {1050, 465, 300, 150},
       {2220, 975, 150, 75},
       {15, 15, 2370, 1050},
       {150, 75, 600, 450},
       {660, 90, 75, 75}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w));
    UiFixture f(c.w, c.h);
    SceneObject& root = *f.canvas;
    auto& centred = UiFixture::rect(root, "Centred", Vec2(0.5f), Vec2(0.5f), Vec2(0.5f), Vec2(0.0f),
                                    Vec2(200, 100));
    auto& corner = UiFixture::rect(root, "Corner", Vec2(1.0f), Vec2(1.0f), Vec2(1.0f),
                                   Vec2(-20, -20), Vec2(100, 50));
    auto& stretched = root.addChild("Stretched");
    stretched.add<RectTransform>().stretch(10.0f);
    auto& panel = UiFixture::rect(root, "Panel", Vec2(0.0f), Vec2(0.0f), Vec2(0.0f), Vec2(100, 50),
                                  Vec2(400, 300));
    // Top-right corner of the panel, 10 in and 10 down.
    auto& child = UiFixture::rect(panel, "Child", Vec2(1, 0), Vec2(1, 0), Vec2(1, 0), Vec2(-10, 10),
                                  Vec2(50, 50));
    const auto rectOf = [](SceneObject& o) { return o.get<RectTransform>()->screenRect(); };
    {
      UiRect r = rectOf(centred);
      expectRect(r, c.centred.x, c.centred.y, c.centred.w, c.centred.h);
    }
    UiRect r = rectOf(corner);
    expectRect(r, c.bottomRight.x, c.bottomRight.y, c.bottomRight.w, c.bottomRight.h);
    r = rectOf(stretched);
    expectRect(r, c.stretched.x, c.stretched.y, c.stretched.w, c.stretched.h);
    r = rectOf(panel);
    expectRect(r, c.panel.x, c.panel.y, c.panel.w, c.panel.h);
    r = rectOf(child);
    expectRect(r, c.child.x, c.child.y, c.child.w, c.child.h);
  }
}

TEST(RectTransformLayout, SetScreenPositionPutsThePivotOnThePixel) {
  UiFixture f(2400, 1080);
  auto& panel = UiFixture::rect(*f.canvas, "Panel", Vec2(0.2f, 0.1f), Vec2(0.9f, 0.8f), Vec2(0.5f),
                                Vec2(30, -12), Vec2(-40, 10));
  auto& label = UiFixture::rect(panel, "Label", Vec2(0.25f, 1.0f), Vec2(0.25f, 1.0f),
                                Vec2(0.5f, 1.0f), Vec2(0.0f), Vec2(120, 30));
  auto& rt = *label.get<RectTransform>();
  rt.setScreenPosition(Vec2(333.0f, 444.0f));
  EXPECT_NEAR(rt.screenPosition().x, 333.0f, 1e-3);
  EXPECT_NEAR(rt.screenPosition().y, 444.0f, 1e-3);
  UiRect r = rt.screenRect();
  EXPECT_NEAR(r.x, 333.0f - 90.0f, 1e-3); // 120 units wide at scale 1.5, centred
  EXPECT_NEAR(r.y, 444.0f - 45.0f, 1e-3); // pivot at the bottom edge
  // Canvas space is reference units from the top-left corner.
  EXPECT_NEAR(rt.canvasPosition().x, 222.0f, 1e-3);
  EXPECT_NEAR(rt.canvasPosition().y, 296.0f, 1e-3);
}

// --- pointer routing ------------------------------------------------------------------------

TEST(PointerRouting, TopmostElementUnderThePointerTakesTheClick) {
  UiFixture f;
  int a = 0, b = 0;
  Button& under = UiFixture::button(*f.canvas, "Under", {640, 360}, {200, 200}, a);
  Button& over = UiFixture::button(*f.canvas, "Over", {700, 360}, {200, 200}, b);
  (void)under;
  f.tap({690, 360}); // where both overlap: the later one lies on top
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  f.tap({560, 360}); // only the lower one
  EXPECT_EQ(a, 1);

  over.object().setActive(false); // an inactive element is not there
  f.tap({690, 360});
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 1);

  // A non-interactable button still blocks what lies beneath.
  over.object().setActive(true);
  over.interactable = false;
  f.tap({690, 360});
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 1);
}

TEST(PointerRouting, PanelsBlockAndLabelsPassThrough) {
  UiFixture f;
  int clicks = 0;
  Button& b = UiFixture::button(*f.canvas, "Button", {640, 360}, {200, 100}, clicks);
  // A label on the button's face: hits fall to the button (labels take no pointers), and
  // a child hit by the pointer hands the click up to the button.
  auto& face = UiFixture::at(b.object(), "Icon", {100, 50}, {60, 60});
  face.add<Image>();
  auto& caption = UiFixture::at(*f.canvas, "Caption", {640, 360}, {300, 300});
  caption.add<Text>().text = "over the button";
  f.tap({640, 360});
  EXPECT_EQ(clicks, 1);

  // A full-screen panel on top takes the pointer, even transparent.
  auto& shade = f.canvas->addChild("Shade");
  shade.add<RectTransform>().stretch();
  shade.add<Image>().color = Vec4(0.0f);
  f.tap({640, 360});
  EXPECT_EQ(clicks, 1);
  shade.get<Image>()->raycastTarget = false;
  f.tap({640, 360});
  EXPECT_EQ(clicks, 2);

  // A second canvas with a higher sort order is on top whatever the hierarchy says.
  auto& top = f.scene->create("Top");
  top.add<Canvas>().sortOrder = 5;
  auto& cover = top.addChild("Cover");
  cover.add<RectTransform>().stretch();
  cover.add<Image>();
  auto& low = f.scene->create("Low"); // created later, but sorted below
  low.add<Canvas>().sortOrder = -1;
  f.tap({640, 360});
  EXPECT_EQ(clicks, 2);
  top.setActive(false);
  f.tap({640, 360});
  EXPECT_EQ(clicks, 3);
}

TEST(PointerRouting, AClickNeedsPressAndReleaseOnTheSameElement) {
  UiFixture f;
  int clicks = 0;
  Button& b = UiFixture::button(*f.canvas, "Button", {640, 360}, {200, 100}, clicks);
  f.down({640, 360});
  EXPECT_TRUE(b.pressed());
  f.moveTo({900, 360}); // slid off: released look, and no click at release
  EXPECT_FALSE(b.pressed());
  f.up({900, 360});
  EXPECT_EQ(clicks, 0);
  f.down({100, 100}); // pressed elsewhere, released on the button
  f.up({640, 360});
  EXPECT_EQ(clicks, 0);
  // Down and up within one frame is still a click.
  f.e.input.pointerDown(-1, {640, 360});
  f.e.input.pointerUp(-1, {640, 360});
  f.frame();
  EXPECT_EQ(clicks, 1);
  // A disabled button gets no click; the secondary mouse button clicks nothing.
  b.interactable = false;
  f.tap({640, 360});
  b.interactable = true;
  f.e.input.pointerDown(-2, {640, 360}, false, true);
  f.frame();
  f.up({640, 360}, -2);
  EXPECT_EQ(clicks, 1);
}

TEST(PointerRouting, EachFingerIsRoutedOnItsOwn) {
  UiFixture f;
  int jump = 0, zoom = 0;
  UiFixture::button(*f.canvas, "Jump", {1100, 600}, {200, 200}, jump);
  UiFixture::button(*f.canvas, "Zoom", {900, 600}, {100, 100}, zoom);
  f.down({1100, 600}, 0);
  f.down({900, 600}, 1);
  f.up({900, 600}, 1); // the second finger lifts first
  EXPECT_EQ(zoom, 1);
  EXPECT_EQ(jump, 0);
  f.tap({900, 600}, 2);
  EXPECT_EQ(zoom, 2);
  f.up({1100, 600}, 0);
  EXPECT_EQ(jump, 1);
  // A finger that vanishes without a release (the app lost focus) clicks nothing.
  f.down({1100, 600}, 3);
  f.e.input.pointers.clear();
  f.frame();
  EXPECT_EQ(jump, 1);
}

struct DragLog : DragReceiver {
  std::vector<std::string> events;
  void onBeginDrag(Vec2 p) override { events.push_back("begin " + std::to_string(int(p.x))); }
  void onDrag(Vec2 p) override { events.push_back("drag " + std::to_string(int(p.x))); }
  void onEndDrag(Vec2 p) override { events.push_back("end " + std::to_string(int(p.x))); }
};

TEST(PointerRouting, DragsGoToTheReceiverAndCancelTheClickBeneath) {
  UiFixture f(2400, 1080); // scale 1.5: drag moves convert pixels to reference units
  auto& area = UiFixture::rect(*f.canvas, "Scroller", Vec2(0, 0.5f), Vec2(1, 0.5f), Vec2(0.5f),
                               Vec2(0.0f), Vec2(0, 300));
  auto& content = UiFixture::rect(area, "Content", Vec2(0.5f), Vec2(0.5f), Vec2(0.5f), Vec2(0.0f),
                                  Vec2(2000, 300));
  auto& drag = area.add<DragEvents>();
  drag.moveTarget.reset(content.get<RectTransform>());
  std::vector<std::string> log;
  drag.onBeginDragged.push_back(
      [&](Vec2 p) { log.push_back("begin " + std::to_string(int(p.x))); });
  drag.onEndDragged.push_back([&](Vec2 p) { log.push_back("end " + std::to_string(int(p.x))); });
  int clicks = 0;
  UiFixture::button(content, "Card", {1000, 150}, {160, 160}, clicks); // at pixel (1200, 540)

  f.tap({1200, 540}); // a tap on a card clicks it
  EXPECT_EQ(clicks, 1);

  f.down({1200, 540});
  f.moveTo({1206, 540}); // under the threshold: nothing yet
  EXPECT_TRUE(log.empty());
  f.moveTo({1260, 540});
  f.moveTo({1290, 540});
  f.up({1290, 540});
  EXPECT_EQ((std::vector<std::string>{"begin 1200", "end 1290"}), log);
  EXPECT_FLOAT_EQ(content.get<RectTransform>()->anchoredPosition.x, 60.0f); // 90 px / 1.5
  EXPECT_EQ(clicks, 1); // the drag took over from the card's click

  // A receiver that is also what was pressed keeps its events in order.
  auto& knob = UiFixture::at(*f.canvas, "Knob", {100, 100}, {100, 100});
  struct Knob : ComponentOf<Knob>, DragLog {};
  Knob& k = knob.add<Knob>();
  f.down({150, 150});
  f.moveTo({180, 150});
  f.up({200, 150});
  EXPECT_EQ((std::vector<std::string>{"begin 150", "drag 180", "drag 200", "end 200"}), k.events);
}

TEST(PointerRouting, InteractableSliderFollowsThePointer) {
  UiFixture f;
  auto& bar = UiFixture::rect(*f.canvas, "Bar", Vec2(0.0f), Vec2(0.0f), Vec2(0.0f), Vec2(100, 100),
                              Vec2(400, 40));
  Slider& s = bar.add<Slider>();
  std::vector<float> heard;
  s.onValueChanged.push_back([&](float v) { heard.push_back(v); });
  f.tap({200, 120}); // not interactable: a progress bar
  EXPECT_EQ(s.value(), 0.0f);
  s.interactable = true;
  f.down({200, 120});
  EXPECT_FLOAT_EQ(s.value(), 0.25f);
  f.moveTo({400, 120});
  EXPECT_FLOAT_EQ(s.value(), 0.75f);
  f.moveTo({900, 120}); // past the end: clamped
  f.up({900, 120});
  EXPECT_EQ((std::vector<float>{0.25f, 0.75f, 1.0f}), heard);
}

// A full-screen layer that draws one marked rectangle until it is closed.
struct CoverOverlay : ScreenOverlay {
  bool open = true;
  std::unique_ptr<Component> clone() const override { return std::make_unique<CoverOverlay>(); }
  bool showing() const override { return open; }
  void draw(UiDrawList& list, const UiRect& screen) const override {
    rectCommand(list, screen, Vec4(0.0f), 0.0f).sprite = "cover";
  }
};

TEST(PointerRouting, AnOverlayOnScreenTakesEveryPointer) {
  UiFixture f;
  int clicks = 0;
  UiFixture::button(*f.canvas, "Button", {640, 360}, {200, 100}, clicks);
  auto& coverRoot = f.e.scenes.persistent().create("Cover");
  CoverOverlay& cover = coverRoot.add<CoverOverlay>();
  f.tap({640, 360});
  EXPECT_EQ(clicks, 0);
  UiDrawList list;
  buildUiDrawList(f.e, list);
  ASSERT_FALSE(list.commands.empty());
  EXPECT_EQ(list.commands.back().sprite, "cover"); // drawn last, over everything
  // A game's own overlay screen (a canvas at the advert sort order) replaces the drawn one.
  auto& adScreen = f.scene->create("AdScreen");
  adScreen.add<Canvas>().sortOrder = AdvertSortOrder;
  UiFixture::at(adScreen, "Card", {640, 360}, {600, 400}).add<Image>().color = Vec4(0.5f);
  buildUiDrawList(f.e, list);
  ASSERT_FALSE(list.commands.empty());
  EXPECT_EQ(list.commands.back().color, Vec4(0.5f));
  adScreen.setActive(false);
  cover.open = false;
  f.frame();
  f.tap({640, 360});
  EXPECT_EQ(clicks, 1);
}

// --- widgets --------------------------------------------------------------------------------

TEST(ToggleTest, ListenersHearChangesOnlyAndTheCheckmarkFollows) {
  UiFixture f;
  auto& o = UiFixture::at(*f.canvas, "Toggle", {640, 360}, {80, 80});
  Toggle& t = o.add<Toggle>();
  SceneObject& mark = o.addChild("Checkmark");
  t.checkmark.reset(&mark);
  std::vector<bool> heard;
  t.onValueChanged.push_back([&](bool on) { heard.push_back(on); });
  f.frame();
  EXPECT_FALSE(mark.activeSelf()); // off at start: checkmark hidden
  t.setIsOn(false);                // no change, no call
  t.setIsOn(true);
  t.setIsOn(true);
  EXPECT_TRUE(mark.activeSelf());
  f.tap({640, 360}); // a click flips it
  EXPECT_FALSE(t.isOn());
  t.setIsOnWithoutNotify(true);
  EXPECT_TRUE(mark.activeSelf());
  EXPECT_EQ((std::vector<bool>{true, false}), heard);
}

TEST(SliderTest, ValueIsClampedAndListenersHearChangesOnly) {
  struct Case {
    float min, max, start, set, expect;
    bool heard;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {0, 1, 0.0f, 0.5f, 0.5f, true},    {0, 1, 0.0f, 1.5f, 1.0f, true},
      {0, 1, 0.5f, -2.0f, 0.0f, true},   {0, 1, 0.5f, 0.5f, 0.5f, false},
      {0, 1, 1.0f, 7.0f, 1.0f, false},   // clamps to the value it has: no change
      {0, 1, 0.5f, nan, 0.5f, false},    // NaN is ignored
      {10, 2, 2.0f, 12.0f, 10.0f, true}, // ends the wrong way round still clamp
  };
  for (const auto& c : cases) {
    Slider s;
    s.minValue = c.min;
    s.maxValue = c.max;
    s.setValueWithoutNotify(c.start);
    int heard = 0;
    s.onValueChanged.push_back([&](float) { ++heard; });
    s.setValue(c.set);
    EXPECT_FLOAT_EQ(s.value(), c.expect) << c.set;
    EXPECT_EQ(heard, c.heard ? 1 : 0) << c.set;
  }
  Slider s;
  s.minValue = 2;
  s.maxValue = 6;
  s.setValue(3);
  EXPECT_FLOAT_EQ(s.normalized(), 0.25f);
  s.maxValue = 2; // an empty range reads as 0, not a division by zero
  EXPECT_FLOAT_EQ(s.normalized(), 0.0f);
}

// --- draw list ------------------------------------------------------------------------------

TEST(UiDrawListTest, CommandsInPainterOrderScaledToPixels) {
  UiFixture f(2400, 1080); // scale 1.5
  auto& panel = UiFixture::at(*f.canvas, "Panel", {800, 360}, {400, 300});
  Image& bg = panel.add<Image>();
  bg.cornerRadius = 10;
  bg.color = Vec4(0.2f, 0.3f, 0.4f, 1.0f);
  int clicks = 0;
  Button& b = UiFixture::button(panel, "Play", {200, 150}, {100, 60}, clicks);
  b.object().get<Image>()->sprite = "play";
  auto& caption = b.object().addChild("Caption");
  Text& label = caption.add<Text>();
  label.text = "PLAY";
  label.fontSize = 20;
  auto& bar = UiFixture::at(*f.canvas, "Bar", {800, 600}, {400, 20});
  Slider& s = bar.add<Slider>();
  s.setValue(0.25f);
  auto& hidden = UiFixture::at(*f.canvas, "Hidden", {100, 100}, {50, 50});
  hidden.add<Image>();
  hidden.setActive(false);
  auto& overlay = f.scene->create("Overlay");
  overlay.add<Canvas>().sortOrder = 3;
  auto& badge = UiFixture::at(overlay, "Badge", {20, 20}, {10, 10});
  badge.add<Image>();
  // Created after the overlay canvas, yet drawn below it.
  auto& back = f.scene->create("Back");
  back.add<Canvas>().sortOrder = -2;
  UiFixture::at(back, "Backdrop", {0, 0}, {10, 10}).add<Image>();

  f.down({1200, 540}); // hold the button: pressed tint
  UiDrawList list;
  buildUiDrawList(f.e, list);
  const auto& c = list.commands;
  ASSERT_EQ(c.size(), 7u);
  EXPECT_FLOAT_EQ(c[0].rect.w, 15.0f); // backdrop first
  expectRect(c[1].rect, 900, 315, 600, 450);
  EXPECT_FLOAT_EQ(c[1].cornerRadius, 15.0f);
  EXPECT_EQ(c[2].kind, UiDrawCommand::Kind::Sprite);
  EXPECT_EQ(c[2].sprite, "play");
  EXPECT_FLOAT_EQ(c[2].color.r, b.pressedColor.r); // white face × pressed tint
  EXPECT_EQ(c[3].text, "PLAY");
  EXPECT_FLOAT_EQ(c[3].fontSize, 30.0f);
  expectRect(c[3].rect, c[2].rect.x, c[2].rect.y, c[2].rect.w, c[2].rect.h);
  EXPECT_FLOAT_EQ(c[5].rect.w, c[4].rect.w * 0.25f); // slider: back, then a quarter fill
  expectRect(c[6].rect, 22.5f, 22.5f, 15, 15);       // the overlay canvas last
  f.up({1200, 540});
  buildUiDrawList(f.e, list);
  EXPECT_FLOAT_EQ(list.commands[2].color.r, 1.0f); // released: normal tint
}

} // namespace
} // namespace gallop
