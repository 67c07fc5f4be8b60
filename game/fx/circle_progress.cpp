#include "game/fx/circle_progress.h"

#include "engine/fx/material.h"
#include "engine/runtime/engine.h"

namespace gallop::game {

void CircleProgress::apply(float level) {
  level_ = level;
  done_ = level >= 1.0f;
  if (auto* m = object().get<MaterialComponent>()) m->material.setFloat(Cutoff, level);
}

std::unique_ptr<Routine> CircleProgress::RadialProgress(float time) {
  // A time of 0 or less has no rate: the fill is complete at once.
  if (!(time > 0.0f)) {
    apply(1.0f);
    return nullptr;
  }
  const float rate = 1.0f / time;
  float level = 0.0f;
  // The routine dies with this component, so `this` outlives it.
  auto fill = [this, rate, level]() mutable {
    level += engine().time.deltaTime * rate;
    apply(level);
    return level < 1.0f;
  };
  return std::make_unique<LambdaRoutine<decltype(fill)>>(std::move(fill));
}

void CircleProgress::start() {
  if (auto routine = RadialProgress(static_cast<float>(timeToComplete)))
    startRoutine(std::move(routine));
}

} // namespace gallop::game
