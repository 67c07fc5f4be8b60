#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/fx/model_renderer.h"
#include "engine/render/renderer_impl.h"
#include "engine/render/vertex_layout.h"

#include <algorithm>

namespace gallop::render {

GpuModels::~GpuModels() { release(); }

void GpuModels::release() {
  for (auto& m : models_) {
    if (!m) continue;
    if (m->vbo) glDeleteBuffers(1, &m->vbo);
    if (m->vao) glDeleteVertexArrays(1, &m->vao);
  }
  models_.clear();
}

void GpuModels::uploadNew() {
  ModelLibrary& library = ModelLibrary::shared();
  if (generation_ != library.generation()) {
    // The library started over: every handle we hold may now mean another model.
    release();
    warned_.clear();
    uploaded_ = 0;
    generation_ = library.generation();
  }
  for (; uploaded_ < library.size(); ++uploaded_)
    upload(static_cast<ModelHandle>(uploaded_ + 1));
}

const GpuModel* GpuModels::get(ModelHandle h, const ModelRenderer& user) {
  ModelLibrary& library = ModelLibrary::shared();
  if (!library.desc(h)) {
    if (std::find(warned_.begin(), warned_.end(), h) == warned_.end()) {
      warned_.push_back(h);
      Log::warning("render: ModelRenderer on '" + user.object().name() + "' names no model (" +
                   std::to_string(h) + "); it is not drawn");
    }
    return nullptr;
  }
  GpuModel& g = upload(h);
  return g.failed ? nullptr : &g;
}

GpuModel& GpuModels::upload(ModelHandle h) {
  ModelLibrary& library = ModelLibrary::shared();
  if (models_.size() < h) models_.resize(h);
  if (!models_[h - 1]) models_[h - 1] = std::make_unique<GpuModel>();
  GpuModel& g = *models_[h - 1];
  if (g.ready) return g;
  g.ready = true;
  const ModelMesh* mesh = library.mesh(h);
  if (!mesh || mesh->vertices.empty()) {
    g.failed = true;
    return g;
  }
  g.parts = mesh->parts;
  g.fixedBounds = mesh->fixedBounds();
  g.hazed = std::any_of(mesh->vertices.begin(), mesh->vertices.end(),
                        [](const Vertex& v) { return v.haze > 0; });
  glGenVertexArrays(1, &g.vao);
  glGenBuffers(1, &g.vbo);
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->vertices.size() * sizeof(Vertex)),
               mesh->vertices.data(), GL_STATIC_DRAW);
  setModelVertexLayout();
  glBindVertexArray(0);
  // The driver holds the vertices now; only the parts are needed to draw.
  library.releaseVertices(h);
  return g;
}

void setModelVertexLayout() {
  setVertexLayout(sizeof(Vertex), {{0, 3, GL_FLOAT, GL_FALSE, offsetof(Vertex, position)},
                                   {1, 3, GL_BYTE, GL_TRUE, offsetof(Vertex, normal)},
                                   {2, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(Vertex, color)},
                                   {3, 3, GL_UNSIGNED_BYTE, GL_FALSE, offsetof(Vertex, tint)}});
}

void frustumPlanes(const Mat4& m, Frustum& out) {
  const Vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
  const Vec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
  const Vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
  const Vec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
  const Vec4 p[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  for (size_t i = 0; i < 6; ++i) {
    const float len = glm::length(Vec3(p[i]));
    out[i] = {Vec3(p[i]) / len, p[i].w / len};
  }
}

bool sphereVisible(const Frustum& planes, const Vec3& c, float r) {
  for (const Plane& p : planes)
    if (glm::dot(p.n, c) + p.d < -r) return false;
  return true;
}

bool boundsVisible(const Frustum& planes, const Bounds& b) {
  for (const Plane& p : planes) {
    const Vec3 v{p.n.x >= 0 ? b.max.x : b.min.x, p.n.y >= 0 ? b.max.y : b.min.y,
                 p.n.z >= 0 ? b.max.z : b.min.z};
    if (glm::dot(p.n, v) + p.d < 0.0f) return false;
  }
  return true;
}

float maxScale(const Mat4& m) {
  return std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
}

Bounds transformBounds(const Mat4& m, const Bounds& b) {
  if (m == Mat4(1.0f) || b.empty()) return b;
  Bounds out;
  for (int i = 0; i < 8; ++i)
    out.add(Vec3(m * Vec4(i & 1 ? b.max.x : b.min.x, i & 2 ? b.max.y : b.min.y,
                          i & 4 ? b.max.z : b.min.z, 1.0f)));
  return out;
}

} // namespace gallop::render
