#pragma once
// The race screens of a track scene: the game panel (jump, zoom, pause, speed indicator),
// the touch controls, the pause, fail, success (results) and loading panels, and the
// GameManager that switches between them.

#include "engine/core/scene.h"
#include "scenes/build_list.h"
#include "scenes/track_builder.h"

namespace gallop::scenes {

// Builds the race canvas and GameManager into a track scene.
void buildRacePanels(Scene& scene, const TrackSpec& track, const SceneConfig& config);

} // namespace gallop::scenes
