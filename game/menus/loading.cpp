#include "game/menus/loading.h"

#include "engine/runtime/engine.h"

#include <algorithm>

namespace gallop::game {

namespace {

constexpr float FillPerSecond = 0.3f; // of the bar, per second of frame time
constexpr float LoadAt = 0.95f;       // the bar value that starts the load
constexpr int MenuIndex = 1;

} // namespace

void Loading::start() {
  engine().time.timeScale = 1.0f;
  if (Slider* s = Slide.get()) s->setValue(0.0f);
}

void Loading::lateUpdate() {
  Slider* bar = Slide.get();
  if (!bar) return;
  // A linear interpolation from 0 to 1 at the clamped fraction: the step itself.
  const float step = std::clamp(engine().time.deltaTime * FillPerSecond, 0.0f, 1.0f);
  bar->setValue(bar->value() + step); // the slider keeps the value within 0..1
  if (bar->value() >= LoadAt && !loadRequested_) {
    loadRequested_ = true;
    engine().scenes.load(MenuIndex);
  }
}

} // namespace gallop::game
