#include "scenes/build_list.h"

#include "scenes/menu_scenes.h"
#include "scenes/track_builder.h"

namespace gallop::scenes {

void registerBuildList(Scenes& scenes, const SceneConfig& config) {
  scenes.add(0, "splash", [config](Scene& s) { buildSplash(s, config); });
  scenes.add(1, "MainMenu", [config](Scene& s) { buildMainMenu(s, config); });
  scenes.add(2, "sand", [config](Scene& s) { buildTrack(s, sandTrack(), config); });
  scenes.add(3, "mountain", [config](Scene& s) { buildTrack(s, mountainTrack(), config); });
  scenes.add(4, "snow", [config](Scene& s) { buildTrack(s, snowTrack(), config); });
}

} // namespace gallop::scenes
