#pragma once
// RectTransform: the rectangle of a UI object, laid out inside its parent's rectangle.
//
// Coordinates run from the top-left corner with y growing downward, like window pixels:
// anchor (0, 0) is the parent's top-left corner and (1, 1) its bottom-right corner, and a
// positive anchoredPosition.y moves the rectangle down. Offsets and sizes are reference
// units of the Canvas above (see canvas.h); screenRect() turns them into pixels.
//
// Layout, per axis: the anchors mark two points on the parent; the rectangle's size is
// their span plus sizeDelta; its pivot sits at the point between the anchors given by the
// pivot fraction, moved by anchoredPosition. Equal anchors give a fixed-size rectangle;
// anchors (0,0)-(1,1) with sizeDelta 0 stretch it over the parent.

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/ui_draw_list.h"

namespace gallop {

class Canvas;
class SceneObject;

class RectTransform : public ComponentOf<RectTransform> {
public:
  Vec2 anchorMin{0.5f, 0.5f};     // parent fractions, (0,0) top-left; default the centre
  Vec2 anchorMax{0.5f, 0.5f};     // parent fractions, (1,1) bottom-right
  Vec2 pivot{0.5f, 0.5f};         // fraction of the own rectangle; default its centre
  Vec2 anchoredPosition{0.0f};    // reference units from the anchor point to the pivot
  Vec2 sizeDelta{100.0f, 100.0f}; // reference units added to the anchors' span

  // The rectangle in window pixels, from the parent chain up to the Canvas. Without a
  // Canvas above, the parent is the whole screen at scale 1.
  UiRect screenRect() const;
  // The rectangle within a parent rectangle of `parentPixels` at `scale` pixels per unit.
  UiRect rectIn(const UiRect& parentPixels, float scale) const;
  // The pivot's position in window pixels.
  Vec2 screenPosition() const;
  // Moves the rectangle (through anchoredPosition) so its pivot sits at a window pixel.
  void setScreenPosition(Vec2 pixels);
  // The pivot's position in reference units from the canvas's top-left corner: the
  // canvas-space position that menu code compares between objects.
  Vec2 canvasPosition() const;
  // The nearest Canvas on this object or above it, or nullptr.
  Canvas* canvas() const;

  // Sets the anchors, pivot, offset and size in one call.
  void set(Vec2 anchorMinV, Vec2 anchorMaxV, Vec2 pivotV, Vec2 position, Vec2 size);
  // Stretches over the parent, inset by `inset` reference units on every side.
  void stretch(float inset = 0.0f);
};

// The pixel rectangle an object occupies and the scale of its canvas: its own
// RectTransform applied to its parent's rectangle, the whole screen for a Canvas object,
// the parent's rectangle for an object without a RectTransform.
struct UiFrame {
  UiRect rect;        // window pixels
  float scale = 1.0f; // pixels per reference unit
};
UiFrame uiFrameOf(const SceneObject& object);

// True when a pixel point lies in a rectangle (left and top edges inside, right and
// bottom edges outside, so neighbouring rectangles never both claim a point).
inline bool uiContains(const UiRect& r, Vec2 p) {
  return p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h;
}

} // namespace gallop
