#pragma once
// The start scene and the main menu. The start scene shows the splash (title, bar and
// percentage) on the first visit of a run and a bar-only loading screen on later visits;
// both go on to the main menu. The main menu carries the menu component with its nine
// panels and the music holder.

#include "engine/core/scene.h"
#include "scenes/build_list.h"

namespace gallop::scenes {

// Build index 0: the splash on the run's first visit, the loading screen afterwards.
void buildSplash(Scene& scene, const SceneConfig& config, bool firstVisit);
// The bar-only loading screen that later visits of build index 0 show (the window host
// also shows it as the first frame of a run that starts in another scene).
void buildLoadingScreen(Scene& scene);
// Build index 1, "MainMenu".
void buildMainMenu(Scene& scene, const SceneConfig& config);
// Build index 5, "QuickRace": the quick-race screen, a track selection of its own.
void buildQuickRace(Scene& scene, const SceneConfig& config);

} // namespace gallop::scenes
