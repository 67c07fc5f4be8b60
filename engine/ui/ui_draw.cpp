/*
 * Flattens the visible UI into draw commands, where later ones paint over earlier ones.
 * buildUiDrawList opens the list, has each canvas pass its nodes, with their rectangle and scale,
 * to drawObject, then adds the screen overlay if one is due and closes the list. drawObject sorts
 * a node's components with partsOf and emits commands through the small builders. Those return a
 * reference into the list's vector, which may move as it grows, so finish with one command before
 * adding the next.
 */
#include "engine/ui/ui_draw.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/screen_overlay.h"
#include "engine/ui/slider.h"
#include "engine/ui/sprite_renderer.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace gallop {

ScreenOverlay* activeScreenOverlay(World& e) {
  // Only components directly on a root of the persistent scene are looked at; an overlay on a
  // child object is not found.
  for (auto& root : e.scenes.persistent().roots()) {
    if (!root->alive() || !root->activeSelf()) continue;
    for (auto& c : root->components())
      if (auto* o = dynamic_cast<ScreenOverlay*>(c.get());
          o && o->alive() && o->isActiveAndEnabled() && o->showing())
        return o;
  }
  return nullptr;
}

UiDrawCommand& rectCommand(UiDrawList& list, const UiRect& r, Vec4 color, float radius) {
  UiDrawCommand& c = list.add();
  c.kind = UiDrawCommand::Kind::Rect;
  c.rect = r;
  c.color = color;
  c.cornerRadius = radius;
  return c;
}

UiDrawCommand& textCommand(UiDrawList& list, const UiRect& r, std::string_view text, Vec4 color,
                           float fontPixels, int align, bool wrap) {
  UiDrawCommand& c = list.add();
  c.kind = UiDrawCommand::Kind::Text;
  c.rect = r;
  // Assigning into the recycled string reuses its memory, which keeps a settled list from
  // allocating.
  c.text.assign(text.data(), text.size());
  c.color = color;
  c.fontSize = fontPixels;
  c.align = align;
  c.wrap = wrap;
  return c;
}

UiDrawCommand& spriteCommand(UiDrawList& list, const UiRect& r, const std::string& sprite,
                             Vec4 color) {
  UiDrawCommand& c = list.add();
  c.kind = UiDrawCommand::Kind::Sprite;
  c.rect = r;
  c.color = color;
  c.sprite.assign(sprite);
  return c;
}

UiRect inset(const UiRect& r, float dx, float dy) {
  // The size loses the margin twice, once per side: a width of 100 with dx 15 leaves 70. A margin
  // over half the size gives a negative one.
  return UiRect{r.x + dx, r.y + dy, r.w - 2.0f * dx, r.h - 2.0f * dy};
}

