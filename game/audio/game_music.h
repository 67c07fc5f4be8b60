#pragma once
// GameMusic: the music holder. One scene object tagged "music" that carries the background
// music object and survives scene loads; a later copy (the menu scene loaded again) finds
// the earlier one by its tag and destroys itself, so exactly one holder lives.

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registered.h"
#include "engine/core/scene_object.h"

#include <string_view>

namespace gallop::game {

class GameMusic : public ComponentOf<GameMusic> {
public:
  // The tag the holder's own scene object carries.
  static constexpr std::string_view Tag = "music";
  // The registered music holder; none until the first holder is created.
  static RegisteredInstance<GameMusic> instance;

  // --- settings -------------------------------------------------------------------------
  Handle<SceneObject> Music; // plays the background music; active means audible

  // --- callbacks ------------------------------------------------------------------------
  // Counts the active "music" objects: with two or more a holder exists and this one
  // destroys its own object; otherwise it registers. The music object is switched by
  // "music" at once, so it never sounds for a frame while the switch is off.
  void awake() override;
  // Marks the holder's object to survive loads and switches the music by "music".
  void start() override;

private:
  // Sets Music active exactly when "music" reads 1.
  void followSwitch();
  bool registered_ = false;
};

} // namespace gallop::game
