#include "engine/core/routine.h"

#include <new>
#include <vector>

namespace gallop {

namespace {

// Blocks of routines that ended, ready for the next one: routines start and end all race
// long (a boost ring's fill, a loading bar), a few at a time. Each thread keeps its own.
// Set once the thread's blocks are gone (at its exit): later routines go straight back.
thread_local bool blocksGone = false;
struct FreeBlocks {
  std::vector<void*> blocks;
  FreeBlocks() { blocks.reserve(16); }
  ~FreeBlocks() {
    blocksGone = true;
    for (void* b : blocks)
      ::operator delete(b);
  }
};
thread_local FreeBlocks freeBlocks;

} // namespace

void* Routine::operator new(std::size_t size) {
  if (size > BlockSize || blocksGone) return ::operator new(size > BlockSize ? size : BlockSize);
  std::vector<void*>& blocks = freeBlocks.blocks;
  if (blocks.empty()) return ::operator new(BlockSize);
  void* b = blocks.back();
  blocks.pop_back();
  return b;
}

void Routine::operator delete(void* p, std::size_t size) noexcept {
  if (!p) return;
  if (size > BlockSize || blocksGone) {
    ::operator delete(p);
    return;
  }
  std::vector<void*>& blocks = freeBlocks.blocks;
  if (blocks.size() == blocks.capacity()) {
    ::operator delete(p);
    return;
  }
  blocks.push_back(p);
}

} // namespace gallop
