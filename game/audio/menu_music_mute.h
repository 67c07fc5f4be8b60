#pragma once
// MenuMusicMute: placed in a scene that plays music of its own (a race), it keeps the
// holder's menu music off while that scene is active, so only one piece of music plays.
// The menu switches the holder's music back on when it returns.

#include "engine/core/component.h"

namespace gallop::game {

class MenuMusicMute : public ComponentOf<MenuMusicMute> {
public:
  // Switches the holder's music object off (before this scene's first frame)...
  void start() override;
  // ...and keeps it off every frame (no holder: nothing to do).
  void update() override;

private:
  static void mute();
};

} // namespace gallop::game
