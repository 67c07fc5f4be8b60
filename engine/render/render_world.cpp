// The world pass: every model near to far, posed parts placed by their pose functions,
// then the scenery models part by part (distant parts through a projection that reaches
// far past the camera's), then the sky behind everything.

#include "engine/camera/camera.h"
#include "engine/core/debug_draw.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/fx/model_renderer.h"
#include "engine/render/renderer_impl.h"
#include "engine/render/world_shaders.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>

namespace gallop {

using namespace render;

namespace {

Vec3 sunOf(const Environment& env) {
  return glm::length(env.sunDirection) > 1e-6f ? glm::normalize(env.sunDirection) : Vec3(0, -1, 0);
}

} // namespace

void Renderer::Impl::setWorldCommon(const Environment& env, const Mat4& viewProj,
                                    const Vec3& camera) {
  world.use();
  const Vec3 sun = sunOf(env);
  glUniformMatrix4fv(wu.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
  glUniform3fv(wu.sunDir, 1, glm::value_ptr(sun));
  glUniform3fv(wu.sunColor, 1, glm::value_ptr(env.sunColor));
  glUniform3fv(wu.ambSky, 1, glm::value_ptr(env.ambientSky));
  glUniform3fv(wu.ambGround, 1, glm::value_ptr(env.ambientGround));
  glUniform3fv(wu.camera, 1, glm::value_ptr(camera));
  glUniform3fv(wu.fogColor, 1, glm::value_ptr(env.fogColor));
  glUniform2f(wu.fog, env.fogStart, env.fogEnd);
  glUniform1f(wu.glow, 1.0f);
  glUniform4f(wu.rim, 0.0f, 0.0f, 0.0f, 0.0f);
  const Vec3 one(1.0f);
  glUniform3fv(wu.tint1, 1, glm::value_ptr(one));
  glUniform3fv(wu.tint2, 1, glm::value_ptr(one));
}

void Renderer::Impl::drawSky(const Environment& env, const Mat4* inverse, const Vec3& camera,
                             bool screenMode) {
  sky.use();
  const Mat4 identity(1.0f);
  glUniformMatrix4fv(su.inverse, 1, GL_FALSE, glm::value_ptr(inverse ? *inverse : identity));
  glUniform3fv(su.camera, 1, glm::value_ptr(camera));
  glUniform3fv(su.top, 1, glm::value_ptr(env.skyTop));
  glUniform3fv(su.horizon, 1, glm::value_ptr(env.skyHorizon));
  glUniform3fv(su.fogColor, 1, glm::value_ptr(env.fogColor));
  const Vec3 sun = sunOf(env);
  glUniform3fv(su.sunDir, 1, glm::value_ptr(sun));
  glUniform3fv(su.sunColor, 1, glm::value_ptr(env.sunColor));
  glUniform1f(su.screenMode, screenMode ? 1.0f : 0.0f);
  glUniform2f(su.grid, static_cast<float>(SkyColumns), static_cast<float>(SkyRows));
  glBindVertexArray(emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, SkyColumns * SkyRows * 6);
  ++counters.drawCalls;
  counters.triangles += SkyColumns * SkyRows * 2;
}

void Renderer::Impl::setPlacement(const Mat4& model, std::span<const Mat4> posed) {
  auto put = [this](size_t slot, const Mat4& m) {
    for (int r = 0; r < 3; ++r)
      poseRows[slot * 3 + static_cast<size_t>(r)] = Vec4(m[0][r], m[1][r], m[2][r], m[3][r]);
  };
  put(0, model);
  const size_t slots = std::min(posed.size(), static_cast<size_t>(MaxPoseChannels));
  for (size_t c = 0; c < slots; ++c)
    put(c + 1, model * posed[c]);
  glUniform4fv(wu.pose, static_cast<GLsizei>(3 * (slots + 1)), glm::value_ptr(poseRows[0]));
}

void Renderer::Impl::drawModel(const Item& it, const Frustum& planes, float fogEnd, float seconds) {
  const ModelRenderer& r = *it.renderer;
  const ModelDesc& d = *it.desc;
  const GpuModel& g = *it.model;
  const Mat4 objectMatrix = modelMatrix(r);
  Vec3 centre;
  float radius;
  if (d.cullRadius > 0.0f) {
    centre = Vec3(objectMatrix * Vec4(d.cullCenter, 1.0f));
    radius = d.cullRadius * maxScale(objectMatrix);
  } else {
    centre = Vec3(objectMatrix * Vec4(g.fixedBounds.center(), 1.0f));
    radius = glm::length(g.fixedBounds.size()) * 0.5f * maxScale(objectMatrix);
  }
  if (!sphereVisible(planes, centre, radius)) return;
  // A model wholly past the end of the fog is drawn in the fog's colour, which is what lies
  // behind it at the horizon: skip it (unless some of it shows through the fog).
  if (!g.hazed && glm::distance(centre, viewer) - radius > fogEnd) return;
  // The pose function fills every channel the model has; the vertices use those that fit
  // the program's slots.
  const size_t channels = d.pose ? static_cast<size_t>(std::max(0, d.channels)) : 0;
  if (channels > 0) {
    if (pose.size() < channels) pose.resize(channels, Mat4(1.0f));
    d.pose(r.object(), seconds, std::span<Mat4>(pose.data(), channels));
  }
  setPlacement(objectMatrix, std::span<const Mat4>(pose.data(), static_cast<size_t>(g.channels)));
  glUniform3fv(wu.tint1, 1, glm::value_ptr(r.color));
  glUniform3fv(wu.tint2, 1, glm::value_ptr(r.color2));
  glUniform1f(wu.glow, r.glowGain);
  if (r.rimColor.a > 0.0f) glUniform4fv(wu.rim, 1, glm::value_ptr(r.rimColor));
  // Every part of a level of detail is one run, each vertex placed by its own slot.
  for (const ModelPart& p : g.runs) {
    if (it.distance < p.shownFrom || it.distance >= p.shownUntil) continue;
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(p.count), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(p.first * sizeof(uint32_t)));
    ++counters.drawCalls;
    counters.triangles += static_cast<long>(p.count / 3);
  }
  glUniform1f(wu.glow, 1.0f);
  if (r.rimColor.a > 0.0f) glUniform4f(wu.rim, 0.0f, 0.0f, 0.0f, 0.0f);
  ++counters.models;
}

void Renderer::Impl::drawModels(const Frustum& planes, float fogEnd, float seconds) {
  const GpuModel* bound = nullptr;
  for (const Item& it : items) {
    if (it.model != bound) {
      glBindVertexArray(it.model->vao);
      bound = it.model;
    }
    drawModel(it, planes, fogEnd, seconds);
  }
}

void Renderer::Impl::warmLitScenery(std::string& error) {
  if (!litScenery.build(header, LitSceneryVertex, WorldFragment, "lit scenery", error)) return;
  lu = {litScenery.uniform("uViewProj"), litScenery.uniform("uModel"),
        litScenery.uniform("uCameraPos"), litScenery.uniform("uFogColor"),
        litScenery.uniform("uFog")};
  // One indexed triangle of no area through the lit vertex layout.
  const LitVertex corners[3]{};
  const uint32_t indices[3]{0, 1, 2};
  GLuint vao = 0, buffers[2]{};
  glGenVertexArrays(1, &vao);
  glGenBuffers(2, buffers);
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof indices, indices, GL_STATIC_DRAW);
  setLitVertexLayout();
  setOpaqueState();
  const Mat4 identity(1.0f);
  setLitSceneryCommon(Environment{}, identity, Vec3(0.0f));
  glUniformMatrix4fv(lu.model, 1, GL_FALSE, glm::value_ptr(identity));
  glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_INT, nullptr);
  glBindVertexArray(0);
  glDeleteBuffers(2, buffers);
  glDeleteVertexArrays(1, &vao);
}

