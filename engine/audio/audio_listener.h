#pragma once
// AudioListener: the ears of the game. Sound is heard only while at least one listener is
// enabled on an active object in the loaded scenes; with none, the game is silent.
// Switch it with Component::setEnabled.

#include "engine/core/component.h"

namespace gallop {

class AudioListener : public ComponentOf<AudioListener> {};

} // namespace gallop
