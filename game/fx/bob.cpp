/*
 * Adds a sine offset to the starting local position and drives the glow gain from a second sine
 * with the same phase.
 */
#include "game/fx/bob.h"

#include "engine/core/world.h"
#include "engine/core/scene_object.h"
#include "engine/fx/model_renderer.h"

#include <cmath>

namespace gallop::game {

void Bob::start() {
  rest_ = object().localPosition();
  phase_ = glm::dot(object().position(), Vec3(0.37f, 0.0f, 0.11f));
}

void Bob::update() {
  const float t = static_cast<float>(world().time.time);
  // Measured from rest_, not the current position, so offsets never accumulate.
  object().setLocalPosition(rest_ + Vec3(0.0f, height * std::sin(t * speed + phase_), 0.0f));
  if (auto* model = object().get<ModelRenderer>())
    model->glowGain = glowBase + glowPulse * std::sin(t * glowSpeed + phase_);
}

} // namespace gallop::game
