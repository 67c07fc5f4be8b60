#pragma once
// waitFor: polls a condition set by another thread (an advert load, a worker), for at most
// 5 s of real time. The bound only ends a hung wait; passing never depends on the speed.

#include <chrono>
#include <thread>

namespace gallop::testing {

template <class P> bool waitFor(P done) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

} // namespace gallop::testing
