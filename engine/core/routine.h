#pragma once
// Routine: a frame-stepped routine owned by a component. step() runs once when the
// routine is started and then once per displayed frame, whatever the time scale.

#include <cstddef>
#include <utility>

namespace gallop {

class Routine {
public:
  virtual ~Routine() = default;
  // Routines of up to BlockSize bytes reuse the blocks of routines that ended, so starting
  // one in a frame does not allocate once a few have run.
  static constexpr std::size_t BlockSize = 128;
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size) noexcept;
  // Performs one step; returns false when the routine has ended.
  virtual bool step() = 0;
};

// A routine made of a callable returning bool (true: run again next frame).
template <class F> class LambdaRoutine : public Routine {
public:
  explicit LambdaRoutine(F f) : f_(std::move(f)) {}
  bool step() override { return f_(); }

private:
  F f_;
};

} // namespace gallop
