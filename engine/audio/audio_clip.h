#pragma once
// AudioClip: a sound held in memory as 16-bit signed PCM, channels interleaved.

#include <cstdint>
#include <string>
#include <vector>

namespace gallop {

struct AudioClip {
  std::string name;             // for logs
  std::vector<int16_t> samples; // interleaved frames (left, right, left, right, ...)
  int sampleRate = 44100;       // frames per second
  int channels = 2;             // samples per frame

  // Number of whole frames held.
  int64_t frames() const {
    return channels > 0 ? static_cast<int64_t>(samples.size()) / channels : 0;
  }
  // Length in seconds; 0 for an empty or malformed clip.
  double length() const {
    return sampleRate > 0 ? static_cast<double>(frames()) / sampleRate : 0.0;
  }
};

} // namespace gallop
