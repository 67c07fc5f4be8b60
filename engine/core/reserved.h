#pragma once
// reserved<T>(n): an empty vector with room for n elements, for the per-step lists that
// components keep: made with the component when the scene is built, it does not grow (and
// allocate) in the steps of a race.

#include <cstddef>
#include <vector>

namespace gallop {

// An empty vector with room for `n` elements.
template <class T> std::vector<T> reserved(std::size_t n) {
  std::vector<T> v;
  v.reserve(n);
  return v;
}

} // namespace gallop
