/*
 * Keeps one non-owning global pointer to the current Input and falls back to a shared static one.
 */
#include "engine/input/input.h"

namespace gallop {

namespace {
Input* g_active = nullptr;
} // namespace

Input& Input::active() {
  static Input none;
  return g_active ? *g_active : none;
}

Input* Input::activePointer() { return g_active; }

void Input::setActive(Input* input) { g_active = input; }

} // namespace gallop
