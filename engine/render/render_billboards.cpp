// The billboard pass: blended soft discs over the opaque world — blob shadows under the
// models, rings around marked ones, halos behind glowing ones, the particles, and the
// scene's precipitation falling around the camera. All go into one stream of indexed
// triangles and one draw call.
//
// Under a software rasteriser every triangle has a cost of its own besides its pixels, so
// the shapes are few and wide triangles, and a billboard that would show nothing is left
// out: outside the view, wholly in the fog, or smaller than a pixel.

#include "engine/camera/camera.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/fx/model_renderer.h"
#include "engine/fx/particle_system.h"
#include "engine/render/renderer_impl.h"
#include "engine/render/vertex_layout.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>

namespace gallop {

using namespace render;

namespace {

uint8_t toByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

void setColor(uint8_t (&out)[4], const Vec4& color) {
  for (int i = 0; i < 4; ++i)
    out[i] = toByte(color[i]);
}

// A billboard smaller than this many pixels across shows nothing that a player can tell.
constexpr float MinPixelsAcross = 1.0f;

// The corners of a soft disc in its unit square. (An octagon around the unit circle would
// blend 17 % fewer pixels, but its thin triangles cost the rasteriser more than that saves.)
constexpr Vec2 QuadCorners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};

} // namespace

bool Renderer::Impl::BillboardView::shows(const Vec3& c, float radius) const {
  const float distance = glm::distance(c, camera);
  if (distance - radius > fogEnd) return false; // every vertex wholly fogged: alpha 0
  if (radius * 2.0f * pixelsPerMetre < MinPixelsAcross * std::max(distance, 1e-3f)) return false;
  return sphereVisible(frustum, c, radius);
}

