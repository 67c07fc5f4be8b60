#pragma once
// The race's music and sound switches: the race music with its MusicManager, and two quick
// switches on the pause card (music, and all sound) with their on and off looks. The menu
// music of the holder stays off while the race plays its own.

#include "engine/core/scene.h"

namespace gallop::scenes {

// Places the race music, its manager and the menu-music mute in a track scene whose
// panels are built; the quick switches go on the pause panel's card.
void addRaceMusic(Scene& scene);

} // namespace gallop::scenes
