#pragma once
// Material: named float parameters of a renderer's material, such as "_Cutoff" (the alpha
// cutoff of a radial fill). MaterialComponent carries one on a scene object; the renderer
// reads it.

#include "engine/core/component.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gallop {

class Material {
public:
  // Sets a parameter; only the first set of a name allocates.
  void setFloat(std::string_view name, float value);
  // The parameter's value, or `fallback` when it was never set.
  float getFloat(std::string_view name, float fallback = 0.0f) const;
  // True once the parameter has been set.
  bool hasFloat(std::string_view name) const;
  // Every parameter, in the order first set.
  const std::vector<std::pair<std::string, float>> &floats() const { return floats_; }

private:
  std::vector<std::pair<std::string, float>> floats_;
};

class MaterialComponent : public ComponentOf<MaterialComponent> {
public:
  Material material; // the object's material
};

} // namespace gallop
