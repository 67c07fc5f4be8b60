#pragma once
// presentAudio: tells the engine's audio device what is audible after a frame.

namespace gallop {

class Engine;

// Hands engine.audio() every playing or paused AudioSource that is active and enabled in
// the active and persistent scenes — or nothing at all when no AudioListener is enabled
// on an active object there. Hosts call it after each Engine::step. Does not allocate
// once its list has grown to the largest frame's size.
void presentAudio(Engine& engine);

} // namespace gallop
