#pragma once
// Counts every heap allocation of the benchmark program that includes this header, so the
// benchmarks can report allocations per frame. Include it in exactly one file per program
// (each benchmark program here is a single file).

#include <atomic>
#include <cstdlib>
#include <new>

namespace bench {
inline std::atomic<long> allocations{0}; // heap allocations so far
} // namespace bench

// Kept out of line so the compiler does not pair the inlined malloc with a delete expression.
[[gnu::noinline]] void* operator new(std::size_t size) {
  bench::allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
