#include "scenes/ui_kit.h"

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"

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

SceneObject& node(SceneObject& parent, std::string name, const Box& box) {
  SceneObject& o = parent.addChild(std::move(name));
  o.add<RectTransform>().set(box.anchorMin, box.anchorMax, box.pivot, box.position, box.size);
  return o;
}

} // namespace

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
  if (!sprite.empty()) {
    float iconSize = std::min(box.size.x, box.size.y) * (hasLabel ? 0.5f : 0.62f);
    Vec2 offset =
        hasLabel ? (box.size.x > box.size.y * 1.6f ? Vec2(-box.size.x * 0.5f + iconSize * 0.9f, 0)
                                                   : Vec2(0, -box.size.y * 0.14f))
                 : Vec2(0);
    Image& icon =
        image(o, "Icon", at({0.5f, 0.5f}, offset, {iconSize, iconSize}), sprite, palette::White);
    icon.raycastTarget = false;
  }
  if (hasLabel) {
    bool wide = box.size.x > box.size.y * 1.6f;
    Vec2 offset = sprite.empty() || wide ? Vec2(sprite.empty() ? 0.0f : box.size.y * 0.3f, 0)
                                         : Vec2(0, box.size.y * 0.28f);
    float size = sprite.empty() || wide ? std::min(box.size.y * 0.42f, 34.0f) : box.size.y * 0.16f;
    // Shrink a long label until it fits beside the icon (bold capitals run about 0.66 em).
    const float room = box.size.x - 24.0f - (sprite.empty() || !wide ? 0.0f : box.size.y * 0.6f);
    size = std::min(size, room / (0.66f * static_cast<float>(std::max<size_t>(text.size(), 1))));
    label(o, "Label", at({0.5f, 0.5f}, offset, {box.size.x - 16.0f, box.size.y * 0.5f}), text, size,
          palette::White, Text::Align::Center, true);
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
