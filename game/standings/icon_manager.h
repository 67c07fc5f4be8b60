#pragma once
// IconManager: development-view icons for scene objects. A development aid only: in the
// running game every operation does nothing. IconManagerExtension forwards to it.

namespace gallop {
class SceneObject;
}

namespace gallop::game {

struct IconManager {
  enum class LabelIcon { None = -1, Gray, Blue, Teal, Green, Yellow, Orange, Red, Purple };
  enum class Icon {
    None = -1,
    CircleGray,
    CircleBlue,
    CircleTeal,
    CircleGreen,
    CircleYellow,
    CircleOrange,
    CircleRed,
    CirclePurple,
    DiamondGray,
    DiamondBlue,
    DiamondTeal,
    DiamondGreen,
    DiamondYellow,
    DiamondOrange,
    DiamondRed,
    DiamondPurple
  };
  // Attaches a label icon, a large icon or a picture; removes an icon. No effect in the game.
  static void SetIcon(SceneObject&, LabelIcon) {}
  static void SetIcon(SceneObject&, Icon) {}
  static void SetIcon(SceneObject&, const char* /*picture*/) {}
  static void RemoveIcon(SceneObject&) {}
};

struct IconManagerExtension {
  static void SetIcon(SceneObject& o, IconManager::LabelIcon i) { IconManager::SetIcon(o, i); }
  static void SetIcon(SceneObject& o, IconManager::Icon i) { IconManager::SetIcon(o, i); }
  static void RemoveIcon(SceneObject& o) { IconManager::RemoveIcon(o); }
};

} // namespace gallop::game
