#pragma once
// The folder the platform gives the game for its saved data (SDL's preference path): on
// Linux $XDG_DATA_HOME/gallopstudio/gallop/ or ~/.local/share/gallopstudio/gallop/, and the
// matching per-user folder on other systems. The host hands it to the preferences store,
// which knows nothing of the platform.

#include <filesystem>

namespace gallop {

// The game's data folder, created if missing; empty (and logged) when the platform has none.
std::filesystem::path appDataFolder();

} // namespace gallop
