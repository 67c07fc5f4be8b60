#pragma once
// RadialFillRenderer: draws every material that carries an alpha cutoff ("_Cutoff") as a
// flat ring in its object's horizontal plane, with a radial alpha that runs from 1 at
// twelve o'clock clockwise down to 0: the parts whose alpha falls below the cutoff are cut
// away, so raising the cutoff from 0 to 1 drains the ring clockwise. The ring's look comes
// from the material too: "_Radius" (metres, default 1, times the object's scale), "_Width"
// (metres, default 0.25) and the colour "_R", "_G", "_B", "_A" (default white).

#include "engine/core/math.h"
#include "engine/render/shader.h"

#include <string>
#include <vector>

namespace gallop {

class Scene;

namespace render {

class RadialFillRenderer {
public:
  RadialFillRenderer() = default;
  ~RadialFillRenderer(); // frees the GL buffers (the context must still be current)
  RadialFillRenderer(const RadialFillRenderer&) = delete;
  RadialFillRenderer& operator=(const RadialFillRenderer&) = delete;

  // Builds the shader and buffers; false with the driver's message in `error`.
  bool init(const char* header, std::string& error);
  // Draws the scene's cutoff materials, blended over the 3D view.
  void draw(const Scene& scene, const Mat4& viewProj);
  // Draws one triangle of no area in the ring's pipeline state, so the driver's code for
  // it exists before the first ring shows.
  void warmUp();

private:
  // Uploads vertices_ and draws them.
  void submit(const Mat4& viewProj);

  struct Vertex {
    Vec3 position;
    Vec4 color;
  };

  std::vector<Vertex> vertices_;
  Shader shader_;
  int viewProjLoc_ = -1;
  unsigned vao_ = 0, vbo_ = 0;
  size_t bufferBytes_ = 0;
};

} // namespace render
} // namespace gallop
