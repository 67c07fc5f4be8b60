#pragma once
// ModelRenderer: draws a model from the model library on its object. The scene picks the
// model by handle and sets its tints; the renderer reads this and never changes it.

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/mesh/model_library.h"

namespace gallop {

class ModelRenderer : public ComponentOf<ModelRenderer> {
public:
  ModelHandle model = 0;         // what to draw (0: nothing)
  Vec3 color{1.0f, 1.0f, 1.0f};  // tint of the vertices marked tint 1
  Vec3 color2{1.0f, 0.2f, 0.2f}; // tint of the vertices marked tint 2
  float glowGain = 1.0f;         // brightness of the self-lit vertices (1: as built)
  bool marked = false;           // draws a pulsing ring on the ground around the object
  bool castShadow = true;        // draws a blob shadow under the object
  float shadowRadius = 1.5f;     // metres
  Vec4 haloColor{0.0f};          // a soft glow behind the object, facing the camera (alpha 0: none)
  float haloRadius = 1.5f;       // metres; the halo pulses a little around it
  // The drawing's scale (the object, its children and its colliders keep theirs), 1 each way.
  Vec3 drawScale{1.0f};
  // Scales about the ground point (y = 0) under the object rather than its origin, so a
  // raised object is drawn raised by as much more.
  bool scaleFromGround = false;
  bool faceCamera = false; // turns the drawing about world up to face the camera
  Vec4 rimColor{0.0f};     // edge highlight colour, alpha its strength (0: none)
};

} // namespace gallop
