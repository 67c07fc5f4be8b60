#include "engine/ui/event_system.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen_overlay.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_draw.h"

#include <algorithm>

namespace gallop {

// --- DragEvents -------------------------------------------------------------------------

namespace {
void callAll(const std::vector<std::function<void(Vec2)>>& fs, Vec2 p) {
  const size_t n = fs.size();
  for (size_t i = 0; i < n && i < fs.size(); ++i)
    if (fs[i]) fs[i](p);
}
} // namespace

void DragEvents::onBeginDrag(Vec2 pixels) {
  last_ = pixels;
  callAll(onBeginDragged, pixels);
}

void DragEvents::onDrag(Vec2 pixels) {
  if (RectTransform* rt = moveTarget.get()) {
    float s = uiFrameOf(rt->object()).scale;
    if (s > 0.0f) {
      Vec2 d = (pixels - last_) / s;
      if (moveX) rt->anchoredPosition.x += d.x;
      if (moveY) rt->anchoredPosition.y += d.y;
    }
  }
  last_ = pixels;
  callAll(onDragged, pixels);
}

void DragEvents::onEndDrag(Vec2 pixels) { callAll(onEndDragged, pixels); }

// --- hit-testing ------------------------------------------------------------------------

namespace {

Handle<EventSystem>& currentHandle() {
  static Handle<EventSystem> h;
  return h;
}

bool usable(const Component& c) { return c.alive() && c.enabled(); }

// True when the object takes pointers: it shows a pointer-taking graphic or is a control.
bool isTarget(const SceneObject& o) {
  for (auto& up : o.components()) {
    const Component* c = up.get();
    if (!usable(*c)) continue;
    if (auto* img = dynamic_cast<const Image*>(c)) {
      if (img->raycastTarget) return true;
    } else if (auto* txt = dynamic_cast<const Text*>(c)) {
      if (txt->raycastTarget) return true;
    } else if (dynamic_cast<const Selectable*>(c) || dynamic_cast<const Slider*>(c) ||
               dynamic_cast<const DragReceiver*>(c)) {
      return true;
    }
  }
  return false;
}

// The click handler of an object: a Button, Toggle, InputField or Slider on it.
Component* clickHandlerOn(const SceneObject& o) {
  for (auto& up : o.components()) {
    Component* c = up.get();
    if (usable(*c) && (dynamic_cast<Selectable*>(c) || dynamic_cast<Slider*>(c))) return c;
  }
  return nullptr;
}

Component* dragHandlerOn(const SceneObject& o) {
  for (auto& up : o.components()) {
    Component* c = up.get();
    if (!usable(*c)) continue;
    if (dynamic_cast<DragReceiver*>(c)) return c;
    if (auto* s = dynamic_cast<Slider*>(c); s && s->interactable) return c;
  }
  return nullptr;
}

bool clickable(Component* c) {
  if (!c || !c->isActiveAndEnabled()) return false;
  if (auto* s = dynamic_cast<Selectable*>(c)) return s->interactable;
  if (auto* s = dynamic_cast<Slider*>(c)) return s->interactable;
  return false;
}

} // namespace

EventSystem* EventSystem::current() { return currentHandle().get(); }

EventSystem::Hit EventSystem::raycast(Vec2 pixels) {
  Hit hit;
  Canvas::collect(world(), canvases_);
  const Canvas* hitCanvas = nullptr;
  for (size_t i = canvases_.size(); i-- > 0 && !hit.object;) {
    canvases_[i]->forEachNode([&](SceneObject& o, const UiRect& r, float) {
      if (uiContains(r, pixels) && isTarget(o)) hit.object = &o; // later ones lie on top
    });
    hitCanvas = canvases_[i];
  }
  if (!hit.object) return hit;
  // Handlers: the first up the chain from the hit object to its canvas.
  for (SceneObject* o = hit.object; o && !(hit.click && hit.drag); o = o->parent()) {
    if (!hit.click) hit.click = clickHandlerOn(*o);
    if (!hit.drag) hit.drag = dragHandlerOn(*o);
    if (o == &hitCanvas->object()) break;
  }
  return hit;
}

// --- routing ----------------------------------------------------------------------------

void EventSystem::update() {
  EventSystem* cur = current();
  if (cur && cur != this && cur->isActiveAndEnabled()) return; // another one routes
  currentHandle().reset(this);
  process();
}

EventSystem::Tracked* EventSystem::find(long id) {
  for (auto& t : tracked_)
    if (t.id == id) return &t;
  return nullptr;
}

void EventSystem::press(const Vec2& at, long id) {
  Hit h = raycast(at);
  // A press anywhere but on the focused field ends its editing.
  if (InputField* f = InputField::focusedField(); f && h.click != f) f->endEdit();
  Tracked t;
  t.id = id;
  t.click.reset(h.click);
  t.drag.reset(h.drag);
  t.pressAt = t.last = at;
  if (auto* s = dynamic_cast<Slider*>(h.click); s && clickable(s)) {
    t.slider = true;
    UiRect r = uiFrameOf(s->object()).rect;
    s->setFromPointer(at.x, r.x, r.w);
  }
  tracked_.push_back(t);
}

void EventSystem::move(Tracked& t, Vec2 at) {
  if (at == t.last) return;
  t.last = at;
  if (t.slider) {
    if (auto* s = dynamic_cast<Slider*>(t.click.get()); s && clickable(s)) {
      UiRect r = uiFrameOf(s->object()).rect;
      s->setFromPointer(at.x, r.x, r.w);
    }
    return;
  }
  Component* dc = t.drag.get();
  auto* receiver = dynamic_cast<DragReceiver*>(dc);
  if (!receiver || !dc->isActiveAndEnabled()) return;
  if (!t.dragging) {
    if (glm::length(at - t.pressAt) < dragThreshold) return;
    t.dragging = true;
    if (t.click.get() != dc) t.click.reset(); // the drag takes over from the click
    receiver->onBeginDrag(t.pressAt);
  }
  receiver->onDrag(at);
}

void EventSystem::release(Tracked& t, Vec2 at, bool clickAllowed) {
  if (t.dragging) {
    Component* dc = t.drag.get();
    if (auto* receiver = dynamic_cast<DragReceiver*>(dc); receiver && dc->isActiveAndEnabled())
      receiver->onEndDrag(at);
  }
  Component* c = t.click.get();
  if (clickAllowed && c && !t.slider && dynamic_cast<Selectable*>(c) && raycast(at).click == c)
    clicks_.push_back(t.click);
}

void EventSystem::cancelAll() {
  for (auto& t : tracked_)
    release(t, t.last, false);
  tracked_.clear();
}

void EventSystem::process() {
  World& e = world();
  if (activeScreenOverlay(e)) { // an overlay covers the screen: the UI gets nothing
    cancelAll();
    return;
  }
  const auto& pointers = Input::active().pointers;
  auto present = [&](long id) {
    for (const Pointer& p : pointers)
      if (p.id == id && !p.secondary) return true;
    return false;
  };
  // Pointers the host dropped without a release (focus lost) end without a click.
  for (size_t i = 0; i < tracked_.size();) {
    if (present(tracked_[i].id)) {
      ++i;
    } else {
      release(tracked_[i], tracked_[i].last, false);
      tracked_.erase(tracked_.begin() + static_cast<long>(i));
    }
  }

  const long frame = e.time.frameCount;
  for (const Pointer& p : pointers) {
    if (p.secondary) continue;
    Tracked* t = find(p.id);
    if (p.down) {
      if (t) { // pressed again without a release we saw: the old press ends unclicked
        release(*t, t->last, false);
        tracked_.erase(tracked_.begin() + (t - tracked_.data()));
      }
      press(p.position, p.id);
      t = &tracked_.back();
    }
    if (!t) continue; // went down before this router started: not ours
    move(*t, p.position);
    if (p.up) {
      release(*t, p.position, true);
      tracked_.erase(tracked_.begin() + (t - tracked_.data()));
      continue;
    }
    // The pressed look while the pointer stays over the pressed element.
    if (auto* sel = dynamic_cast<Selectable*>(t->click.get());
        sel && uiContains(uiFrameOf(t->click->object()).rect, p.position))
      sel->markPressed(frame);
  }

  // Clicks run last, so their callbacks (which may hide panels or load scenes) see a
  // finished routing pass.
  for (size_t i = 0; i < clicks_.size(); ++i) {
    Component* c = clicks_[i].get();
    if (clickable(c)) dynamic_cast<Selectable*>(c)->onPointerClick();
  }
  clicks_.clear();
}

} // namespace gallop
