#include "scenes/ui_kit.h"

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/utf8.h"

namespace gallop::scenes {

Box at(Vec2 anchor, Vec2 offset, Vec2 size, Vec2 pivot) {
  Box b;
  b.anchorMin = b.anchorMax = anchor;
  b.pivot = pivot;
  b.position = offset;
  b.size = size;
  return b;
}

Box fill(float inset) {
  Box b;
  b.anchorMin = {0, 0};
  b.anchorMax = {1, 1};
  b.pivot = {0.5f, 0.5f};
  b.position = {0, 0};
  b.size = {-2.0f * inset, -2.0f * inset};
  return b;
}

namespace {

// Bold capitals in the UI font advance about 0.76 em on average (measured on "MORE GAMES" and
// "RESTORE DEFAULT"); the estimate errs wide so a label that fits by it fits on screen.
constexpr float BoldCapsEm = 0.76f;

SceneObject& node(SceneObject& parent, std::string name, const Box& box) {
  SceneObject& o = parent.addChild(std::move(name));
  o.add<RectTransform>().set(box.anchorMin, box.anchorMax, box.pivot, box.position, box.size);
  return o;
}

} // namespace

float fittingLabelSize(float width, const std::string& text) {
  // Count code points, not bytes, so a name with accents is not shrunk twice over.
  const size_t glyphs = utf8::count(text);
  return width / (BoldCapsEm * static_cast<float>(std::max<size_t>(glyphs, 1)));
}

Button& labelSize(Button& b, float size) {
  SceneObject* l = b.object().child("Label");
  Text* t = l ? l->get<Text>() : nullptr;
  RectTransform* r = l ? l->get<RectTransform>() : nullptr;
  if (t && r) t->fontSize = std::min(size, fittingLabelSize(r->sizeDelta.x, t->text));
  return b;
}

SceneObject& makeCanvas(Scene& scene, std::string name, int sortOrder) {
  SceneObject& c = scene.create(std::move(name));
  c.add<Canvas>().sortOrder = sortOrder;
  c.add<EventSystem>();
  return c;
}

SceneObject& panel(SceneObject& parent, std::string name, const Box& box, Vec4 color,
                   float radius) {
  SceneObject& o = node(parent, std::move(name), box);
  auto& img = o.add<Image>();
  img.color = color;
  img.cornerRadius = radius;
  img.raycastTarget = color.a > 0.0f;
  return o;
}

Button& button(SceneObject& parent, std::string name, const Box& box, const std::string& text,
               const std::string& sprite, Vec4 color, std::function<void()> onClick) {
  SceneObject& o = node(parent, std::move(name), box);
  auto& bg = o.add<Image>();
  bg.color = color;
  bg.cornerRadius = std::min(box.size.x, box.size.y) * 0.22f;
  auto& b = o.add<Button>();
  if (onClick) b.onClick.push_back(std::move(onClick));
  const bool hasLabel = !text.empty();
  // A wide button puts its icon on the left and its label in the room to the right of it; a
  // square one stacks the label under the icon.
  const bool wide = box.size.x > box.size.y * 1.6f;
  const bool iconBeside = !sprite.empty() && wide && hasLabel;
  float iconSize = std::min(box.size.x, box.size.y) * (hasLabel ? 0.5f : 0.62f);
  if (!sprite.empty()) {
    Vec2 offset = !hasLabel ? Vec2(0)
                  : wide    ? Vec2(-box.size.x * 0.5f + iconSize * 0.9f, 0)
                            : Vec2(0, -box.size.y * 0.14f);
    Image& icon =
        image(o, "Icon", at({0.5f, 0.5f}, offset, {iconSize, iconSize}), sprite, palette::White);
    icon.raycastTarget = false;
  }
  if (hasLabel) {
    const bool stacked = !sprite.empty() && !wide;
    // The label's room: the whole face, or what lies between the icon's right edge and the
    // button's right edge, less a margin on both sides.
    const float roomLeft =
        iconBeside ? -box.size.x * 0.5f + iconSize * 1.4f + 8.0f : -box.size.x * 0.5f + 12.0f;
    const float roomRight = box.size.x * 0.5f - 12.0f;
    const float room = roomRight - roomLeft;
    Vec2 offset = stacked ? Vec2(0, box.size.y * 0.28f) : Vec2((roomLeft + roomRight) * 0.5f, 0);
    // A stacked label's box stays inside the button (its text is centred in it either way),
    // so that the renderer can draw the button, icon and label as one.
    const float roomHeight = stacked ? box.size.y * 0.44f : box.size.y * 0.5f;
    float size = stacked ? box.size.y * 0.16f : std::min(box.size.y * 0.42f, 34.0f);
    size = std::min(size, fittingLabelSize(room, text));
    Text& t = label(o, "Label", at({0.5f, 0.5f}, offset, {room, roomHeight}), text, size,
                    palette::White, Text::Align::Center, true);
    // One line always: a label that the estimate misjudges spills a little rather than
    // breaking in two.
    t.wrap = false;
  }
  return b;
}

Text& label(SceneObject& parent, std::string name, const Box& box, const std::string& text,
            float size, Vec4 color, Text::Align align, bool bold) {
  SceneObject& o = node(parent, std::move(name), box);
  auto& t = o.add<Text>();
  t.text = text;
  t.fontSize = size;
  t.color = color;
  t.align = align;
  t.bold = bold;
  t.outline = {0.0f, 0.0f, 0.0f, 0.55f};
  return t;
}

Image& image(SceneObject& parent, std::string name, const Box& box, const std::string& sprite,
             Vec4 color, float radius) {
  SceneObject& o = node(parent, std::move(name), box);
  auto& img = o.add<Image>();
  img.sprite = sprite;
  img.color = color;
  img.cornerRadius = radius;
  return img;
}

Slider& slider(SceneObject& parent, std::string name, const Box& box) {
  SceneObject& o = node(parent, std::move(name), box);
  auto& s = o.add<Slider>();
  s.minValue = 0.0f;
  s.maxValue = 1.0f;
  return s;
}

} // namespace gallop::scenes
