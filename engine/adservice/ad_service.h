#pragma once
// AdService: the advertising service interface (banner, interstitial, rewarded).
// Filled in by the adverts work; the engine only owns the instance.

namespace gallop {

class AdService {
public:
  virtual ~AdService() = default;
};

} // namespace gallop