void Renderer::Impl::quad(const Vec3& c, const Vec3& ax, const Vec3& ay, const Vec4& color,
                          float soft) {
  SpriteVertexData v{};
  setColor(v.color, color);
  v.soft = soft;
  ++spriteShapes;
  const auto base = static_cast<uint32_t>(sprites.size());
  for (const Vec2& k : QuadCorners) {
    v.position = c + ax * k.x + ay * k.y;
    v.corner = k;
    sprites.push_back(v);
  }
  spriteIndices.insert(spriteIndices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void Renderer::Impl::disc(const Vec3& c, float radius, const Vec3& right, const Vec3& up,
                          const Vec4& color, float soft) {
  // A point whose centre leaves the view is dropped whole, so only those with their centre
  // in view are points; and one larger than the driver draws is a quad.
  const Vec4 clip = billboardView.viewProj * Vec4(c, 1.0f);
  const bool centreInView = clip.w > 1e-3f && std::abs(clip.x) <= clip.w &&
                            std::abs(clip.y) <= clip.w && std::abs(clip.z) <= clip.w;
  if (!centreInView || 2.0f * radius * billboardView.pixelsPerMetre > maxPointSize * clip.w) {
    quad(c, right * radius, up * radius, color, soft);
    return;
  }
  SpritePointData p{};
  p.position = c;
  p.radius = radius;
  setColor(p.color, color);
  p.soft = soft;
  spritePointList.push_back(p);
  ++spriteShapes;
}

// A thin ring on the ground of `radius` metres, fading out smoothly on both sides of 0.8 ×
// radius over 0.09 × radius: one band of quads that covers only the ring (a disc quad would
// blend four times the pixels), its corner running from -1 on the inner edge to 1 on the
// outer, so that the billboard shader's soft edge (softness 0) makes the fade across it.
void Renderer::Impl::ring(const Vec3& c, float radius, const Vec4& color) {
  constexpr int Segments = 32;
  constexpr float Tau = 6.2831853f;
  ++spriteShapes;
  SpriteVertexData v{};
  setColor(v.color, color);
  const float inner = 0.71f * radius, outer = 0.89f * radius;
  const auto base = static_cast<uint32_t>(sprites.size());
  for (int i = 0; i < Segments; ++i) {
    const float a = Tau * static_cast<float>(i) / Segments;
    const Vec3 dir(std::cos(a), 0.0f, std::sin(a));
    v.position = c + dir * inner;
    v.corner = {-1.0f, 0.0f};
    sprites.push_back(v);
    v.position = c + dir * outer;
    v.corner = {1.0f, 0.0f};
    sprites.push_back(v);
  }
  for (uint32_t i = 0; i < Segments; ++i) {
    const uint32_t a = base + 2 * i, b = a + 1;
    const uint32_t d = base + 2 * ((i + 1) % Segments), c1 = d + 1;
    spriteIndices.insert(spriteIndices.end(), {a, b, c1, a, c1, d});
  }
}

// Blob shadows on the ground.
void Renderer::Impl::addShadows(const Vec4& color) {
  for (const Item& it : items) {
    const ModelRenderer& r = *it.renderer;
    if (!r.castShadow || !(r.shadowRadius > 0.0f)) continue;
    const Mat4 m = modelMatrix(r);
    const Vec3 pos(m[3]);
    const float height = std::max(0.0f, drawnPosition(r.object()).y);
    const float fade = std::clamp(1.0f - height / 9.0f, 0.25f, 1.0f);
    Vec3 fwd(m * Vec4(LocalForward, 0.0f));
    fwd.y = 0.0f;
    fwd = glm::length(fwd) > 1e-4f ? glm::normalize(fwd) : Vec3(0, 0, 1);
    const Vec3 side{fwd.z, 0.0f, -fwd.x};
    const float scale = std::max(r.drawScale.x, r.drawScale.z);
    float along = r.shadowRadius * scale, across = r.shadowRadius * scale * it.desc->shadowAcross;
    if (it.desc->shadowFitsBounds) {
      // Wide models get a shadow as wide as they are.
      const Vec3 size = it.model->fixedBounds.size() * r.drawScale;
      across = std::max(across, size.x * 0.55f);
      along = std::max(along * 0.6f, size.z * 0.7f);
    }
    const float grow = 1.0f + height * 0.05f;
    const Vec3 centre{pos.x, 0.03f, pos.z};
    // The quad's corners reach √2 times its half-axes from the centre.
    if (!billboardView.shows(centre, std::max(along, across) * grow * 1.4142f)) continue;
    quad(centre, side * across * grow, fwd * along * grow, Vec4(Vec3(color), color.a * fade),
         0.35f);
  }
}

// Rings on the ground around marked models (readable from a camera high above), then soft
// halos behind glowing ones.
void Renderer::Impl::addHalos(float seconds, const Vec3& right, const Vec3& up) {
  for (const Item& it : items) {
    if (!it.renderer->marked) continue;
    const Vec3 pos = drawnPosition(it.renderer->object());
    const float radius =
        2.3f * it.renderer->drawScale.x * (1.0f + 0.06f * std::sin(seconds * 4.0f));
    const Vec3 centre{pos.x, 0.04f, pos.z};
    if (!billboardView.shows(centre, radius)) continue;
    ring(centre, radius, Vec4(0.55f, 1.0f, 0.2f, 0.75f));
  }
  for (const Item& it : items) {
    const ModelRenderer& r = *it.renderer;
    if (!(r.haloColor.a > 0.0f) || !(r.haloRadius > 0.0f)) continue;
    const Vec3 pos(modelMatrix(r)[3]);
    const float size =
        r.haloRadius * r.drawScale.x * (0.85f + 0.15f * std::sin(seconds * 5.0f + pos.x));
    if (!billboardView.shows(pos, size * 1.4142f)) continue;
    disc(pos, size, right, up, r.haloColor, 0.0f);
  }
}

void Renderer::Impl::addParticles(const Vec3& right, const Vec3& up) {
  for (ParticleSystem* ps : particleSystems) {
    if (!ps->isActiveAndEnabled()) continue;
    for (const Particle& p : ps->particles()) {
      const float h = p.size * 0.5f;
      if (!(h > 0.0f) || !billboardView.shows(p.position, h * 1.4142f)) continue;
      disc(p.position, h, right, up, p.color, 0.45f);
    }
  }
}

// The fixed draws of every flake (its place in the box, its speed and size), made again
// only when the number of flakes changes.
void Renderer::Impl::seedFlakes(int count) {
  if (static_cast<int>(flakeSeeds.size()) == count) return;
  flakeSeeds.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const float fi = static_cast<float>(i);
    auto hash = [&](float k) {
      const float v = std::sin(fi * 12.9898f + k * 78.233f) * 43758.5453f;
      return v - std::floor(v);
    };
    flakeSeeds[static_cast<size_t>(i)] = {
        {hash(1.0f), hash(2.0f), hash(4.0f)}, hash(3.0f), hash(5.0f)};
  }
}

// Particles in a box that travels with the camera, each on its own path from a hash of
// its number, wrapped around the box.
void Renderer::Impl::addPrecipitation(const Precipitation& w, float seconds, const Vec3& camPos,
                                      const Vec3& right, const Vec3& up) {
  const int count = std::clamp(w.count, 0, 20000);
  if (count == 0 || !(w.box.x > 0.0f && w.box.y > 0.0f && w.box.z > 0.0f)) return;
  seedFlakes(count);
  const Vec3 box = w.box;
  const Vec3 origin = camPos - box * Vec3(0.5f, 0.35f, 0.5f);
  for (int i = 0; i < count; ++i) {
    const FlakeSeed& s = flakeSeeds[static_cast<size_t>(i)];
    const float fi = static_cast<float>(i);
    const float speed = w.fallSpeed + s.speed * w.fallSpread;
    Vec3 p{s.place.x * box.x + std::sin(seconds * 0.7f + fi) * 0.8f,
           s.place.y * box.y - seconds * speed, s.place.z * box.z + seconds * w.drift};
    p = p - origin;
    p = p - box * glm::floor(p / box);
    p += origin;
    const float size = w.size + s.size * w.sizeSpread;
    // Most of the box lies outside the view (behind the camera, beside it): those flakes
    // would only be clipped away after their vertices were shaded.
    if (!billboardView.shows(p, size * 1.5f)) continue;
    disc(p, size, right, up, w.color, 0.3f);
  }
}

void Renderer::Impl::flushBillboards(const Environment& env, const Vec3& camPos,
                                     const Mat4& viewProj) {
  counters.billboards = spriteShapes;
  if (spriteIndices.empty() && spritePointList.empty()) return;
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-1.0f, -2.0f);
  if (!spriteIndices.empty()) {
    sprite.use();
    glUniformMatrix4fv(bu.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3fv(bu.camera, 1, glm::value_ptr(camPos));
    glUniform2f(bu.fog, env.fogStart, env.fogEnd);
    glBindVertexArray(spriteVao);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
    streamBuffer(GL_ARRAY_BUFFER, sprites.size() * sizeof(SpriteVertexData), spriteBytes,
                 sprites.data());
    streamBuffer(GL_ELEMENT_ARRAY_BUFFER, spriteIndices.size() * sizeof(uint32_t), spriteIndexBytes,
                 spriteIndices.data());
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(spriteIndices.size()), GL_UNSIGNED_INT,
                   nullptr);
    ++counters.drawCalls;
    counters.triangles += static_cast<long>(spriteIndices.size() / 3);
  }
  if (!spritePointList.empty()) {
    spritePoints.use();
    glUniformMatrix4fv(pu.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3fv(pu.camera, 1, glm::value_ptr(camPos));
    glUniform2f(pu.fog, env.fogStart, env.fogEnd);
    glUniform1f(pu.pixelsPerMetre, billboardView.pixelsPerMetre);
    glBindVertexArray(pointVao);
    glBindBuffer(GL_ARRAY_BUFFER, pointVbo);
    streamBuffer(GL_ARRAY_BUFFER, spritePointList.size() * sizeof(SpritePointData), pointBytes,
                 spritePointList.data());
    glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(spritePointList.size()));
    ++counters.drawCalls;
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_BLEND);
}

