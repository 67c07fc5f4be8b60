#pragma once
// buildUiDrawList: turns the UI tree of the running scenes into the flat list of 2D draw
// commands that the renderer draws, in painter's order.
//
// Canvases go back to front (sortOrder, then active scene before persistent, then
// hierarchy order); inside a canvas parents draw before children. Per object: Image (tinted
// by a Button, Toggle or InputField on the same object), SpriteRenderer, Slider (back,
// then fill), Toggle (box and tick, when it has no checkmark object), InputField
// (background, text or placeholder, blinking caret while focused), then Text. Sizes,
// corner radii and font sizes are scaled to pixels by the canvas's scale. An advert
// overlay, when one shows, gets a plain built-in card drawn last, over everything, unless
// an active canvas at AdvertSortOrder or above is on screen: that canvas is then the
// advert's own screen and draws it instead.
//
// The list is rebuilt in place: once it has grown, a frame allocates nothing.

#include "engine/ui/ui_draw_list.h"

namespace gallop {

class World;
class AdOverlay;

// Rebuilds `list` from the engine's active and persistent scenes.
void buildUiDrawList(World& e, UiDrawList& list);

// The advert overlay on screen (a live, open AdOverlay on a root of the persistent
// scene), or nullptr.
AdOverlay* activeAdOverlay(World& e);

// Canvases at this sort order or above are advert screens (see buildUiDrawList).
inline constexpr int AdvertSortOrder = 1000;

// The caret blinks on for this long, then off for as long (unscaled seconds).
inline constexpr double CaretBlinkSeconds = 0.53;

} // namespace gallop
