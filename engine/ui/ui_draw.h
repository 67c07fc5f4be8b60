#pragma once
// buildUiDrawList: turns the UI tree of the running scenes into the flat list of 2D draw
// commands that the renderer draws, in painter's order.
//
// Canvases go back to front (sortOrder, then active scene before persistent, then
// hierarchy order); inside a canvas parents draw before children. Per object: Image (tinted
// by a Button, Toggle or InputField on the same object), SpriteRenderer, Slider (back,
// then fill), Toggle (box and tick, when it has no checkmark object), InputField
// (background, text or placeholder, blinking caret while focused), then Text. Sizes,
// corner radii and font sizes are scaled to pixels by the canvas's scale. A screen
// overlay (an advert), when one shows, draws itself last, over everything, unless an active
// canvas at AdvertSortOrder or above is on screen: that canvas is then the overlay's own
// screen and draws it instead.
//
// The list is rebuilt in place: once it has grown, a frame allocates nothing.

#include "engine/ui/ui_draw_list.h"

#include <string>
#include <string_view>

namespace gallop {

class World;

// Rebuilds `list` from the engine's active and persistent scenes.
void buildUiDrawList(World& e, UiDrawList& list);

// Appends a filled rectangle with rounded corners (`radius` pixels).
UiDrawCommand& rectCommand(UiDrawList& list, const UiRect& r, Vec4 color, float radius);
// Appends a text label: `align` 0-8 reads left to right, top to bottom (4 is centred).
UiDrawCommand& textCommand(UiDrawList& list, const UiRect& r, std::string_view text, Vec4 color,
                           float fontPixels, int align, bool wrap);
// Appends a built-in sprite ("check", "close", ...) stretched over `r`.
UiDrawCommand& spriteCommand(UiDrawList& list, const UiRect& r, const std::string& sprite,
                             Vec4 color);
// `r` shrunk by `dx` on the left and right and `dy` at the top and bottom.
UiRect inset(const UiRect& r, float dx, float dy);

// Canvases at this sort order or above are advert screens (see buildUiDrawList).
inline constexpr int AdvertSortOrder = 1000;

// The caret blinks on for this long, then off for as long (unscaled seconds).
inline constexpr double CaretBlinkSeconds = 0.53;

} // namespace gallop
