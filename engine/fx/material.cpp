/*
 * Each call walks the pairs in order and stops at the first match; setFloat appends only after a
 * miss, so a name is held once.
 */
#include "engine/fx/material.h"

namespace gallop {

void Material::setFloat(std::string_view name, float value) {
  for (auto &[n, v] : floats_)
    if (n == name) {
      v = value;
      return;
    }
  floats_.emplace_back(std::string(name), value);
}

float Material::getFloat(std::string_view name, float fallback) const {
  for (const auto &[n, v] : floats_)
    if (n == name) return v;
  return fallback;
}

bool Material::hasFloat(std::string_view name) const {
  for (const auto &[n, v] : floats_)
    if (n == name) return true;
  return false;
}

} // namespace gallop
