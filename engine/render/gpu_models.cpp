/*
 * Turns the meshes of the shared model library into GPU buffers and holds the lighting and culling
 * maths that go with them. uploadNew() follows the library as it grows or restarts, and get()
 * finds a model for drawing; both go through upload(), which sends scenery with baked light to
 * uploadLit() and the rest to uploadPosed(). Handles start at 1, so handle h lives at models_[h -
 * 1]. After an upload the library may drop its vertices, so whatever drawing needs is copied into
 * the GpuModel first. Uploading and releasing need the GL context to be current.
 */
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/fx/model_renderer.h"
#include "engine/render/renderer_impl.h"
#include "engine/render/vertex_layout.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>

namespace gallop::render {

GpuModels::~GpuModels() { release(); }

void GpuModels::release() {
  for (auto& m : models_) {
    // upload() grows the table to reach a handle but fills only that slot, so there can be gaps.
    if (!m) continue;
    if (m->vbo) glDeleteBuffers(1, &m->vbo);
    if (m->ibo) glDeleteBuffers(1, &m->ibo);
    if (m->vao) glDeleteVertexArrays(1, &m->vao);
  }
  models_.clear();
}

// uploaded_ counts the handles already dealt with: at 3 with a library of 5, handles 4 and 5 are
// uploaded.
void GpuModels::uploadNew() {
  ModelLibrary& library = ModelLibrary::shared();
  if (generation_ != library.generation()) {
    // The library started over: every handle we hold may now mean another model.
    release();
    // Forgetting the warned handles lets a bad handle be reported again under the new generation.
    warned_.clear();
    uploaded_ = 0;
    generation_ = library.generation();
  }
  for (; uploaded_ < library.size(); ++uploaded_)
    upload(static_cast<ModelHandle>(uploaded_ + 1));
}

// Returns null for a handle the library does not know, with one warning per handle, and for a
// model without vertices. The pointer survives later uploads because the table holds unique_ptrs,
// but not release().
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

// Does its work once per handle and returns the same entry afterwards. The handle must be at least
// 1, as it is used less one as an index.
GpuModel& GpuModels::upload(ModelHandle h) {
  ModelLibrary& library = ModelLibrary::shared();
  if (models_.size() < h) models_.resize(h);
  if (!models_[h - 1]) models_[h - 1] = std::make_unique<GpuModel>();
  GpuModel& g = *models_[h - 1];
  if (g.ready) return g;
  // Set before the mesh is looked at, so a model that fails is marked once and not tried again
  // each frame.
  g.ready = true;
  // release() does not reset the counter, so an id is not given out again after the library starts
  // over.
  g.id = ++uploads_;
  const ModelMesh* mesh = library.mesh(h);
  if (!mesh || mesh->vertices.empty()) {
    g.failed = true;
    return g;
  }
  g.parts = mesh->parts;
  g.fixedBounds = mesh->fixedBounds();
  g.hazed = std::any_of(mesh->vertices.begin(), mesh->vertices.end(),
                        [](const Vertex& v) { return v.haze > 0; });
  const ModelDesc* desc = library.desc(h);
  // Here the light is worked into the vertex colours at upload; a later change of the environment
  // does not reach these models.
  if (desc->scenery && desc->bakedLight) {
    uploadLit(g, *mesh, *desc->bakedLight);
    library.releaseVertices(h);
    return g;
  }
  uploadPosed(g, *mesh, *desc, library.key(h));
  // The driver holds the vertices now; only the parts are needed to draw.
  library.releaseVertices(h);
  return g;
}

namespace {

// Neighbouring parts shown over the same distances, merged into one run each.
std::vector<ModelPart> drawRuns(const std::vector<ModelPart>& parts) {
  // Parts 0 to 5 and 6 to 8 with equal distances become one run with first 0 and count 9. A gap or
  // a different distance starts a new run, while an empty part is skipped without breaking one.
  std::vector<ModelPart> runs;
  for (const ModelPart& p : parts) {
    if (p.count == 0) continue;
    if (!runs.empty()) {
      ModelPart& r = runs.back();
      if (r.first + r.count == p.first && r.shownFrom == p.shownFrom &&
          r.shownUntil == p.shownUntil && r.distant == p.distant) {
        r.count += p.count;
        continue;
      }
    }
    // A run may cover parts with different channels and bounds, so neither value is kept from the
    // first part.
    ModelPart& r = runs.emplace_back(p);
    r.bounds = {};
    r.channel = -1;
  }
  return runs;
}

// Rounds to nearest after clamping: 0.5 becomes 128, and anything above 1 becomes 255.
uint8_t toByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// A lit vertex as its 16 bytes, so that vertices are shared only when they are bit for bit
// the same (a float compare would take -0 and 0 as one yet hash them apart).
using LitKey = std::array<uint32_t, 4>;
// Hashes the same bits that the key comparison uses, so equal keys always hash alike.
struct LitKeyHash {
  size_t operator()(const LitKey& k) const {
    uint64_t h = 1469598103934665603ull;
    for (uint32_t w : k)
      h = (h ^ w) * 1099511628211ull;
    return static_cast<size_t>(h);
  }
};

// Colours are stored at half strength so that light up to 2.0 fits in a byte: 1.0 is stored as
// 128. Alpha holds the haze inverted, so a vertex without haze gets 255.
LitVertex litVertex(const Vertex& v, const Environment& light) {
  const Vec3 base = Vec3(v.color[0], v.color[1], v.color[2]) * (1.0f / 255.0f);
  const Vec3 normal =
      glm::max(Vec3(v.normal[0], v.normal[1], v.normal[2]) * (1.0f / 127.0f), Vec3(-1.0f));
  const Vec3 lit = sunAndSky(base, normal, static_cast<float>(v.glow) / 255.0f, light);
  LitVertex out{};
  out.position = v.position;
  for (int i = 0; i < 3; ++i)
    out.color[i] = toByte(lit[i] * 0.5f);
  out.color[3] = static_cast<uint8_t>(255 - v.haze);
  return out;
}

} // namespace

// Keep in step with WorldVertex: the lit programs must agree on every face.
Vec3 sunAndSky(const Vec3& base, const Vec3& normal, float glow, const Environment& env) {
  // Normalising a zero vector would give NaN, so a missing sun shines straight down and, below, a
  // missing normal points up.
  const Vec3 sun = glm::length(env.sunDirection) > 1e-6f ? glm::normalize(env.sunDirection)
                                                         : Vec3(0.0f, -1.0f, 0.0f);
  const Vec3 n = glm::length(normal) > 1e-6f ? glm::normalize(normal) : Vec3(0.0f, 1.0f, 0.0f);
  const float ndl = glm::dot(n, -sun);
  // A face square to the sun gets 0.5 + 0.18 = 0.68, one edge-on gets 0.09, and one facing
  // directly away gets 0.
  const float sunShare = std::max(ndl, 0.0f) * 0.5f + (ndl * 0.5f + 0.5f) * 0.18f;
  const Vec3 ambient = glm::mix(env.ambientGround, env.ambientSky, n.y * 0.5f + 0.5f);
  const Vec3 lit = base * (ambient * 0.75f + env.sunColor * sunShare);
  // Full glow returns the base colour with no light applied.
  return glm::mix(lit, base, glow);
}

void GpuModels::uploadPosed(GpuModel& g, const ModelMesh& mesh, const ModelDesc& desc,
                            std::string_view key) {
  // Without desc.pose the channel count is ignored, and a negative count is treated as none.
  const int channels = desc.pose ? std::max(0, desc.channels) : 0;
  if (channels > MaxPoseChannels)
    Log::warning("render: model '" + std::string(key) + "' has " + std::to_string(channels) +
                 " pose channels, more than " + std::to_string(MaxPoseChannels) +
                 "; the parts past them are drawn unposed");
  g.channels = std::min(channels, MaxPoseChannels);
  g.runs = drawRuns(g.parts);
  // A posed part's vertices name the slot of its channel; every other vertex keeps slot 0,
  // the model's own matrix (as do the parts of channels the model does not have).
  std::vector<Vertex> posed;
  const bool anyPosed = std::any_of(g.parts.begin(), g.parts.end(), [&](const ModelPart& p) {
    return p.channel >= 0 && p.channel < g.channels && p.count > 0;
  });
  // The mesh is copied only if a slot has to change: some part is posed, or a vertex carries a
  // slot number that must be cleared.
  if (anyPosed || std::any_of(mesh.vertices.begin(), mesh.vertices.end(),
                              [](const Vertex& v) { return v.pose != 0; })) {
    posed = mesh.vertices;
    for (Vertex& v : posed)
      v.pose = 0;
    for (const ModelPart& p : g.parts) {
      if (p.channel < 0 || p.channel >= g.channels) continue;
      const size_t end = std::min(p.first + p.count, posed.size());
      // Slot 0 is taken by the model's own matrix, so channel 2 writes slot 3.
      for (size_t i = p.first; i < end; ++i)
        posed[i].pose = static_cast<uint8_t>(p.channel + 1);
    }
  }
  const std::vector<Vertex>& vertices = posed.empty() ? mesh.vertices : posed;
  glGenVertexArrays(1, &g.vao);
  glGenBuffers(1, &g.vbo);
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  if (desc.scenery) {
    // Scenery draws its parts as vertex ranges.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)),
                 vertices.data(), GL_STATIC_DRAW);
  } else {
    // From here the runs are index ranges into the element buffer, while g.parts still holds
    // vertex ranges of the source mesh.
    std::vector<Vertex> unique;
    std::vector<uint32_t> indices;
    shareVertices(vertices, g.runs, unique, indices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(unique.size() * sizeof(Vertex)),
                 unique.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &g.ibo);
    // The vertex array records this binding, so it has to be bound already, and it is unbound
    // below before other code can change the element buffer.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
  }
  setModelVertexLayout();
  glBindVertexArray(0);
}

