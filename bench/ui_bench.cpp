// The UI's per-frame work on a 60-element screen (panels, buttons with labels, a slider,
// a toggle, a name field, touch arrows) at 2400×1080: laying it out, hit-testing pointers,
// routing a frame of touches, and building the draw list. The "allocs" counter reports heap
// allocations per iteration once warmed up (routing and the draw list should make none).

#include "engine/core/scene.h"
#include "engine/runtime/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/touch_controls.h"
#include "engine/ui/ui_draw.h"

#include "bench/alloc_counter.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

namespace {

using namespace gallop;

SceneObject& box(SceneObject& parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size) {
  SceneObject& o = parent.addChild(name);
  o.add<RectTransform>().set(anchor, anchor, Vec2(0.5f), pos, size);
  return o;
}

// A race screen's worth of UI: 60 elements in all.
struct Screen {
  Engine e;
  EventSystem* events = nullptr;
  Screen() {
    e.screenWidth = 2400;
    e.screenHeight = 1080;
    auto s = std::make_unique<Scene>("bench", 1);
    SceneObject& canvas = s->create("Canvas");
    canvas.add<Canvas>();
    events = &canvas.add<EventSystem>();
    int elements = 0;
    for (int p = 0; p < 4; ++p) { // 4 panels × (panel + 6 buttons × (button + label) + title)
      SceneObject& panel = box(canvas, "Panel" + std::to_string(p),
                               Vec2(0.25f * float(p) + 0.125f, 0.5f), Vec2(0.0f), Vec2(300, 600));
      panel.add<Image>().cornerRadius = 18;
      ++elements;
      for (int b = 0; b < 6; ++b) {
        SceneObject& bo = box(panel, "Button" + std::to_string(b), Vec2(0.5f, 0.0f),
                              Vec2(0, 60 + 90 * float(b)), Vec2(240, 70));
        bo.add<Image>().sprite = "play";
        bo.add<Button>().onClick.push_back([] {});
        SceneObject& label = bo.addChild("Label");
        label.add<Text>().text = "BUTTON NUMBER " + std::to_string(b);
        elements += 2;
      }
      SceneObject& title = box(panel, "Title", Vec2(0.5f, 0.0f), Vec2(0, 20), Vec2(280, 40));
      title.add<Text>().text = "A PANEL TITLE LONG ENOUGH";
      ++elements;
    }
    SceneObject& bar = box(canvas, "Slider", Vec2(0.5f, 0.1f), Vec2(0.0f), Vec2(600, 24));
    bar.add<Slider>().setValue(0.4f);
    SceneObject& toggle = box(canvas, "Toggle", Vec2(0.1f, 0.1f), Vec2(0.0f), Vec2(60, 60));
    toggle.add<Toggle>().setIsOn(true);
    SceneObject& field = box(canvas, "Name", Vec2(0.8f, 0.1f), Vec2(0.0f), Vec2(300, 60));
    field.add<InputField>().text = "Player";
    elements += 3;
    SceneObject& controls = canvas.addChild("TouchControls");
    controls.add<TouchControls>();
    elements += 2; // the two arrows, made in awake
    while (elements < 60) {
      box(canvas, "Deco" + std::to_string(elements), Vec2(0.5f, 0.9f), Vec2(0.0f), Vec2(10, 10))
          .add<Image>();
      ++elements;
    }
    e.scenes.setActive(std::move(s));
    e.step(1.0f / 60.0f);
  }
};

void BM_LayoutAll(benchmark::State& state) {
  Screen s;
  std::vector<Canvas*> canvases;
  float sum = 0.0f;
  for (auto _ : state) {
    Canvas::collect(s.e, canvases);
    for (Canvas* c : canvases)
      c->forEachNode([&](SceneObject&, const UiRect& r, float) { sum += r.x; });
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_LayoutAll);

void BM_HitTest(benchmark::State& state) {
  Screen s;
  const Vec2 points[] = {{300, 200}, {1200, 540}, {2000, 900}, {50, 50}};
  size_t i = 0;
  for (auto _ : state) {
    auto hit = s.events->raycast(points[i++ % 4]);
    benchmark::DoNotOptimize(hit);
  }
}
BENCHMARK(BM_HitTest);

// A frame of routing with two fingers: one holds an arrow, one taps a button.
void BM_RouteTwoFingers(benchmark::State& state) {
  Screen s;
  Input& in = s.e.input;
  long frame = 0;
  long before = 0;
  for (auto _ : state) {
    if (frame == 100) before = bench::allocations.load();
    in.beginFrame();
    if (frame == 0) in.pointerDown(0, {120, 900}, true);
    if (frame % 2 == 0)
      in.pointerDown(1, {300, 200}, true);
    else
      in.pointerUp(1, {300, 200});
    s.events->process();
    ++frame;
  }
  state.counters["allocs"] =
      frame > 100 ? double(bench::allocations.load() - before) / double(frame - 100) : 0.0;
}
BENCHMARK(BM_RouteTwoFingers);

void BM_BuildDrawList(benchmark::State& state) {
  Screen s;
  UiDrawList list;
  long n = 0, before = 0;
  for (auto _ : state) {
    if (n == 10) before = bench::allocations.load();
    buildUiDrawList(s.e, list);
    benchmark::DoNotOptimize(list.commands.data());
    ++n;
  }
  state.counters["commands"] = double(list.commands.size());
  state.counters["allocs"] =
      n > 10 ? double(bench::allocations.load() - before) / double(n - 10) : 0.0;
}
BENCHMARK(BM_BuildDrawList);

} // namespace

BENCHMARK_MAIN();
