/*
 * Tracks a component's enabled state and life token, and passes routines and deferred calls on to
 * the world with the component as their owner or target.
 */
#include "engine/core/component.h"

#include "engine/core/registered.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace gallop {

// The copy gets a fresh life token and cleared wake flags, so it goes through awake and start by
// itself.
Component::Component(const Component& other) : enabled_(other.enabled_) {}

Component::~Component() { token_->alive = false; }

std::uint64_t Component::hooksLearned_ = 0;

void Component::update() {
  noUpdate_ = true;
  ++hooksLearned_;
}

void Component::lateUpdate() {
  noLateUpdate_ = true;
  ++hooksLearned_;
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && object_ && token_->alive && object_->alive() && object_->activeInHierarchy();
}

void Component::setEnabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  if (on && object_) object_->scene().mayStart_ = true;
  if (!object_ || !object_->activeInHierarchy() || !awoken_) return;
  // The flag pairs the two hooks. It is set before the call so that onEnable may itself disable
  // the component and still get its onDisable.
  if (on && !enabledNotified_) {
    enabledNotified_ = true;
    onEnable();
  } else if (!on && enabledNotified_) {
    enabledNotified_ = false;
    onDisable();
  }
}

Routine* Component::startRoutine(std::unique_ptr<Routine> routine) {
  return world().addRoutine(*this, std::move(routine));
}

void Component::stopRoutines() { world().stopRoutines(*this); }

void Component::invokeLater(std::string_view method, float delay) {
  world().addDeferred(*this, std::string(method), delay);
}

void destroyObjectOf(Component& c) { world().destroy(c.object()); }

} // namespace gallop
