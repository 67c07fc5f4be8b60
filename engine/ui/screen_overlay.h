#pragma once
// ScreenOverlay: a full-screen layer that a module above the UI puts on a root object of
// the persistent scene (an advert, for one). While it shows, the UI draws it last, over
// every canvas, and routes no pointer to the widgets below. The overlay draws itself into
// the UI's draw list, so the UI needs to know nothing of what it shows.

#include "engine/core/component.h"
#include "engine/ui/ui_draw_list.h"

namespace gallop {

class World;

class ScreenOverlay : public Component {
public:
  // True while the overlay is on screen.
  virtual bool showing() const = 0;
  // Appends the overlay's draw commands for a screen of `screen` pixels.
  virtual void draw(UiDrawList& list, const UiRect& screen) const = 0;
};

// The overlay on screen (a live, showing ScreenOverlay on an active root of the
// persistent scene), or nullptr.
ScreenOverlay* activeScreenOverlay(World& e);

} // namespace gallop
