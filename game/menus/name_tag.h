#pragma once
// NameTag: keeps a label showing the stored name of one horse slot, so a name changed in
// the settings shows at once on the menu's cards.

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/text.h"

#include <string>

namespace gallop::game {

class NameTag : public ComponentOf<NameTag> {
public:
  Handle<Text> label; // the label to keep up to date
  int slot = 0;       // horse slot 0 (the player's) to 5

  // Reads the slot's name keys once.
  void start() override;
  // Rewrites the label when the stored name differs from it.
  void update() override;

private:
  std::string key_;      // "player" + slot + "name"
  std::string fallback_; // "player " + slot
};

} // namespace gallop::game
