#pragma once
// AudioDevice: where audible sources go. The engine hands the device the frame's audible
// sources after each step; a device plays them. The null device only records them.

#include <memory>
#include <string>
#include <vector>

namespace gallop {

struct AudioClip;

// What one source wants to be heard this frame.
struct AudibleSource {
  const void* id = nullptr;              // stable identity of the source
  std::shared_ptr<const AudioClip> clip; // what it plays
  bool loop = false;
  float volume = 1.0f;       // 0..1
  bool restarted = false;    // started from the beginning this frame
  bool paused = false;       // holds its place silently
};

class AudioDevice {
public:
  virtual ~AudioDevice() = default;
  // Receives the frame's audible sources (all others must fall silent).
  virtual void present(const std::vector<AudibleSource>& sources) = 0;
  // A short name for logs ("null", "sdl-mixer").
  virtual std::string name() const = 0;
};

// Plays nothing; remembers the latest frame's audible sources for tests and reports.
class NullAudioDevice : public AudioDevice {
public:
  void present(const std::vector<AudibleSource>& sources) override { last = sources; }
  std::string name() const override { return "null"; }
  std::vector<AudibleSource> last; // the sources audible in the latest frame
};

} // namespace gallop
