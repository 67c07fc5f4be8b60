#pragma once
// The start scene and the main menu. The splash shows the title briefly and moves on to the
// menu; the menu lists the three tracks with their best positions and opens those that the
// unlock rules allow.

#include "engine/core/scene.h"
#include "scenes/build_list.h"

namespace gallop::scenes {

void buildSplash(Scene& scene, const SceneConfig& config);
void buildMainMenu(Scene& scene, const SceneConfig& config);

} // namespace gallop::scenes
