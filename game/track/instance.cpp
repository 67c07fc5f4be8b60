/*
 * Walks the columns one per frame: update draws a row, finds the scene object named after that
 * column and row, and places a copy of the column's template at its position. prepare and update
 * both ask columnTemplate, so they agree on what each column needs. column advances whether or not
 * anything was placed, so a failed column is logged once and not retried.
 */
#include "game/track/instance.h"

#include "engine/core/log.h"
#include "engine/runtime/engine.h"

#include <limits>

namespace gallop::game::track {

const Handle<SceneObject>* Instance::columnTemplate(int c) const {
  switch (c) {
  case 1: return &tree;
  case 2: return &cart1;
  case 3: return &cart2;
  case 4: return &borrow;
  case 5: return &hay;
  case 6: return &wagon;
  case 7:
  case 10: return &piller;
  case 8:
  case 11: return &rock;
  case 9:
  case 12: return &jar;
  default: return nullptr;
  }
}

void Instance::prepare() {
  const int index = object().scene().buildIndex();
  if (index < 2 || index > 4) return;
  for (int c = 1; c <= index * 3; ++c)
    if (const Handle<SceneObject>* field = columnTemplate(c))
      if (const SceneObject* templ = field->get()) world().prepareCopies(*templ, 1);
}

void Instance::start() {
  column = 1;
  point.reset(engine().find("Point13"));
  level = 0;
}

void Instance::update() {
  Engine& e = engine();
  const int index = e.scenes.activeIndex();
  // level keeps its last track index when the active scene is no track; while it is 0, the test
  // below lets no column through.
  if (index >= 2 && index <= 4) level = index;

  if (column <= level * 3) {
    row = e.random.range(1, Rows);
    // The row is a single digit, so the last character is the row and names stay distinct: column
    // 11, row 2 gives "Point112".
    subject = "Point" + std::to_string(column) + std::to_string(row);
    point.reset(e.find(subject));
    if (const Handle<SceneObject>* field = columnTemplate(column)) {
      SceneObject* templ = field->get();
      SceneObject* at = point.get();
      if (!templ)
        Log::error("obstacle placer: column " + std::to_string(column) +
                   " has no obstacle template; nothing placed");
      else if (!at)
        Log::error("obstacle placer: no candidate point \"" + subject + "\"; nothing placed");
      else {
        e.instantiate(*templ, at->position(), Quat(1.0f, 0.0f, 0.0f, 0.0f));
        ++placed;
      }
    }
  }
  // Counts on every frame; stops short of overflowing in a scene left running for years.
  if (column < std::numeric_limits<int>::max()) ++column;
}

} // namespace gallop::game::track
