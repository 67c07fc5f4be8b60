#pragma once
// NamedMethod: a table of a component's argument-free methods by name, for dispatching
// button handlers and deferred calls that arrive as strings.

#include <cstddef>
#include <string_view>

namespace gallop {

// One entry: the name a button or a deferred call uses, and the method it calls.
template <class T> struct NamedMethod {
  std::string_view name;
  void (T::*method)();
};

// Calls the method named `name` on `self`; false when the table has no such name.
template <class T, std::size_t N>
bool invokeNamed(T& self, const NamedMethod<T> (&table)[N], std::string_view name) {
  for (const NamedMethod<T>& entry : table) {
    if (entry.name == name) {
      (self.*entry.method)();
      return true;
    }
  }
  return false;
}

} // namespace gallop
