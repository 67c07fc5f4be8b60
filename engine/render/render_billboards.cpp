// The billboard pass: blended soft discs over the opaque world — blob shadows under the
// models, rings around marked ones, halos behind glowing ones, the particles, and the
// scene's precipitation falling around the camera. All go into one stream buffer and one
// draw call.

#include "engine/camera/camera.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/fx/model_renderer.h"
#include "engine/fx/particle_system.h"
#include "engine/render/renderer_impl.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace gallop {

using namespace render;

namespace {

uint8_t toByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

} // namespace

void Renderer::Impl::quad(const Vec3& c, const Vec3& ax, const Vec3& ay, const Vec4& color,
                          float soft) {
  SpriteVertexData v{};
  v.color[0] = toByte(color.r);
  v.color[1] = toByte(color.g);
  v.color[2] = toByte(color.b);
  v.color[3] = toByte(color.a);
  v.soft = soft;
  ++spriteShapes;
  const Vec2 corners[6] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
  for (const Vec2& k : corners) {
    v.position = c + ax * k.x + ay * k.y;
    v.corner = k;
    sprites.push_back(v);
  }
}

// A thin ring on the ground of `radius` metres, fading out smoothly on both sides of 0.8 ×
// radius over 0.09 × radius: drawn as bands of triangles that cover only the ring, the fade
// carried by the vertices' alpha (a disc quad would blend four times the pixels and work
// the fade out per pixel). Three steps each side follow the smooth fade's curve.
void Renderer::Impl::ring(const Vec3& c, float radius, const Vec4& color) {
  constexpr int Segments = 32;
  constexpr float Tau = 6.2831853f;
  constexpr int Steps = 7;
  constexpr float Offsets[Steps] = {-0.09f, -0.06f, -0.03f, 0.0f, 0.03f, 0.06f, 0.09f};
  constexpr float Fades[Steps] = {0.0f, 0.259f, 0.741f, 1.0f, 0.741f, 0.259f, 0.0f};
  ++spriteShapes;
  std::array<SpriteVertexData, Steps> rim{};
  for (int k = 0; k < Steps; ++k) {
    for (int i = 0; i < 3; ++i)
      rim[static_cast<size_t>(k)].color[i] = toByte(color[i]);
    rim[static_cast<size_t>(k)].color[3] = toByte(color.a * Fades[k]);
  }
  // corner (0, 0) and softness 0: the billboard shader passes the vertex alpha through.
  auto at = [&](int k, int step) {
    SpriteVertexData v = rim[static_cast<size_t>(k)];
    const float a = Tau * static_cast<float>(step) / Segments;
    const float r = (0.8f + Offsets[k]) * radius;
    v.position = c + Vec3(std::cos(a) * r, 0.0f, std::sin(a) * r);
    return v;
  };
  for (int i = 0; i < Segments; ++i)
    for (int k = 0; k + 1 < Steps; ++k) {
      const SpriteVertexData a = at(k, i), b = at(k + 1, i), c1 = at(k + 1, i + 1),
                             d = at(k, i + 1);
      sprites.insert(sprites.end(), {a, b, c1, a, c1, d});
    }
}

// Blob shadows on the ground; none past the end of the fog, where they fade to nothing.
void Renderer::Impl::addShadows(const Vec4& color, float fogEnd) {
  for (const Item& it : items) {
    const ModelRenderer& r = *it.renderer;
    if (!r.castShadow || !(r.shadowRadius > 0.0f)) continue;
    if (it.distance > fogEnd + 20.0f * std::max(r.drawScale.x, r.drawScale.z)) continue;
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
    quad({pos.x, 0.03f, pos.z}, side * across * grow, fwd * along * grow,
         Vec4(Vec3(color), color.a * fade), 0.35f);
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
    ring({pos.x, 0.04f, pos.z}, radius, Vec4(0.55f, 1.0f, 0.2f, 0.75f));
  }
  for (const Item& it : items) {
    const ModelRenderer& r = *it.renderer;
    if (!(r.haloColor.a > 0.0f) || !(r.haloRadius > 0.0f)) continue;
    const Vec3 pos(modelMatrix(r)[3]);
    const float size =
        r.haloRadius * r.drawScale.x * (0.85f + 0.15f * std::sin(seconds * 5.0f + pos.x));
    quad(pos, right * size, up * size, r.haloColor, 0.0f);
  }
}

