#pragma once
// The build list: (index, name, builder) for every scene of the game.
//   0 splash, 1 "MainMenu", 2 "sand", 3 "mountain", 4 "snow", 5 "QuickRace".

#include "engine/core/scenes.h"

#include <string>

namespace gallop::scenes {

// Settings of the deployed game that scenes pass on to their components.
struct SceneConfig {
  std::string moreGamesUrl; // the publisher's page of other games (for the menu's link)
};

// Registers every scene of the game.
void registerBuildList(Scenes& scenes, const SceneConfig& config);

} // namespace gallop::scenes
