#include "game/standings/player_names.h"

#include "engine/camera/camera.h"
#include "engine/prefs/prefs.h"
#include "engine/runtime/engine.h"
#include "engine/ui/rect_transform.h"
#include "game/state/keys.h"

namespace gallop::game {

void PlayerNames::start() {
  Text* label = PlayersLables.get();
  if (!label) return;
  const std::string& n = label->object().name();
  if (n.empty()) return;
  std::string_view slot(&n.back(), 1);
  label->text = std::string(
      engine().prefs().getString(keys::playerName(slot), keys::playerNameDefault(slot)));
}

void PlayerNames::update() {
  Text* label = PlayersLables.get();
  Camera* cam = Camera::main();
  if (!label || !cam) return;
  auto* rect = label->object().get<RectTransform>();
  if (!rect) return;
  Vec3 screen = cam->worldToScreen(object().position() + offset);
  // A point behind the camera has no place on the screen: park the label out of sight.
  if (screen.z <= 0.0f) screen = Vec3(-10000.0f, -10000.0f, 0.0f);
  rect->setScreenPosition(Vec2(screen.x, screen.y));
}

} // namespace gallop::game
