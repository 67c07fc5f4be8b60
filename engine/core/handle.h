#pragma once
// Handle: a weak reference to a scene object or component that reads as none from the
// moment the target is destroyed (not only once it is freed at the end of the frame).
// Handles belong to the main thread: get() reads the target's life token without taking a
// reference to it, so reading a handle costs no atomic read-modify-write.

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
    life_ = token_.lock().get();
  }
  // The target, or nullptr when it was never set or has been destroyed.
  T* get() const {
    // An unexpired token is still owned by its target, so reading it through life_ is safe.
    if (!ptr_ || token_.expired()) return nullptr;
    return life_->alive ? ptr_ : nullptr;
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Handle& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }

private:
  T* ptr_ = nullptr;
  std::weak_ptr<LifeToken> token_;
  const LifeToken* life_ = nullptr; // the token token_ watches (read only while unexpired)
};

} // namespace gallop
