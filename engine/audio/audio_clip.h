#pragma once
// AudioClip: a sound held in memory as 16-bit signed PCM, channels interleaved, or one that is
// synthesised as it plays (a streamed clip: long music keeps its notes, not its samples).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gallop {

// A reader of a streamed clip: each read carries on where the last one stopped and goes
// round the loop at the clip's end. Readers are used by one thread at a time.
class AudioStream {
public:
  virtual ~AudioStream() = default;
  // Writes the next `frames` frames (interleaved, the clip's rate and channels) to `out`.
  virtual void read(int16_t* out, int frames) = 0;
};

struct AudioClip {
  std::string name;             // for logs
  std::vector<int16_t> samples; // interleaved frames (left, right, left, right, ...)
  int sampleRate = 44100;       // frames per second
  int channels = 2;             // samples per frame
  // A streamed clip holds no samples: this opens a reader at its start (empty otherwise).
  std::function<std::unique_ptr<AudioStream>()> openStream;
  int64_t streamFrames = 0; // length of a streamed clip, in frames

  // True for a clip synthesised as it plays.
  bool streamed() const { return static_cast<bool>(openStream); }
  // Number of whole frames held (a streamed clip: its length).
  int64_t frames() const {
    if (streamed()) return streamFrames;
    return channels > 0 ? static_cast<int64_t>(samples.size()) / channels : 0;
  }
  // Length in seconds; 0 for an empty or malformed clip.
  double length() const {
    return sampleRate > 0 ? static_cast<double>(frames()) / sampleRate : 0.0;
  }
};

} // namespace gallop
