#pragma once
// ModelRenderer: draws one of the renderer's procedural models on its object.
// The model is named; colours tint it. The renderer reads this and never changes it.

#include "engine/core/component.h"
#include "engine/core/math.h"

#include <string>

namespace gallop {

class ModelRenderer : public ComponentOf<ModelRenderer> {
public:
  std::string model;              // procedural model name, e.g. "horse", "tree", "booster"
  Vec3 color{1.0f, 1.0f, 1.0f};   // primary tint (a horse's coat)
  Vec3 color2{1.0f, 0.2f, 0.2f};  // secondary tint (a jockey's silks)
  int variant = 0;                // model variant (horse number, prop variant)
  bool marked = false;            // highlight (the player's horse)
  bool castShadow = true;         // draws a blob shadow under the object
  float shadowRadius = 1.5f;      // metres
};

} // namespace gallop
