#pragma once
// Random: the one engine source of random numbers. The game never seeds it; the host does.

#include <cstdint>
#include <random>

namespace gallop {

class Random {
public:
  // Seeds the source (the host does this from --seed, or from the clock).
  void seed(std::uint64_t s) { engine_.seed(s); }
  // A uniform integer in [lo, hi], both inclusive.
  int range(int lo, int hi) {
    if (hi < lo) return lo;
    return std::uniform_int_distribution<int>(lo, hi)(engine_);
  }
  // A uniform float in [lo, hi).
  float range(float lo, float hi) {
    if (!(hi > lo)) return lo;
    return std::uniform_real_distribution<float>(lo, hi)(engine_);
  }

private:
  std::mt19937_64 engine_{0x9a11095eedULL};
};

} // namespace gallop
