#pragma once
// RandomBackground: shows a random background picture at start and steps through the
// pictures with two buttons, wrapping at both ends. A picture may be painted in layers:
// every renderer in `layers` switches to the same picture as the main one.

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/sprite_renderer.h"

#include <string>
#include <string_view>
#include <vector>

namespace gallop::game {

class RandomBackground : public ComponentOf<RandomBackground> {
public:
  // --- settings -------------------------------------------------------------------------
  Handle<SpriteRenderer> backgroundSpriteRenderer; // shows the picture
  std::vector<std::string> backgroundSprites;      // the pictures to choose from
  std::vector<Handle<SpriteRenderer>> layers;      // more layers of the same pictures

  // --- state ----------------------------------------------------------------------------
  int row = 0; // the picture shown

  // --- operations -----------------------------------------------------------------------
  // The previous picture; before the first comes the last.
  void ButtonLeft();
  // The next picture; after the last comes the first.
  void ButtonRight();

  // --- callbacks ------------------------------------------------------------------------
  // A random picture from the engine's random source. Without pictures it does nothing
  // (logged once).
  void start() override;
  // "ButtonLeft", "ButtonRight".
  bool invoke(std::string_view method) override;

private:
  // Shows picture `row` on the renderer and its layers.
  void show();
  bool empty();
  bool warned_ = false;
};

} // namespace gallop::game