// Builds an indexed copy of the runs and rewrites each run from a vertex range to an index range.
// A quad given as a b c a c d becomes four vertices and the indices 0 1 2 0 2 3, provided
// ShareWindow spans at least three vertices. A match missed by the window costs a duplicate
// vertex, not a wrong picture.
void shareVertices(std::span<const Vertex> vertices, std::vector<ModelPart>& runs,
                   std::vector<Vertex>& unique, std::vector<uint32_t>& indices) {
  unique.clear();
  indices.clear();
  unique.reserve(vertices.size());
  indices.reserve(vertices.size());
  for (ModelPart& r : runs) {
    const size_t first = indices.size();
    // The search stops here, so a run does not refer to vertices of an earlier run.
    const size_t runStart = unique.size();
    const size_t end = std::min(r.first + r.count, vertices.size());
    for (size_t i = r.first; i < end; ++i) {
      const Vertex& v = vertices[i];
      // The corners two triangles share are a few vertices apart (the halves of a quad, a
      // fan's centre), so a look back over the last few unique vertices finds them; it also
      // keeps every reuse close enough for the driver's small cache of shaded vertices.
      size_t at = unique.size();
      const size_t back = std::max(
          runStart, unique.size() >= ShareWindow ? unique.size() - ShareWindow : size_t{0});
      // Counts down from the newest vertex; testing before the decrement keeps the unsigned k from
      // wrapping when back is 0.
      for (size_t k = unique.size(); k-- > back;)
        if (std::memcmp(&unique[k], &v, sizeof v) == 0) {
          at = k;
          break;
        }
      if (at == unique.size()) unique.push_back(v);
      indices.push_back(static_cast<uint32_t>(at));
    }
    r.first = first;
    r.count = indices.size() - first;
  }
}