void Renderer::Impl::drawBillboards(World& e, const Environment& env, Camera& cam,
                                    const Mat4& viewProj, int width, int height) {
  sprites.clear();
  spriteIndices.clear();
  spritePointList.clear();
  spriteShapes = 0;
  const Mat4 camMatrix = drawnMatrix(cam.object());
  const Vec3 camPos(camMatrix[3]);
  const Vec3 right = glm::normalize(Vec3(camMatrix[0]));
  const Vec3 up = glm::normalize(Vec3(camMatrix[1]));
  const float seconds = static_cast<float>(e.time.time);
  frustumPlanes(viewProj, billboardView.frustum);
  billboardView.camera = camPos;
  // The shader's fog leaves no alpha from here on (its span is a metre at least).
  billboardView.fogEnd = std::max(env.fogEnd, env.fogStart + 1.0f);
  billboardView.viewProj = viewProj;
  // Pixels per metre at one metre from the camera, from the projection's vertical scale.
  billboardView.pixelsPerMetre = cam.projection(std::max(1, width), std::max(1, height))[1][1] *
                                 0.5f * static_cast<float>(height);
  addShadows(env.shadowColor);
  addHalos(seconds, right, up);
  addParticles(right, up);
  addPrecipitation(env.precipitation, seconds, camPos, right, up);
  flushBillboards(env, camPos, viewProj);
}

} // namespace gallop
