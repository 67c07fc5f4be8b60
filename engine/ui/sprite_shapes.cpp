/*
 * Holds the shapes a game adds in one program-wide list: addSpriteShape checks and appends, and
 * addedSpriteShapes exposes that same list read-only.
 */
#include "engine/ui/sprite_shapes.h"

#include "engine/core/log.h"

namespace gallop {

namespace {

// A function-local static is built on first use, so shapes can be added even during another file's
// static initialisation.
std::vector<NamedSpriteShape>& shapes() {
  static std::vector<NamedSpriteShape> list;
  return list;
}

} // namespace

bool addSpriteShape(std::string name, SpriteShape shape) {
  auto& list = shapes();
  std::string problem;
  if (name.empty() || !shape) problem = "a sprite needs a name and a shape";
  for (const NamedSpriteShape& s : list)
    if (s.name == name) problem = "a sprite named '" + name + "' is already added";
  if (list.size() >= MaxAddedSpriteShapes) problem = "the sprite atlas is full";
  if (!problem.empty()) {
    Log::warning("ui: sprite not added (" + problem + ")");
    return false;
  }
  list.push_back({std::move(name), shape});
  return true;
}

const std::vector<NamedSpriteShape>& addedSpriteShapes() { return shapes(); }

} // namespace gallop
