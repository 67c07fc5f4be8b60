/*
 * Each update adds unscaled time, pays the reward once its threshold is reached, then closes on a
 * tap or at the time limit. An advert can end through close() or onDestroy(), and closed_ lets
 * just the first of them run onClosed. Drawing changes no state and takes its button from
 * closeButton(), the same rectangle the tap test uses, so the two agree.
 */
#include "engine/adservice/ad_overlay.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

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
  // At 2400×1080 the size is 108 and the margin 36, which puts the button at x 2256, y 36.
  float size = std::max(48.0f, 0.1f * std::min(w, h));
  float margin = size / 3.0f;
  return UiRect{w - margin - size, margin, size, size};
}

bool AdOverlay::tappedClose() const {
  const Input& in = Input::active();
  if (in.pointers.empty()) return false;
  UiRect r = closeButton();
  for (const Pointer& p : in.pointers) {
    // The tap counts on release, wherever the press began.
    if (!p.up || p.secondary) continue;
    if (p.position.x >= r.x && p.position.x <= r.x + r.w && p.position.y >= r.y &&
        p.position.y <= r.y + r.h)
      return true;
  }
  return false;
}

void AdOverlay::draw(UiDrawList& list, const UiRect& screen) const {
  float s = Canvas::scaleFor(static_cast<int>(screen.w), static_cast<int>(screen.h));
  rectCommand(list, screen, Vec4(0.02f, 0.03f, 0.08f, 0.94f), 0.0f);
  UiRect card{screen.x + screen.w * 0.15f, screen.y + screen.h * 0.18f, screen.w * 0.7f,
              screen.h * 0.64f};
  rectCommand(list, card, Vec4(0.16f, 0.2f, 0.36f, 1.0f), 28.0f * s);
  textCommand(list, UiRect{card.x, card.y + 16.0f * s, card.w, 40.0f * s}, "ADVERT",
              Vec4(1.0f, 1.0f, 1.0f, 0.6f), 24.0f * s, 1, false);
  const bool picture = pictureSky.a > 0.0f;
  UiRect words = inset(card, 40.0f * s, 80.0f * s);
  // A shorter box keeps the headline clear of the picture, which starts 200 scaled units below the
  // card's top.
  if (picture) words.h = 110.0f * s;
  UiDrawCommand& headline = textCommand(list, words, title, Vec4(1.0f), 56.0f * s, 4, true);
  headline.bold = true;
  if (picture) {
    // The picture: sky over ground, a sprite standing on the horizon.
    const UiRect area{card.x + 40.0f * s, card.y + 200.0f * s, card.w - 80.0f * s,
                      card.h - 290.0f * s};
    rectCommand(list, area, pictureSky, 18.0f * s);
    // The ground starts at 55% of the picture's height and the sprite spans 20% to 90%, so its
    // foot overlaps the ground.
    const UiRect ground{area.x, area.y + area.h * 0.55f, area.w, area.h * 0.45f};
    rectCommand(list, ground, pictureGround, 18.0f * s);
    if (!pictureSprite.empty()) {
      const float size = area.h * 0.7f;
      spriteCommand(list,
                    UiRect{area.x + (area.w - size) * 0.5f, area.y + area.h * 0.2f, size, size},
                    pictureSprite, Vec4(0.25f, 0.15f, 0.08f, 1.0f));
    }
  }
  if (rewardAfter > 0.0f) {
    char line[48];
    // Rounding up keeps the countdown from reading 0 while time is left: 2.1 s shows as 3.
    if (rewarded())
      std::snprintf(line, sizeof line, "Reward earned");
    else
      std::snprintf(line, sizeof line, "Reward in %d s",
                    static_cast<int>(std::ceil(secondsToReward())));
    textCommand(list, UiRect{card.x, card.y + card.h - 70.0f * s, card.w, 50.0f * s}, line,
                Vec4(0.98f, 0.8f, 0.3f, 1.0f), 30.0f * s, 7, false);
  }
  UiRect button = closeButton();
  rectCommand(list, button, Vec4(1.0f, 1.0f, 1.0f, 0.9f), button.w * 0.5f);
  spriteCommand(list, inset(button, button.w * 0.25f, button.h * 0.25f), "close",
                Vec4(0.1f, 0.1f, 0.15f, 1.0f));
}

void AdOverlay::update() {
  if (closed_) return;
  secondsShown_ += world().time.unscaledDeltaTime;
  // Tested before closing, so when rewardAfter equals closeAfter the frame that reaches both still
  // pays. The flag is set before the callback runs, so the reward is paid once.
  if (!rewarded_ && rewardAfter > 0.0f && secondsShown_ >= rewardAfter) {
    rewarded_ = true;
    if (onReward) onReward();
  }
  if (tappedClose() || (closeAfter > 0.0f && secondsShown_ >= closeAfter)) close();
}

void AdOverlay::close() {
  if (closed_) return;
  // Set before the callback, so a close() made from inside it, or the later onDestroy(), does not
  // report the closing again.
  closed_ = true;
  if (onClosed) onClosed();
  world().destroy(object());
}

void AdOverlay::onDestroy() {
  // Taken away by something else (the engine shutting down): the advert still closed.
  if (closed_) return;
  // Unlike close(), this does not ask the world to destroy the object, which is already going.
  closed_ = true;
  if (onClosed) onClosed();
}

} // namespace gallop
