/*
 * Keeps a looping row of buttons centred. start validates the setup, measures the spacing and sets
 * the panel's first offset; update does nothing unless that succeeded. Each frame it measures the
 * buttons against the centre, wraps distant ones by a whole row width, picks the nearest from the
 * distances taken before wrapping, and eases the panel unless dragging is set. StartDrag and
 * EndDrag flip that flag and can be reached by name through invoke.
 */
#include "game/menus/game_scroller.h"

#include "engine/core/log.h"
#include "engine/core/named_methods.h"
#include "engine/runtime/engine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace gallop::game {

namespace {

// The start offset is measured in this fixed step, whatever the buttons' spacing.
constexpr int StartStep = 176;
constexpr float EaseRate = 5.0f; // of the remaining gap, per second of frame time

} // namespace

// The index is not range-checked; callers keep it within 0 to bttnLength - 1.
RectTransform* GameScroller::rectOf(int i) const {
  SceneObject* o = bttn[static_cast<size_t>(i)].get();
  return o ? o->get<RectTransform>() : nullptr;
}

void GameScroller::start() {
  bttnLength = static_cast<int>(bttn.size());
  distance.assign(bttn.size(), 0.0f);
  distReposition.assign(bttn.size(), 0.0f);
  usable_ = bttnLength >= 2 && panel && center;
  for (int i = 0; usable_ && i < bttnLength; ++i)
    usable_ = rectOf(i) != nullptr;
  if (!usable_) {
    Log::warning("scroller: needs a panel, a centre and two buttons or more (" +
                 std::to_string(bttnLength) + " buttons); it stays still");
    return;
  }
  // Only the first two buttons are measured, so the wrap below relies on equal spacing along the
  // whole row.
  bttnDistance =
      static_cast<int>(std::abs(rectOf(1)->anchoredPosition.x - rectOf(0)->anchoredPosition.x));
  // startButton 4 gives 176 - 704 = -528; startButton 1 gives 0.
  panel->anchoredPosition = {static_cast<float>(StartStep - StartStep * startButton), 0.0f};
}

void GameScroller::update() {
  if (!usable_) return;
  const float centreX = center->canvasPosition().x;
  // Ten buttons 176 apart make a row of 1760: one 890 left of the centre wraps to 870 on its
  // right.
  const float rowWidth = static_cast<float>(bttnLength * bttnDistance);
  for (int i = 0; i < bttnLength; ++i) {
    RectTransform* r = rectOf(i);
    if (!r) continue;
    const auto k = static_cast<size_t>(i);
    distReposition[k] = centreX - r->canvasPosition().x;
    distance[k] = std::abs(distReposition[k]);
    // Both tests read this frame's value: a moved button is measured again next frame.
    if (distReposition[k] > RepositionDistance) r->anchoredPosition.x += rowWidth;
    if (distReposition[k] < -RepositionDistance) r->anchoredPosition.x -= rowWidth;
  }
  // The nearest button; on a tie the later one wins (<=).
  int nearest = 0;
  for (int i = 1; i < bttnLength; ++i)
    if (distance[static_cast<size_t>(i)] <= distance[static_cast<size_t>(nearest)]) nearest = i;
  minButtonNum = nearest;
  if (!dragging) LerpToBttn(-rectOf(minButtonNum)->anchoredPosition.x);
}

void GameScroller::LerpToBttn(float position) {
  RectTransform* p = panel.get();
  if (!p) return;
  // A frame of 0.02 s closes a tenth of the gap; from 0.2 s up the panel lands on the target.
  const float t = std::clamp(engine().time.deltaTime * EaseRate, 0.0f, 1.0f);
  p->anchoredPosition.x += (position - p->anchoredPosition.x) * t;
}

void GameScroller::StartDrag() { dragging = true; }

void GameScroller::EndDrag() { dragging = false; }

bool GameScroller::invoke(std::string_view method) {
  static constexpr NamedMethod<GameScroller> Handlers[] = {
      {"StartDrag", &GameScroller::StartDrag},
      {"EndDrag", &GameScroller::EndDrag},
  };
  return invokeNamed(*this, Handlers, method);
}

} // namespace gallop::game
