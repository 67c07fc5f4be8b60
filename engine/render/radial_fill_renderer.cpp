#include "engine/render/radial_fill_renderer.h"

#include "engine/core/scene.h"
#include "engine/fx/material.h"
#include "engine/render/vertex_layout.h"

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace gallop::render {

namespace {

const char* FillVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// The triangles end where the radial alpha meets the cutoff, so no pixel is below it and
// none needs a discard (which would also make the rasteriser test depth after shading).
const char* FillFragment = R"(
in vec4 vColor;
out vec4 fragColor;
void main() {
  fragColor = vColor;
}
)";

constexpr int Segments = 64;
constexpr float Tau = 6.2831853f;

} // namespace

RadialFillRenderer::~RadialFillRenderer() {
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

bool RadialFillRenderer::init(const char* header, std::string& error) {
  if (!shader_.build(header, FillVertex, FillFragment, "radial fill", error)) return false;
  viewProjLoc_ = shader_.uniform("uViewProj");
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  setVertexLayout(sizeof(Vertex), {{0, 3, GL_FLOAT, GL_FALSE, offsetof(Vertex, position)},
                                   {1, 4, GL_FLOAT, GL_FALSE, offsetof(Vertex, color)}});
  glBindVertexArray(0);
  return true;
}

void RadialFillRenderer::draw(const Scene& scene, const Mat4& viewProj) {
  vertices_.clear();
  for (const MaterialComponent* mc : scene.componentsOfType<MaterialComponent>()) {
    if (!mc->alive() || !mc->isActiveAndEnabled()) continue;
    const Material& m = mc->material;
    if (!m.hasFloat("_Cutoff")) continue;
    const float cutoff = m.getFloat("_Cutoff");
    const SceneObject& o = mc->object();
    const Mat4 toWorld = o.worldMatrix();
    const float outer = m.getFloat("_Radius", 1.0f);
    const float inner = std::max(0.0f, outer - m.getFloat("_Width", 0.25f));
    const Vec4 color{m.getFloat("_R", 1.0f), m.getFloat("_G", 1.0f), m.getFloat("_B", 1.0f),
                     m.getFloat("_A", 1.0f)};
    auto at = [&](float t, float radius) {
      // Twelve o'clock is the object's forward (+z); clockwise seen from above.
      const float a = t * Tau;
      const Vec3 local{-std::sin(a) * radius, 0.0f, std::cos(a) * radius};
      return Vertex{Vec3(toWorld * Vec4(local, 1.0f)), color};
    };
    // Only the part still shown (alpha 1 - t at or above the cutoff) becomes triangles, the
    // last segment cut where the alpha meets the cutoff: a draining ring blends no pixel
    // of the part that is gone.
    const float shown = 1.0f - cutoff;
    for (int i = 0; i < Segments; ++i) {
      const float t0 = static_cast<float>(i) / Segments;
      if (t0 >= shown) break;
      const float t1 = std::min(static_cast<float>(i + 1) / Segments, shown);
      const Vertex a = at(t0, inner), b = at(t0, outer), c2 = at(t1, outer), d = at(t1, inner);
      vertices_.insert(vertices_.end(), {a, b, c2, a, c2, d});
    }
  }
  if (vertices_.empty()) return;
  submit(viewProj);
}

void RadialFillRenderer::warmUp() {
  vertices_.assign(3, Vertex{Vec3(0.0f), Vec4(0.0f)});
  submit(Mat4(1.0f));
  vertices_.clear();
}

void RadialFillRenderer::submit(const Mat4& viewProj) {
  shader_.use();
  glUniformMatrix4fv(viewProjLoc_, 1, GL_FALSE, glm::value_ptr(viewProj));
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // Fresh storage each frame: writing into the buffer the frame in flight draws from would
  // make the driver wait for that frame.
  streamBuffer(GL_ARRAY_BUFFER, vertices_.size() * sizeof(Vertex), bufferBytes_, vertices_.data());
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

} // namespace gallop::render