void Renderer::Impl::addParticles(const Vec3& right, const Vec3& up) {
  for (ParticleSystem* ps : particleSystems) {
    if (!ps->isActiveAndEnabled()) continue;
    for (const Particle& p : ps->particles()) {
      const float h = p.size * 0.5f;
      if (!(h > 0.0f)) continue;
      quad(p.position, right * h, up * h, p.color, 0.45f);
    }
  }
}

// Particles in a box that travels with the camera, each on its own path from a hash of
// its number, wrapped around the box.
void Renderer::Impl::addPrecipitation(const Precipitation& w, float seconds, const Vec3& camPos,
                                      const Vec3& right, const Vec3& up) {
  const int count = std::clamp(w.count, 0, 20000);
  if (count == 0 || !(w.box.x > 0.0f && w.box.y > 0.0f && w.box.z > 0.0f)) return;
  const Vec3 box = w.box;
  const Vec3 origin = camPos - box * Vec3(0.5f, 0.35f, 0.5f);
  for (int i = 0; i < count; ++i) {
    const float fi = static_cast<float>(i);
    auto hash = [&](float k) {
      const float v = std::sin(fi * 12.9898f + k * 78.233f) * 43758.5453f;
      return v - std::floor(v);
    };
    const float speed = w.fallSpeed + hash(3.0f) * w.fallSpread;
    Vec3 p{hash(1.0f) * box.x + std::sin(seconds * 0.7f + fi) * 0.8f,
           hash(2.0f) * box.y - seconds * speed, hash(4.0f) * box.z + seconds * w.drift};
    p = p - origin;
    p = p - box * glm::floor(p / box);
    p += origin;
    const float size = w.size + hash(5.0f) * w.sizeSpread;
    quad(p, right * size, up * size, w.color, 0.3f);
  }
}

void Renderer::Impl::flushBillboards(const Environment& env, const Vec3& camPos,
                                     const Mat4& viewProj) {
  counters.billboards = spriteShapes;
  if (sprites.empty()) return;
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-1.0f, -2.0f);
  sprite.use();
  glUniformMatrix4fv(bu.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
  glUniform3fv(bu.camera, 1, glm::value_ptr(camPos));
  glUniform2f(bu.fog, env.fogStart, env.fogEnd);
  glBindVertexArray(spriteVao);
  glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
  const size_t bytes = sprites.size() * sizeof(SpriteVertexData);
  if (bytes > spriteBytes) spriteBytes = std::max(bytes, spriteBytes * 2);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(spriteBytes), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), sprites.data());
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(sprites.size()));
  ++counters.drawCalls;
  counters.triangles += static_cast<long>(sprites.size() / 3);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_BLEND);
}

void Renderer::Impl::drawBillboards(World& e, const Environment& env, Camera& cam,
                                    const Mat4& viewProj) {
  sprites.clear();
  spriteShapes = 0;
  const Mat4 camMatrix = drawnMatrix(cam.object());
  const Vec3 camPos(camMatrix[3]);
  const Vec3 right = glm::normalize(Vec3(camMatrix[0]));
  const Vec3 up = glm::normalize(Vec3(camMatrix[1]));
  const float seconds = static_cast<float>(e.time.time);
  addShadows(env.shadowColor, env.fogEnd);
  addHalos(seconds, right, up);
  addParticles(right, up);
  addPrecipitation(env.precipitation, seconds, camPos, right, up);
  flushBillboards(env, camPos, viewProj);
}

} // namespace gallop
