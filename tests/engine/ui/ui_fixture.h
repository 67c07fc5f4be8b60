#pragma once
// A small UI scene for tests: one canvas with pointer routing, helpers to place
// rectangles and buttons, and frame stepping with pointer taps.

#include "engine/core/scene.h"
#include "engine/runtime/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

#include <memory>

namespace gallop::test {

struct UiFixture {
  Engine e;
  Scene* scene = nullptr;
  SceneObject* canvas = nullptr;

  explicit UiFixture(int width = 1280, int height = 720) {
    e.screenWidth = width;
    e.screenHeight = height;
    auto s = std::make_unique<Scene>("ui", 1);
    scene = s.get();
    canvas = &s->create("Canvas");
    canvas->add<Canvas>();
    canvas->add<EventSystem>();
    e.scenes.setActive(std::move(s));
  }

  // A rectangle under `parent`; positions and sizes in reference units.
  static SceneObject& rect(SceneObject& parent, const char* name, Vec2 anchorMin, Vec2 anchorMax,
                           Vec2 pivot, Vec2 pos, Vec2 size) {
    SceneObject& o = parent.addChild(name);
    o.add<RectTransform>().set(anchorMin, anchorMax, pivot, pos, size);
    return o;
  }
  // A fixed-size rectangle centred on a reference point from the canvas's top-left.
  static SceneObject& at(SceneObject& parent, const char* name, Vec2 centre, Vec2 size) {
    return rect(parent, name, Vec2(0.0f), Vec2(0.0f), Vec2(0.5f), centre, size);
  }
  // A button with an Image face that counts its clicks.
  static Button& button(SceneObject& parent, const char* name, Vec2 centre, Vec2 size,
                        int& clicks) {
    SceneObject& o = at(parent, name, centre, size);
    o.add<Image>();
    Button& b = o.add<Button>();
    b.onClick.push_back([&clicks] { ++clicks; });
    return b;
  }

  // One frame; the input's edges are cleared afterwards, as the host does.
  void frame() {
    e.step(1.0f / 60.0f);
    e.input.beginFrame();
  }
  void down(Vec2 p, long id = -1) {
    e.input.pointerDown(id, p, id >= 0);
    frame();
  }
  void moveTo(Vec2 p, long id = -1) {
    e.input.pointerMove(id, p);
    frame();
  }
  void up(Vec2 p, long id = -1) {
    e.input.pointerUp(id, p);
    frame();
  }
  // Press and release at one point, over two frames.
  void tap(Vec2 p, long id = -1) {
    down(p, id);
    up(p, id);
  }
};

} // namespace gallop::test
