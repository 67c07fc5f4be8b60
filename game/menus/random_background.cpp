/*
 * Keeps one picture index, row, and pushes it to the renderers through show. start and both
 * buttons ask empty() first, which keeps the wrap-around from producing an index into an empty
 * list.
 */
#include "game/menus/random_background.h"

#include "engine/core/log.h"
#include "engine/core/named_methods.h"
#include "engine/runtime/engine.h"

namespace gallop::game {

bool RandomBackground::empty() {
  if (!backgroundSprites.empty()) return false;
  if (!warned_) {
    warned_ = true;
    Log::warning("background: no pictures to show; the background stays as it is");
  }
  return true;
}

void RandomBackground::start() {
  if (empty()) return;
  // Both bounds are meant as possible results: 3 pictures ask for 0 to 2.
  row = engine().random.range(0, static_cast<int>(backgroundSprites.size()) - 1);
  show();
}

void RandomBackground::ButtonLeft() {
  if (empty()) return;
  // With 3 pictures, row 0 steps back to 2.
  row = row - 1 < 0 ? static_cast<int>(backgroundSprites.size()) - 1 : row - 1;
  show();
}

void RandomBackground::ButtonRight() {
  if (empty()) return;
  row = row + 1 >= static_cast<int>(backgroundSprites.size()) ? 0 : row + 1;
  show();
}

void RandomBackground::show() {
  if (SpriteRenderer* r = backgroundSpriteRenderer.get()) {
    r->sprites = backgroundSprites;
    r->index = row;
  }
  // Layers receive only the index and keep their own picture lists, which must therefore use the
  // same order.
  for (const Handle<SpriteRenderer>& layer : layers)
    if (SpriteRenderer* l = layer.get()) l->index = row;
}

bool RandomBackground::invoke(std::string_view method) {
  static constexpr NamedMethod<RandomBackground> Handlers[] = {
      {"ButtonLeft", &RandomBackground::ButtonLeft},
      {"ButtonRight", &RandomBackground::ButtonRight},
  };
  return invokeNamed(*this, Handlers, method);
}

} // namespace gallop::game
