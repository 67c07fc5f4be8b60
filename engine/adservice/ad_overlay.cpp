#include "engine/adservice/ad_overlay.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"

#include <algorithm>

namespace gallop {

float AdOverlay::secondsToReward() const {
  if (rewarded_ || rewardAfter <= 0.0f) return 0.0f;
  return std::max(0.0f, rewardAfter - secondsShown_);
}

UiRect AdOverlay::closeButton() const {
  // A square of a tenth of the short side (never under a fingertip's 48 px), inset by a
  // third of its size from the top-right corner.
  const World& e = world();
  float w = static_cast<float>(e.screenWidth);
  float h = static_cast<float>(e.screenHeight);
  float size = std::max(48.0f, 0.1f * std::min(w, h));
  float margin = size / 3.0f;
  return UiRect{w - margin - size, margin, size, size};
}

bool AdOverlay::tappedClose() const {
  const Input& in = Input::active();
  if (in.pointers.empty()) return false;
  UiRect r = closeButton();
  for (const Pointer& p : in.pointers) {
    if (!p.up || p.secondary) continue;
    if (p.position.x >= r.x && p.position.x <= r.x + r.w && p.position.y >= r.y &&
        p.position.y <= r.y + r.h)
      return true;
  }
  return false;
}

void AdOverlay::update() {
  if (closed_) return;
  secondsShown_ += world().time.unscaledDeltaTime;
  if (!rewarded_ && rewardAfter > 0.0f && secondsShown_ >= rewardAfter) {
    rewarded_ = true;
    if (onReward) onReward();
  }
  if (tappedClose() || (closeAfter > 0.0f && secondsShown_ >= closeAfter)) close();
}

void AdOverlay::close() {
  if (closed_) return;
  closed_ = true;
  if (onClosed) onClosed();
  world().destroy(object());
}

void AdOverlay::onDestroy() {
  // Taken away by something else (the engine shutting down): the advert still closed.
  if (closed_) return;
  closed_ = true;
  if (onClosed) onClosed();
}

} // namespace gallop
