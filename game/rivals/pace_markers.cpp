#include "game/rivals/pace_markers.h"

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/runtime/engine.h"
#include "game/race/movement.h"

#include <string>

namespace gallop::game {

template <class Derived> void PaceMarker<Derived>::start() {
  Derived& self = static_cast<Derived&>(*this);
  self.target().reset(engine().find(Derived::Row.target));
  speed = Derived::Row.speed;
  if (!self.target())
    Log::warning("pace marker on '" + this->object().name() + "': no target named '" +
                 std::string(Derived::Row.target) + "'; the marker stays where it is");
}

template <class Derived> void PaceMarker<Derived>::update() {
  if constexpr (Derived::Row.followsPlayer) {
    // The player's markers pace the player: they copy its speed on the ground and wait
    // while it flies, so the horse closes in on them only during a jump.
    const Movement* horse = Movement::Instance.get();
    if (!horse || horse->Onjump) return;
    speed = horse->speed;
  }
  SceneObject* target = static_cast<Derived&>(*this).target().get();
  if (!target) return;
  SceneObject& marker = this->object();
  const Vec3 goal = target->position();
  marker.lookAt(goal);
  marker.setPosition(moveTowards(marker.position(), goal, speed * engine().time.deltaTime));
}

template class PaceMarker<Upcode>;
template class PaceMarker<Downcode>;
template class PaceMarker<upcode1>;
template class PaceMarker<upcode2>;
template class PaceMarker<upcode3>;
template class PaceMarker<upcode4>;
template class PaceMarker<upcode5>;
template class PaceMarker<downcode1>;
template class PaceMarker<downcode2>;
template class PaceMarker<downcode3>;
template class PaceMarker<downcode4>;
template class PaceMarker<downcode5>;

} // namespace gallop::game
