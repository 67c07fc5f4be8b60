#include "scenes/build_list.h"

#include "scenes/menu_scenes.h"
#include "scenes/track_builder.h"

#include <memory>

namespace gallop::scenes {

void registerBuildList(Scenes& scenes, const SceneConfig& config) {
  // The splash shows once per run; later visits of index 0 get the loading screen.
  auto visits = std::make_shared<int>(0);
  scenes.add(0, "splash", [config, visits](Scene& s) { buildSplash(s, config, (*visits)++ == 0); });
  scenes.add(1, "MainMenu", [config](Scene& s) { buildMainMenu(s, config); });
  scenes.add(2, "sand", [config](Scene& s) { buildTrack(s, sandTrack(), config); });
  scenes.add(3, "mountain", [config](Scene& s) { buildTrack(s, mountainTrack(), config); });
  scenes.add(4, "snow", [config](Scene& s) { buildTrack(s, snowTrack(), config); });
  scenes.add(5, "QuickRace", [config](Scene& s) { buildQuickRace(s, config); });
}

} // namespace gallop::scenes
