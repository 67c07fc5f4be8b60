#pragma once
// The race's effects and feedback, wired onto a built track: the dust behind the player's
// horse, the debug overlay, and the race feedback that follows from them.

#include "engine/core/scene.h"
#include "scenes/track_builder.h"

namespace gallop::scenes {

// Adds the effects to a track scene whose player's horse is `horse`.
void buildRaceEffects(Scene& scene, const TrackSpec& t, SceneObject& horse);

} // namespace gallop::scenes
