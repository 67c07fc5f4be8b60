#pragma once
// DebugRenderer: draws the debug overlay over the 3D view: the lines and spheres that the
// scene's components add in onDrawGizmos. Everything shows through the scene, so a collider
// inside a model or a marker inside an obstacle still reads.

#include "engine/core/debug_draw.h"
#include "engine/core/math.h"
#include "engine/render/shader.h"

#include <string>
#include <vector>

namespace gallop {

class Scene;

namespace render {

class DebugRenderer {
public:
  DebugRenderer() = default;
  ~DebugRenderer(); // frees the GL buffers (the context must still be current)
  DebugRenderer(const DebugRenderer&) = delete;
  DebugRenderer& operator=(const DebugRenderer&) = delete;

  // Builds the shader and buffers; false with the driver's message in `error`. Optional:
  // the first draw builds them when this was not called, so a game that never shows the
  // overlay never pays for its program (about a megabyte of the driver's memory).
  bool init(const char* header, std::string& error);
  // Collects the scene's drawings and draws them with the camera's view-projection; the
  // shader `header` is the context's, for the first draw's build. A program that cannot be
  // built is logged once, and the overlay then draws nothing.
  void draw(const Scene& scene, const Mat4& viewProj, const char* header);
  // True once the shader and buffers are built.
  bool ready() const { return vao_ != 0; }
  // Lines drawn in the last frame (each wire sphere counts its segments).
  int lineCount() const { return static_cast<int>(lines_.size() / 2); }

private:
  struct Vertex {
    Vec3 position;
    Vec4 color;
  };
  // Uploads `v` and draws it as `mode`.
  void submit(const std::vector<Vertex>& v, unsigned mode);

  DebugDraw drawings_;
  std::vector<Vertex> lines_;
  std::vector<Vertex> triangles_;
  Shader shader_;
  int viewProjLoc_ = -1;
  unsigned vao_ = 0, vbo_ = 0;
  size_t bufferBytes_ = 0;
  bool failed_ = false; // the program could not be built (logged)
};

} // namespace render
} // namespace gallop
