#pragma once
// Registered instances: one live instance of a component class kept in a static field.
// Two rules: claim() keeps the first live instance (a newcomer destroys its own scene
// object), overwrite() lets the newcomer replace it. A registration whose object died,
// for example with its scene, reads as none.

#include "engine/core/handle.h"

namespace gallop {

void destroyObjectOf(class Component& c);

template <class T> class RegisteredInstance {
public:
  // The registered live instance, or nullptr.
  T* get() const { return handle_.get(); }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  // Sets the registration directly.
  void set(T* t) { handle_.reset(t); }
  // Rule (a): registers `newcomer` unless a live instance exists, in which case the
  // newcomer's scene object is destroyed. Returns true when the newcomer registered.
  bool claim(T& newcomer) {
    if (T* cur = get(); cur && cur != &newcomer) {
      destroyObjectOf(newcomer);
      return false;
    }
    handle_.reset(&newcomer);
    return true;
  }
  // Rule (b): the newcomer replaces any registration.
  void overwrite(T& newcomer) { handle_.reset(&newcomer); }

private:
  Handle<T> handle_;
};

} // namespace gallop
