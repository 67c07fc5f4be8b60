/*
 * Turns a scene's gizmo lines and spheres into coloured vertices on the CPU and draws them in at
 * most two calls, triangles first and lines over them. draw() drives it all: it builds the program
 * and buffers if they are not there yet, refills the two vertex lists and passes each to submit(),
 * which sends both through one buffer. The lists keep their contents after drawing, because
 * lineCount() reads them.
 */
#include "engine/render/debug_renderer.h"

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/render/vertex_layout.h"

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include <cmath>
#include <cstddef>

namespace gallop::render {

namespace {

// Locations 0 and 1 must match the attributes that init() lays out.
const char* DebugVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

const char* DebugFragment = R"(
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

constexpr int CircleSegments = 20; // per ring of a wire sphere
constexpr int SphereRings = 6;     // latitude bands of a filled sphere
constexpr int SphereSlices = 10;   // longitude bands of a filled sphere
constexpr float Tau = 6.2831853f;

} // namespace

DebugRenderer::~DebugRenderer() {
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

// The shader is built before any GL object is made, so a failed build leaves vao_ at 0 and ready()
// false.
bool DebugRenderer::init(const char* header, std::string& error) {
  if (!shader_.build(header, DebugVertex, DebugFragment, "debug", error)) return false;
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

// Relies on draw() having bound the program and the vertex array.
void DebugRenderer::submit(const std::vector<Vertex>& v, unsigned mode) {
  if (v.empty()) return;
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // Fresh storage for each batch: the draws before still read the old.
  streamBuffer(GL_ARRAY_BUFFER, v.size() * sizeof(Vertex), bufferBytes_, v.data());
  glDrawArrays(static_cast<GLenum>(mode), 0, static_cast<GLsizei>(v.size()));
}

void DebugRenderer::draw(const Scene& scene, const Mat4& viewProj, const char* header) {
  if (!ready()) {
    // One failed build is final: without this flag every frame would build and log again.
    if (failed_) return;
    std::string error;
    if (!init(header, error)) {
      failed_ = true;
      Log::warning("render: the debug overlay cannot be drawn (" + error + ")");
      return;
    }
  }
  collectGizmos(scene, drawings_);
  lines_.clear();
  triangles_.clear();
  for (const DebugDraw::Line& l : drawings_.lines()) {
    lines_.push_back({l.a, l.color});
    lines_.push_back({l.b, l.color});
  }
  for (const DebugDraw::Sphere& s : drawings_.spheres()) {
    if (!s.solid) {
      // Three rings about the axes.
      for (int axis = 0; axis < 3; ++axis)
        for (int i = 0; i < CircleSegments; ++i) {
          // The two ends of segment i: segment 0 runs from 0 to 18 degrees, and segment 19 ends at
          // 20 / 20 of a turn, which closes the ring.
          for (int k = 0; k < 2; ++k) {
            const float a = Tau * static_cast<float>(i + k) / CircleSegments;
            const float c = std::cos(a) * s.radius, d = std::sin(a) * s.radius;
            const Vec3 off = axis == 0 ? Vec3(0, c, d) : axis == 1 ? Vec3(c, 0, d) : Vec3(c, d, 0);
            lines_.push_back({s.center + off, s.color});
          }
        }
      continue;
    }
    auto at = [&](int ring, int slice) {
      // Ring 0 is the bottom pole (-90 degrees), ring 3 the equator and ring 6 the top pole.
      const float lat = 3.1415927f * static_cast<float>(ring) / SphereRings - 1.5707964f;
      const float lon = Tau * static_cast<float>(slice) / SphereSlices;
      const Vec3 n{std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon)};
      // A little shading from above so the sphere reads round.
      const float light = 0.65f + 0.35f * n.y;
      return Vertex{s.center + n * s.radius, Vec4(Vec3(s.color) * light, s.color.a)};
    };
    for (int r = 0; r < SphereRings; ++r)
      for (int q = 0; q < SphereSlices; ++q) {
        // Each cell is two triangles sharing the edge a-c. At a pole two corners coincide, so one
        // of the two has no area.
        const Vertex a = at(r, q), b = at(r + 1, q), c = at(r + 1, q + 1), d = at(r, q + 1);
        triangles_.insert(triangles_.end(), {a, b, c, a, c, d});
      }
  }
  if (lines_.empty() && triangles_.empty()) return;

  shader_.use();
  glUniformMatrix4fv(viewProjLoc_, 1, GL_FALSE, glm::value_ptr(viewProj));
  glBindVertexArray(vao_);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // With no depth test the order of the calls decides what is on top, so the lines go last.
  glDisable(GL_DEPTH_TEST);
  submit(triangles_, GL_TRIANGLES);
  submit(lines_, GL_LINES);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

} // namespace gallop::render
