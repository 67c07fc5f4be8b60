/*
 * Thins out crowded labels once per step. lateUpdate estimates the screen rectangle of each active
 * label, sorts the list by priority and walks it greedily, testing each rival against the avoided
 * area and the rectangles already kept. The verdict only nudges alpha_ by fadeRate, and the drawn
 * opacity is the label's own opacity times that, so labels fade rather than blink.
 */
#include "game/hud/name_labels.h"

#include "engine/core/scene_object.h"

#include <algorithm>

namespace gallop::game {

namespace {

// Rectangles that merely touch do not overlap, since every comparison is strict.
bool overlaps(const UiRect& a, const UiRect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

} // namespace

UiRect NameLabels::textRect(const Text& t) {
  const auto* rt = t.object().get<RectTransform>();
  if (!rt) return {};
  const UiRect box = rt->screenRect();
  // Canvas units to pixels, from the box's own size.
  const float scale = rt->sizeDelta.x > 0.0f ? box.w / rt->sizeDelta.x : 1.0f;
  // The width is an estimate capped at the box: five ASCII characters at size 20 and scale 1 give
  // 56 pixels.
  const float w = std::min(box.w, static_cast<float>(t.text.size()) * t.fontSize * 0.56f * scale);
  const float h = t.fontSize * 1.15f * scale;
  return {box.x + (box.w - w) * 0.5f, box.y + (box.h - h) * 0.5f, w, h};
}

void NameLabels::lateUpdate() {
  // The labels' own opacities must be captured before the fade below overwrites them; reading them
  // back every step would compound the fade.
  if (alpha_.size() != labels.size()) {
    alpha_.assign(labels.size(), 1.0f);
    base_.assign(labels.size(), 1.0f);
    baseOutline_.assign(labels.size(), 1.0f);
    for (size_t i = 0; i < labels.size(); ++i)
      if (const Text* t = labels[i].get()) {
        base_[i] = t->color.a;
        baseOutline_[i] = t->outline.a;
      }
  }
  UiRect board{};
  const RectTransform* area = avoid.get();
  if (area) board = area->screenRect();

  order_.clear();
  for (size_t i = 0; i < labels.size(); ++i)
    if (const Text* t = labels[i].get(); t && t->object().activeInHierarchy())
      order_.push_back({textRect(*t), i});
  // The player's label first, then the nearest horses' (lower on the screen).
  std::sort(order_.begin(), order_.end(), [](const Placed& a, const Placed& b) {
    if ((a.index == 0) != (b.index == 0)) return a.index == 0;
    return a.rect.y > b.rect.y;
  });

  kept_.clear();
  for (Placed& p : order_) {
    Text& t = *labels[p.index].get();
    bool show = true;
    if (area && overlaps(p.rect, board)) {
      if (p.index == 0) {
        // Slide the player's label down below the board instead.
        const float drop = board.y + board.h + 4.0f - p.rect.y;
        if (auto* rt = t.object().get<RectTransform>())
          rt->setScreenPosition(rt->screenPosition() + Vec2(0.0f, drop));
        // Later labels must be tested against the place the player's label moved to.
        p.rect.y += drop;
      } else {
        show = false;
      }
    }
    for (const UiRect& k : kept_)
      if (show && p.index != 0 && overlaps(p.rect, k)) show = false;
    // A label being faded out is not kept, so it stops blocking later ones even while still partly
    // visible.
    if (show) kept_.push_back(p.rect);
    float& a = alpha_[p.index];
    a = show ? std::min(1.0f, a + fadeRate) : std::max(0.0f, a - fadeRate);
    t.color.a = base_[p.index] * a;
    t.outline.a = baseOutline_[p.index] * a;
  }
}

} // namespace gallop::game
