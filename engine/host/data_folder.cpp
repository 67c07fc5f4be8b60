#include "engine/host/data_folder.h"

#include "engine/core/log.h"

#include <SDL.h>

#include <string>

namespace gallop {

std::filesystem::path appDataFolder() {
  // Needs no SDL_Init; the organisation and application names pick the folder.
  char* path = SDL_GetPrefPath("gallopstudio", "gallop");
  if (!path) {
    Log::warning(std::string("host: no data folder for the game (") + SDL_GetError() + ")");
    return {};
  }
  std::filesystem::path folder(path);
  SDL_free(path);
  return folder;
}

} // namespace gallop