void GpuModels::uploadLit(GpuModel& g, const ModelMesh& mesh, const Environment& light) {
  // Flat-shaded faces share a vertex only where they meet in one plane and colour (the two
  // halves of a quad, a flat ground's grid), which indices then draw once per part.
  std::vector<LitVertex> vertices;
  std::vector<uint32_t> indices;
  vertices.reserve(mesh.vertices.size() / 2);
  indices.reserve(mesh.vertices.size());
  std::unordered_map<LitKey, uint32_t, LitKeyHash> shared;
  for (ModelPart& p : g.parts) {
    // Sharing starts afresh for each part, so a part refers only to vertices added for it.
    shared.clear();
    const size_t first = indices.size();
    const size_t end = std::min(p.first + p.count, mesh.vertices.size());
    for (size_t i = p.first; i < end; ++i) {
      const LitVertex v = litVertex(mesh.vertices[i], light);
      LitKey key;
      std::memcpy(key.data(), &v, sizeof v);
      const auto [at, added] = shared.try_emplace(key, static_cast<uint32_t>(vertices.size()));
      if (added) vertices.push_back(v);
      indices.push_back(at->second);
    }
    // The part now counts indices instead of vertices and must be drawn through the element
    // buffer.
    p.first = first;
    p.count = indices.size() - first;
  }
  g.lit = true;
  glGenVertexArrays(1, &g.vao);
  glGenBuffers(1, &g.vbo);
  glGenBuffers(1, &g.ibo);
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(LitVertex)),
               vertices.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
               indices.data(), GL_STATIC_DRAW);
  setLitVertexLayout();
  glBindVertexArray(0);
}

