/*
 * Polls the store for one horse's name; start builds the keys that update reads, so a slot changed
 * afterwards has no effect.
 */
#include "game/menus/name_tag.h"

#include "engine/prefs/prefs.h"
#include "engine/runtime/engine.h"
#include "game/state/keys.h"

namespace gallop::game {

void NameTag::start() {
  key_ = keys::playerName(slot);
  fallback_ = keys::playerNameDefault(slot);
}

void NameTag::update() {
  Text* t = label.get();
  if (!t) return;
  const std::string_view name = engine().prefs().getString(key_, fallback_);
  if (t->text != name) t->text.assign(name.data(), name.size());
}

} // namespace gallop::game