void Renderer::Impl::setLitSceneryCommon(const Environment& env, const Mat4& viewProj,
                                         const Vec3& camera) {
  litScenery.use();
  glUniformMatrix4fv(lu.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
  glUniform3fv(lu.camera, 1, glm::value_ptr(camera));
  glUniform3fv(lu.fogColor, 1, glm::value_ptr(env.fogColor));
  glUniform2f(lu.fog, env.fogStart, env.fogEnd);
}

size_t Renderer::Impl::placementOf(const Item& it) {
  const Mat4 m = drawnMatrix(it.renderer->object());
  size_t spare = placements.size();
  for (size_t i = 0; i < placements.size(); ++i) {
    Placement& p = placements[i];
    if (p.used) continue;
    if (p.model == it.model->id && p.matrix == m) {
      p.used = true;
      return i;
    }
    if (spare == placements.size()) spare = i;
  }
  // New, or moved: a placement no item claimed this frame takes it.
  if (spare == placements.size()) placements.emplace_back();
  Placement& p = placements[spare];
  p.model = it.model->id;
  p.matrix = m;
  p.used = true;
  p.bounds.clear();
  for (const ModelPart& part : it.model->parts)
    p.bounds.push_back(transformBounds(m, part.bounds));
  return spare;
}

void Renderer::Impl::collectSceneryParts(const Environment& env, const Vec3& camPos,
                                         const Frustum& planes, bool distant) {
  partItems.clear();
  for (size_t i = 0; i < scenery.size(); ++i) {
    const Item& it = scenery[i];
    const Placement& place = placements[sceneryPlaces[i]];
    const std::vector<ModelPart>& parts = it.model->parts;
    for (size_t k = 0; k < parts.size(); ++k) {
      const ModelPart& p = parts[k];
      if (p.distant != distant || p.count == 0) continue;
      const Bounds& b = place.bounds[k];
      const float d = glm::distance(glm::clamp(camPos, b.min, b.max), camPos);
      if (d < p.shownFrom || d >= p.shownUntil) continue;
      // Low scenery past the end of the fog is the fog's colour, as is the sky behind it
      // at the horizon: skip it.
      if (!distant && d > env.fogEnd + 10.0f) continue;
      if (!boundsVisible(planes, b)) continue;
      partItems.push_back({it.model, &place, &p, d});
    }
  }
  std::sort(partItems.begin(), partItems.end(),
            [](const PartItem& a, const PartItem& b) { return a.distance < b.distance; });
}

void Renderer::Impl::drawSceneryRun(size_t begin, size_t end) {
  const GpuModel& g = *partItems[begin].model;
  const GLsizei n = static_cast<GLsizei>(end - begin);
  drawCounts.clear();
  drawOffsets.clear();
  drawFirsts.clear();
  for (size_t i = begin; i < end; ++i) {
    const ModelPart& p = *partItems[i].part;
    drawCounts.push_back(static_cast<GLsizei>(p.count));
    if (g.lit)
      drawOffsets.push_back(reinterpret_cast<const void*>(p.first * sizeof(uint32_t)));
    else
      drawFirsts.push_back(static_cast<GLint>(p.first));
    counters.triangles += static_cast<long>(p.count / 3);
  }
  if (multiDraw) {
    // One call for the whole run: the driver sets up its state and flushes once.
    if (g.lit)
      glMultiDrawElements(GL_TRIANGLES, drawCounts.data(), GL_UNSIGNED_INT, drawOffsets.data(), n);
    else
      glMultiDrawArrays(GL_TRIANGLES, drawFirsts.data(), drawCounts.data(), n);
    ++counters.drawCalls;
    return;
  }
  for (GLsizei i = 0; i < n; ++i) {
    const size_t k = static_cast<size_t>(i);
    if (g.lit)
      glDrawElements(GL_TRIANGLES, drawCounts[k], GL_UNSIGNED_INT, drawOffsets[k]);
    else
      glDrawArrays(GL_TRIANGLES, drawFirsts[k], drawCounts[k]);
    ++counters.drawCalls;
  }
}

void Renderer::Impl::drawScenery(const Environment& env, const Camera& cam, const Mat4& view,
                                 const Mat4& viewProj, const Frustum& planes, int w, int h) {
  const Vec3 camPos = drawnPosition(cam.object());
  const Vec3 one(1.0f);
  glUniform3fv(wu.tint1, 1, glm::value_ptr(one));
  glUniform3fv(wu.tint2, 1, glm::value_ptr(one));
  // Distant parts (far peaks and mesas) are drawn through a projection that reaches much
  // further than the camera's, into the back tenth of the depth range: behind everything
  // else, in front of the sky.
  const float aspect = h > 0 ? static_cast<float>(w) / static_cast<float>(h) : 1.0f;
  const float fov = glm::radians(std::clamp(cam.fieldOfView, 1.0f, 179.0f));
  const Mat4 farViewProj = glm::perspective(fov, aspect, 20.0f, 4000.0f) * view;
  Frustum farPlanes;
  frustumPlanes(farViewProj, farPlanes);
  for (Placement& p : placements)
    p.used = false;
  sceneryPlaces.clear();
  for (const Item& it : scenery)
    sceneryPlaces.push_back(placementOf(it));
  // Most scenery is lit when uploaded and drawn by the lit program; the rest by the world
  // program, whose frame uniforms the models already set.
  setLitSceneryCommon(env, viewProj, camPos);
  bool litInUse = true;
  auto use = [&](bool lit) {
    if (lit == litInUse) return;
    (lit ? litScenery : world).use();
    litInUse = lit;
  };
  for (int pass = 0; pass < 2; ++pass) {
    const bool distant = pass == 1;
    collectSceneryParts(env, camPos, distant ? farPlanes : planes, distant);
    if (partItems.empty()) continue;
    if (distant) {
      glDepthRangef(NearDepthShare, 1.0f);
      use(true);
      glUniformMatrix4fv(lu.viewProj, 1, GL_FALSE, glm::value_ptr(farViewProj));
      use(false);
      glUniformMatrix4fv(wu.viewProj, 1, GL_FALSE, glm::value_ptr(farViewProj));
    }
    // Near to far, each stretch of parts of one placement in one go.
    for (size_t begin = 0; begin < partItems.size();) {
      size_t end = begin + 1;
      while (end < partItems.size() && partItems[end].placement == partItems[begin].placement)
        ++end;
      const GpuModel& g = *partItems[begin].model;
      use(g.lit);
      glBindVertexArray(g.vao);
      if (g.lit)
        glUniformMatrix4fv(lu.model, 1, GL_FALSE,
                           glm::value_ptr(partItems[begin].placement->matrix));
      else
        setPlacement(partItems[begin].placement->matrix, {});
      drawSceneryRun(begin, end);
      begin = end;
    }
  }
}

// The opaque models' state: depth tested and written, back faces culled, no blending, in
// the near share of the depth range (the sky keeps the far share).
void Renderer::Impl::setOpaqueState() {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(Camera::ReversesWinding ? GL_CW : GL_CCW);
  glDisable(GL_BLEND);
  glDepthRangef(0.0f, NearDepthShare);
}

void Renderer::Impl::drawWorld(World& e, const Environment& env, Camera& cam, int w, int h) {
  const Mat4 view = cam.view(interpolation);
  const Mat4 viewProj = cam.projection(w, h) * view;
  const Vec3 camPos = drawnPosition(cam.object());
  Frustum planes;
  frustumPlanes(viewProj, planes);
  const float seconds = static_cast<float>(e.time.time);

  setOpaqueState();

  setWorldCommon(env, viewProj, camPos);
  drawModels(planes, env.fogEnd, seconds);
  drawScenery(env, cam, view, viewProj, planes, w, h);

  // The sky fills whatever is left, at the far plane.
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glDepthRangef(NearDepthShare, 1.0f);
  const Mat4 inverse = glm::inverse(viewProj);
  drawSky(env, &inverse, camPos, false);
  glDepthRangef(0.0f, NearDepthShare);

  radialFills.draw(e.scenes.active(), viewProj);
  drawBillboards(e, env, cam, viewProj, w, h);
  glDepthRangef(0.0f, 1.0f);
  if (DebugDraw::overlay()) debug.draw(e.scenes.active(), viewProj, header);
  glDepthMask(GL_TRUE);
  glDisable(GL_DEPTH_TEST);
  glBindVertexArray(0);
}

} // namespace gallop