// Both layout functions describe the buffer bound at the time, so the vertex array and vertex
// buffer must be bound first.
void setLitVertexLayout() {
  setVertexLayout(sizeof(LitVertex),
                  {{0, 3, GL_FLOAT, GL_FALSE, offsetof(LitVertex, position)},
                   {1, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(LitVertex, color)}});
}

// Attribute 3 reads four bytes starting at tint without scaling them, so the shader sees 255 as
// 255.0, not 1.0. Those four bytes must stay together in Vertex.
void setModelVertexLayout() {
  setVertexLayout(sizeof(Vertex), {{0, 3, GL_FLOAT, GL_FALSE, offsetof(Vertex, position)},
                                   {1, 3, GL_BYTE, GL_TRUE, offsetof(Vertex, normal)},
                                   {2, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(Vertex, color)},
                                   {3, 4, GL_UNSIGNED_BYTE, GL_FALSE, offsetof(Vertex, tint)}});
}

// Each plane is the matrix's fourth row plus or minus another row, in the order left, right,
// bottom, top, near, far, with normals pointing inwards. GLM stores columns first, hence the
// swapped indices. Dividing by the normal's length makes d a true distance, which sphereVisible()
// needs to compare with a radius.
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

// Rejects a sphere only when it lies wholly behind one plane, so one just outside a corner of the
// frustum can still pass.
bool sphereVisible(const Frustum& planes, const Vec3& c, float r) {
  for (const Plane& p : planes)
    if (glm::dot(p.n, c) + p.d < -r) return false;
  return true;
}

// Tests only the corner farthest along each normal: if that one is behind the plane, the whole box
// is.
bool boundsVisible(const Frustum& planes, const Bounds& b) {
  for (const Plane& p : planes) {
    const Vec3 v{p.n.x >= 0 ? b.max.x : b.min.x, p.n.y >= 0 ? b.max.y : b.min.y,
                 p.n.z >= 0 ? b.max.z : b.min.z};
    if (glm::dot(p.n, v) + p.d < 0.0f) return false;
  }
  return true;
}

// Takes the longest axis, so a scale of (1, 3, 2) gives 3 and a bounding radius multiplied by it
// still covers the shape.
float maxScale(const Mat4& m) {
  return std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
}

// The result encloses all eight moved corners, so a rotated box usually grows. Bits of i choose
// the corner: 5 means max x, min y, max z. Empty bounds return early, as their corners would
// otherwise turn into a real box.
Bounds transformBounds(const Mat4& m, const Bounds& b) {
  if (m == Mat4(1.0f) || b.empty()) return b;
  Bounds out;
  for (int i = 0; i < 8; ++i)
    out.add(Vec3(m * Vec4(i & 1 ? b.max.x : b.min.x, i & 2 ? b.max.y : b.min.y,
                          i & 4 ? b.max.z : b.min.z, 1.0f)));
  return out;
}

} // namespace gallop::render