namespace {

bool visible(const UiRect& r) { return r.w > 0.0f && r.h > 0.0f; }

UiDrawCommand::Fill fillOf(Image::FillMode m) {
  switch (m) {
  case Image::FillMode::Horizontal: return UiDrawCommand::Fill::Horizontal;
  case Image::FillMode::Radial: return UiDrawCommand::Fill::Radial;
  default: return UiDrawCommand::Fill::None;
  }
}

// The components of one object that draw, picked out in one pass over its components.
struct Parts {
  const Image* image = nullptr;
  const SpriteRenderer* sprite = nullptr;
  const Slider* slider = nullptr;
  const Toggle* toggle = nullptr;
  const InputField* field = nullptr;
  const Text* text = nullptr;
  const Selectable* selectable = nullptr;
};

// The first enabled component of each kind wins and later duplicates are ignored; a disabled one
// is skipped, so it doesn't block an enabled one after it.
Parts partsOf(const SceneObject& o) {
  Parts p;
  for (auto& up : o.components()) {
    const Component* c = up.get();
    if (!c->alive() || !c->enabled()) continue;
    if (auto* i = dynamic_cast<const Image*>(c)) {
      if (!p.image) p.image = i;
    } else if (auto* t = dynamic_cast<const Text*>(c)) {
      if (!p.text) p.text = t;
    } else if (auto* b = dynamic_cast<const Button*>(c)) {
      if (!p.selectable) p.selectable = b;
    } else if (auto* s = dynamic_cast<const Slider*>(c)) {
      if (!p.slider) p.slider = s;
    } else if (auto* g = dynamic_cast<const Toggle*>(c)) {
      if (!p.toggle) p.toggle = g;
      // A toggle is also a tint source, but a Button or InputField earlier on the object keeps
      // that role, and the toggle's box then takes its tint.
      if (!p.selectable) p.selectable = g;
    } else if (auto* f = dynamic_cast<const InputField*>(c)) {
      if (!p.field) p.field = f;
      if (!p.selectable) p.selectable = f;
    } else if (auto* r = dynamic_cast<const SpriteRenderer*>(c)) {
      if (!p.sprite) p.sprite = r;
    }
  }
  return p;
}

void drawObject(UiDrawList& list, const SceneObject& o, const UiRect& r, float s, bool caretOn) {
  if (!visible(r)) return;
  Parts p = partsOf(o);
  // White leaves colours unchanged when multiplied, so objects without a selectable need no
  // separate path.
  Vec4 tint = p.selectable ? p.selectable->tint() : Vec4(1.0f);

  if (const Image* img = p.image; img && img->color.a * tint.a > 0.0f) {
    UiDrawCommand& c = img->sprite.empty()
                           ? rectCommand(list, r, img->color * tint, img->cornerRadius * s)
                           : spriteCommand(list, r, img->sprite, img->color * tint);
    // spriteCommand takes no radius, so it is set here for both kinds of image.
    c.cornerRadius = img->cornerRadius * s;
    c.fill = fillOf(img->fillMode);
    // NaN is handled first because std::clamp would let it through; it counts as an empty fill.
    c.fillAmount = std::isnan(img->fillAmount) ? 0.0f : std::clamp(img->fillAmount, 0.0f, 1.0f);
  }
  if (const SpriteRenderer* sr = p.sprite; sr && !sr->sprite().empty() && sr->color.a > 0.0f)
    spriteCommand(list, r, sr->sprite(), sr->color);
  if (const Slider* sl = p.slider) {
    rectCommand(list, r, sl->backColor, sl->cornerRadius * s);
    float f = sl->normalized();
    if (f > 0.0f)
      rectCommand(list, UiRect{r.x, r.y, r.w * f, r.h}, sl->fillColor, sl->cornerRadius * s);
  }
  if (const Toggle* tg = p.toggle; tg && !tg->checkmark) {
    // The box is a square of the shorter side, at the left and centred vertically: in a rectangle
    // 30 wide and 50 high it is 30 across and starts 10 down.
    float side = std::min(r.h, r.w);
    UiRect box{r.x, r.y + (r.h - side) * 0.5f, side, side};
    rectCommand(list, box, tg->boxColor * tint, side * 0.18f);
    if (tg->isOn())
      spriteCommand(list, inset(box, side * 0.15f, side * 0.15f), "check", tg->checkColor);
  }
  if (const InputField* f = p.field) {
    if (f->backgroundColor.a > 0.0f)
      rectCommand(list, r, f->backgroundColor * tint, f->cornerRadius * s);
    UiRect tr = inset(r, f->padding * s, 0.0f);
    int align = static_cast<int>(f->align);
    if (!f->text.empty()) {
      UiDrawCommand& c =
          textCommand(list, tr, f->text, f->textColor, f->fontSize * s, align, false);
      if (f->focused() && caretOn) {
        c.caret = true;
        c.caretByte = f->caret();
      }
    } else {
      if (!f->placeholder.empty())
        textCommand(list, tr, f->placeholder, f->placeholderColor, f->fontSize * s, align, false);
      // An empty field gets its caret on an empty text command of its own, so the caret is placed
      // as for no text rather than against the placeholder, and shows even without one.
      if (f->focused() && caretOn) {
        UiDrawCommand& c = textCommand(list, tr, "", f->caretColor, f->fontSize * s, align, false);
        c.caret = true;
        c.caretByte = 0;
      }
    }
  }
  if (const Text* t = p.text; t && !t->text.empty() && t->color.a > 0.0f) {
    // Text::Align lists its values in the command's 0 to 8 order, so a plain cast works (Center is
    // 4); reordering the enum would misplace labels.
    UiDrawCommand& c = textCommand(list, r, t->text, t->color, t->fontSize * s,
                                   static_cast<int>(t->align), t->wrap);
    c.bold = t->bold;
    c.outline = t->outline;
  }
}

} // namespace

void buildUiDrawList(World& e, UiDrawList& list) {
  // Being static, it is shared by all calls, so two threads must not build lists at once.
  static std::vector<Canvas*> canvases; // scratch, grown once
  list.begin();
  Canvas::collect(e, canvases);
  // One blink lasts 1.06 seconds: at time 0.70 the caret is off, at 1.20 the remainder is 0.14 and
  // it is on. Unscaled time keeps it blinking while the game's time is slowed or stopped.
  bool caretOn = std::fmod(e.time.unscaledTime, 2.0 * CaretBlinkSeconds) < CaretBlinkSeconds;
  for (Canvas* canvas : canvases)
    canvas->forEachNode(
        [&](SceneObject& o, const UiRect& r, float s) { drawObject(list, o, r, s, caretOn); });
  // Canvases are sorted back to front, so the last has the highest sort order and testing it alone
  // is enough.
  bool advertScreen = !canvases.empty() && canvases.back()->sortOrder >= AdvertSortOrder;
  if (const ScreenOverlay* overlay = activeScreenOverlay(e); overlay && !advertScreen)
    overlay->draw(list, UiRect{0.0f, 0.0f, static_cast<float>(std::max(0, e.screenWidth)),
                               static_cast<float>(std::max(0, e.screenHeight))});
  // Must follow the last add: if the previous frame had 12 commands and this one 9, the 3 stale
  // ones leave the list here.
  list.end();
}

} // namespace gallop
