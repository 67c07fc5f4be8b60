#pragma once
// LiveList: every constructed instance of a class, so per-frame code can reach the few
// canvases or touch controls without walking whole scenes. Instances add themselves in
// their constructors and remove themselves in their destructors. Main thread only.

#include <algorithm>
#include <vector>

namespace gallop {

template <class T> class LiveList {
public:
  // Every live instance, in construction order.
  static const std::vector<T*>& all() { return list(); }
  static void add(T* t) { list().push_back(t); }
  static void remove(T* t) { std::erase(list(), t); }

private:
  // Never freed, so an instance destroyed during program exit still finds its list.
  static std::vector<T*>& list() {
    static auto* instances = new std::vector<T*>();
    return *instances;
  }
};

} // namespace gallop
