/*
 * Places one copy of boost1 per frame until start passes limit, then goes on counting without
 * placing. prepare readies the copies beforehand, awake zeroes the counters, and update looks up
 * the active scene's row, draws a spot and places.
 */
#include "game/track/boost.h"

#include "engine/core/log.h"
#include "engine/runtime/engine.h"

#include <limits>

namespace gallop::game::track {

const BoostRange boost::Ranges[3] = {
    {2, 250, 306, 350, 699, 6},  // "sand"
    {3, 760, 806, 250, 699, 9},  // "mountain"
    {4, 200, 254, 100, 799, 12}, // "snow"
};

const BoostRange* boost::rangeFor(int buildIndex) {
  for (const BoostRange& r : Ranges)
    if (r.buildIndex == buildIndex) return &r;
  return nullptr;
}

void boost::prepare() {
  const BoostRange* r = rangeFor(object().scene().buildIndex());
  // The extra one is there because placements count from 0; without a table row, limit stays 0 and
  // one copy is enough.
  if (const SceneObject* templ = boost1.get()) world().prepareCopies(*templ, r ? r->limit + 1 : 1);
}

void boost::awake() {
  limit = 0;
  start = 0;
}

void boost::update() {
  Engine& e = engine();
  if (const BoostRange* r = rangeFor(e.scenes.activeIndex())) {
    // Drawn even after the last placement. The obstacle placer uses engine().random too, so
    // skipping these draws could change the numbers it gets.
    row = e.random.range(r->xMin, r->xMax);
    column = e.random.range(r->zMin, r->zMax);
    height = Height;
    limit = r->limit;
  }
  if (start <= limit) {
    if (SceneObject* templ = boost1.get()) {
      e.instantiate(
          *templ,
          Vec3(static_cast<float>(row), static_cast<float>(height), static_cast<float>(column)),
          Quat(1.0f, 0.0f, 0.0f, 0.0f));
      ++placed;
    } else if (!warned_) {
      warned_ = true;
      Log::error("booster placer: no booster template; no boosters placed");
    }
  }
  // Counts on every frame; stops short of overflowing in a scene left running for years.
  if (start < std::numeric_limits<int>::max()) ++start;
}

} // namespace gallop::game::track
