#pragma once
// Handle: a weak reference to a scene object or component that reads as none from the
// moment the target is destroyed (not only once it is freed at the end of the frame).

#include <memory>

namespace gallop {

// Shared between an object and every handle to it; cleared by destroy.
struct LifeToken {
  bool alive = true;
};

template <class T> class Handle {
public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  // Takes a handle to a live target (or none for nullptr).
  Handle(T* target) { reset(target); }

  // Points the handle at a target, or at none.
  void reset(T* target = nullptr) {
    ptr_ = target;
    token_ = target ? target->lifeToken() : std::weak_ptr<LifeToken>{};
  }
  // The target, or nullptr when it was never set or has been destroyed.
  T* get() const {
    if (!ptr_) return nullptr;
    auto t = token_.lock();
    return (t && t->alive) ? ptr_ : nullptr;
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Handle& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }

private:
  T* ptr_ = nullptr;
  std::weak_ptr<LifeToken> token_;
};

} // namespace gallop
