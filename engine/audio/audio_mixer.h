#pragma once
// presentAudio: tells an audio device what is audible after a step.

namespace gallop {

class World;
class AudioDevice;

// Hands `device` every playing or paused AudioSource that is active and enabled in
// the active and persistent scenes — or nothing at all when no AudioListener is enabled
// on an active object there. Hosts call it after each step. Does not allocate
// once its list has grown to the largest frame's size.
void presentAudio(World& world, AudioDevice& device);

} // namespace gallop
