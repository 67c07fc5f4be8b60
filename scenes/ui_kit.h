#pragma once
// A small kit for building screens: canvases, panels, buttons, labels and images laid out
// in reference pixels (1280×720, y down from the top).

#include "engine/core/math.h"
#include "engine/core/scene.h"
#include "engine/ui/text.h"

#include <functional>
#include <string>

namespace gallop {
class Button;
class Image;
class Slider;
} // namespace gallop

namespace gallop::scenes {

// Where a rectangle sits: anchors (0..1 of the parent, y down), pivot, offset and size in
// reference pixels.
struct Box {
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 position{0.0f}; // offset of the pivot from the anchor point, reference pixels
  Vec2 size{100.0f};   // reference pixels (added to the anchors' span when stretched)
};

// A box of `size` whose pivot sits at `anchor` (both in parent fractions) plus `offset`.
Box at(Vec2 anchor, Vec2 offset, Vec2 size, Vec2 pivot = {0.5f, 0.5f});
// A box that fills its parent, inset by `inset` pixels on every side.
Box fill(float inset = 0.0f);

namespace palette {
inline const Vec4 Panel{0.08f, 0.09f, 0.16f, 0.86f};
inline const Vec4 PanelSolid{0.08f, 0.09f, 0.16f, 1.0f}; // dialog cards: nothing shows through
inline const Vec4 PanelLight{0.16f, 0.18f, 0.3f, 0.92f};
inline const Vec4 Accent{0.98f, 0.72f, 0.16f, 1.0f};
inline const Vec4 Go{0.28f, 0.78f, 0.36f, 1.0f};
inline const Vec4 Stop{0.9f, 0.3f, 0.28f, 1.0f};
inline const Vec4 Blue{0.25f, 0.55f, 0.95f, 1.0f};
inline const Vec4 White{1.0f, 1.0f, 1.0f, 1.0f};
inline const Vec4 Shade{0.0f, 0.0f, 0.0f, 0.45f};
} // namespace palette

// A root canvas object (reference 1280×720) with pointer routing.
SceneObject& makeCanvas(Scene& scene, std::string name, int sortOrder = 0);
// A rounded panel (an Image with a colour) under `parent`.
SceneObject& panel(SceneObject& parent, std::string name, const Box& box, Vec4 color,
                   float radius = 18.0f);
// A button with a rounded background, an optional sprite and an optional label.
Button& button(SceneObject& parent, std::string name, const Box& box, const std::string& label,
               const std::string& sprite, Vec4 color, std::function<void()> onClick);
// Sets a button's label to `size`, or smaller where the label would not fit its room.
Button& labelSize(Button& b, float size);
// The largest bold font size (reference pixels) at which `text` fits in `width` pixels.
float fittingLabelSize(float width, const std::string& text);
// A text label.
Text& label(SceneObject& parent, std::string name, const Box& box, const std::string& text,
            float size, Vec4 color = palette::White, Text::Align align = Text::Align::Center,
            bool bold = false);
// An image showing a named sprite (or a plain rounded rect when `sprite` is empty).
Image& image(SceneObject& parent, std::string name, const Box& box, const std::string& sprite,
             Vec4 color, float radius = 0.0f);
// A horizontal progress bar.
Slider& slider(SceneObject& parent, std::string name, const Box& box);

} // namespace gallop::scenes
