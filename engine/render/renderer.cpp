#include "engine/render/renderer.h"

#include "engine/camera/camera.h"
#include "engine/core/world.h"
#include "engine/fx/model_renderer.h"
#include "engine/fx/particle_system.h"
#include "engine/render/gl_context.h"
#include "engine/render/renderer_impl.h"
#include "engine/render/sprites.h"
#include "engine/render/vertex_layout.h"
#include "engine/render/world_shaders.h"

#if __has_include("engine/ui/ui_draw.h")
#include "engine/ui/ui_draw.h"
#define GALLOP_HAS_UI_DRAW 1
#endif

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace gallop {

using namespace render;

namespace {

// What a scene without a 3D view draws under the UI (the sky's gradient and sun), as a key:
// the same key, the same pixels. 0 for a scene with a 3D view.
uint64_t stillPicture(const Environment& env) {
  if (!env.clearOnly) return 0;
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const Vec3& v) {
    for (int i = 0; i < 3; ++i) {
      uint32_t bits = 0;
      std::memcpy(&bits, &v[i], sizeof bits);
      h = (h ^ bits) * 1099511628211ull;
    }
  };
  for (const Vec3& v : {env.skyTop, env.skyHorizon, env.fogColor, env.sunDirection, env.sunColor})
    mix(v);
  return h | 1;
}

} // namespace

Renderer::Impl::~Impl() {
  if (!ready) return;
  glDeleteBuffers(1, &spriteVbo);
  glDeleteBuffers(1, &spriteEbo);
  glDeleteBuffers(1, &pointVbo);
  if (warmVbo) glDeleteBuffers(1, &warmVbo);
  GLuint arrays[] = {emptyVao, spriteVao, pointVao, warmVao};
  glDeleteVertexArrays(warmVao ? 4 : 3, arrays);
}

bool Renderer::Impl::init(bool es, const std::string& fontPath, std::string& error) {
  gles = es;
  // Desktop GL has drawn many ranges in one call since 1.4; OpenGL ES needs the extension.
  multiDraw = !es || epoxy_has_gl_extension("GL_EXT_multi_draw_arrays");
  header = GlContext::shaderHeader(es);
  // A menu or loading screen draws the sky (in screen mode) and the UI, so the first frame
  // needs only these two; every other program is built by the warm-up, after it.
  if (!screenSky.build(header, ScreenSkyVertex, SkyFragment, "screen sky", error)) return false;
  if (!ui.init(header, fontPath, error)) return false;
  ssu = {screenSky.uniform("uSkyTop"), screenSky.uniform("uSkyHorizon"),
         screenSky.uniform("uGrid")};

  glGenVertexArrays(1, &emptyVao);
  glGenVertexArrays(1, &spriteVao);
  glGenBuffers(1, &spriteVbo);
  glGenBuffers(1, &spriteEbo);
  glBindVertexArray(spriteVao);
  glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, spriteEbo);
  setVertexLayout(sizeof(SpriteVertexData),
                  {{0, 3, GL_FLOAT, GL_FALSE, offsetof(SpriteVertexData, position)},
                   {1, 2, GL_FLOAT, GL_FALSE, offsetof(SpriteVertexData, corner)},
                   {2, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(SpriteVertexData, color)},
                   {3, 1, GL_FLOAT, GL_FALSE, offsetof(SpriteVertexData, soft)}});
  glGenVertexArrays(1, &pointVao);
  glGenBuffers(1, &pointVbo);
  glBindVertexArray(pointVao);
  glBindBuffer(GL_ARRAY_BUFFER, pointVbo);
  setVertexLayout(sizeof(SpritePointData),
                  {{0, 3, GL_FLOAT, GL_FALSE, offsetof(SpritePointData, position)},
                   {1, 1, GL_FLOAT, GL_FALSE, offsetof(SpritePointData, radius)},
                   {2, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(SpritePointData, color)},
                   {3, 1, GL_FLOAT, GL_FALSE, offsetof(SpritePointData, soft)}});
  glBindVertexArray(0);
  // Points take their size from the vertex shader (always so in OpenGL ES).
  if (!es) glEnable(GL_PROGRAM_POINT_SIZE);
  GLfloat pointSizes[2] = {1.0f, 1.0f};
  glGetFloatv(GL_ALIASED_POINT_SIZE_RANGE, pointSizes);
  maxPointSize = std::max(1.0f, pointSizes[1]);

  renderers.reserve(256);
  particleSystems.reserve(32);
  cameras.reserve(8);
  items.reserve(256);
  scenery.reserve(8);
  partItems.reserve(256);
  placements.reserve(8);
  sceneryPlaces.reserve(8);
  drawOffsets.reserve(256);
  drawFirsts.reserve(256);
  drawCounts.reserve(256);
  pose.reserve(32);
  sprites.reserve(8192);
  spriteIndices.reserve(12288);
  spritePointList.reserve(2048);
  ready = true;
  return true;
}

// Each warm-up draw is one triangle in the state its pass sets, inside a one-pixel scissor
// (the frame after clears it): the driver builds its code for that program and state.

// The world program, in the opaque models' state.
void Renderer::Impl::warmWorld(std::string& error) {
  if (!world.build(header, WorldVertex, WorldFragment, "world", error)) return;
  wu = {world.uniform("uViewProj"),   world.uniform("uPose"),          world.uniform("uTint1"),
        world.uniform("uTint2"),      world.uniform("uSunDir"),        world.uniform("uSunColor"),
        world.uniform("uAmbientSky"), world.uniform("uAmbientGround"), world.uniform("uCameraPos"),
        world.uniform("uGlowGain"),   world.uniform("uFogColor"),      world.uniform("uFog"),
        world.uniform("uRim")};
  const Vertex corners[3]{};
  glGenVertexArrays(1, &warmVao);
  glGenBuffers(1, &warmVbo);
  glBindVertexArray(warmVao);
  glBindBuffer(GL_ARRAY_BUFFER, warmVbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  setModelVertexLayout();
  setOpaqueState();
  const Mat4 identity(1.0f);
  setWorldCommon(Environment{}, identity, Vec3(0.0f));
  setPlacement(identity, {});
  glDrawArrays(GL_TRIANGLES, 0, 3);
}

// The sky behind a 3D view, at the far plane.
void Renderer::Impl::warmSky(std::string& error) {
  if (!sky.build(header, SkyVertex, SkyFragment, "sky", error)) return;
  su = {sky.uniform("uInverseViewProj"), sky.uniform("uCameraPos"),  sky.uniform("uSkyTop"),
        sky.uniform("uSkyHorizon"),      sky.uniform("uFogColor"),   sky.uniform("uSunDir"),
        sky.uniform("uSunColor"),        sky.uniform("uScreenMode"), sky.uniform("uGrid")};
  // The screens without a camera draw their sky with this program from now on: the small
  // one that served the first frames goes, with the driver's memory for it.
  screenSky.release();
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glDepthRangef(NearDepthShare, 1.0f);
  const Mat4 identity(1.0f);
  drawSky(Environment{}, &identity, Vec3(0.0f), false);
}

// The billboards: shadows, rings, halos, particles and precipitation.
void Renderer::Impl::warmBillboards(std::string& error) {
  if (!sprite.build(header, SpriteVertex, SpriteFragment, "billboard", error)) return;
  bu = {sprite.uniform("uViewProj"), sprite.uniform("uCameraPos"), sprite.uniform("uFog")};
  if (!spritePoints.build(header, SpritePointVertex, SpritePointFragment, "billboard points",
                          error))
    return;
  pu = {spritePoints.uniform("uViewProj"), spritePoints.uniform("uCameraPos"),
        spritePoints.uniform("uFog"), spritePoints.uniform("uPixelsPerMetre")};
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glDepthRangef(0.0f, NearDepthShare);
  sprites.assign(3, SpriteVertexData{});
  spriteIndices.assign({0, 1, 2});
  spritePointList.assign(1, SpritePointData{});
  flushBillboards(Environment{}, Vec3(0.0f), Mat4(1.0f));
  sprites.clear();
  spriteIndices.clear();
  spritePointList.clear();
}

// The UI's kinds of quad: shapes, atlas sprites and text labels, and the depth mask under its
// opaque pieces. Partial fills are left to their first use: the game shows none, and their
// program would cost a megabyte.
void Renderer::Impl::warmUiQuads() {
  UiDrawList list;
  list.commands.reserve(3); // `shape` is copied after later additions
  UiDrawCommand& shape = list.commands.emplace_back();
  shape.rect = {0, 0, 1, 1};
  if (!spriteNames().empty()) {
    UiDrawCommand& icon = list.commands.emplace_back(shape);
    icon.kind = UiDrawCommand::Kind::Sprite;
    icon.sprite = std::string(spriteNames().front());
  }
  UiDrawCommand& text = list.commands.emplace_back();
  text.kind = UiDrawCommand::Kind::Text;
  text.rect = {0, 0, 1, 1};
  text.text.push_back('.');
  const int w = std::max(1, lastWidth), h = std::max(1, lastHeight);
  ui.draw(list, w, h);
  // The depth mask under opaque pieces, drawn in a state of its own.
  shape.rect = {0, 0, 8, 8};
  list.commands.resize(1);
  ui.maskOpaque(list, w, h);
}

bool Renderer::Impl::warmUp(int piece) {
  if (piece < 0 || piece >= WarmPieces) return false;
  std::string error;
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 1, 1);
  switch (piece) {
  case 0: warmWorld(error); break;
  case 1: warmSky(error); break;
  case 2: warmBillboards(error); break;
  case 3: // the draining rings on the ground
    if (radialFills.init(header, error)) radialFills.warmUp();
    break;
  case 4: // the debug overlay, when it is on from the start (else its first draw builds it)
    if (DebugDraw::overlay()) debug.init(header, error);
    break;
  case 6: warmLitScenery(error); break;
  default: warmUiQuads(); break;
  }
  glDisable(GL_SCISSOR_TEST);
  glDepthRangef(0.0f, 1.0f);
  glDepthMask(GL_TRUE);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
  counters = {};
  if (!error.empty()) {
    failure = error;
    ready = false;
  }
  return true;
}

void Renderer::Impl::drawScreenSky(const Environment& env) {
  if (!screenSky.id()) {
    drawSky(env, nullptr, Vec3(0.0f), true);
    return;
  }
  screenSky.use();
  glUniform3fv(ssu.top, 1, glm::value_ptr(env.skyTop));
  glUniform3fv(ssu.horizon, 1, glm::value_ptr(env.skyHorizon));
  glUniform2f(ssu.grid, static_cast<float>(SkyColumns), static_cast<float>(SkyRows));
  glBindVertexArray(emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, SkyColumns * SkyRows * 6);
  ++counters.drawCalls;
  counters.triangles += SkyColumns * SkyRows * 2;
}

Mat4 Renderer::Impl::drawnMatrix(const SceneObject& o) const {
  return o.interpolatedWorldMatrix(interpolation);
}

Mat4 Renderer::Impl::modelMatrix(const ModelRenderer& r) const {
  Mat4 m = drawnMatrix(r.object());
  if (r.faceCamera) {
    const Vec3 pos(m[3]);
    Vec3 toViewer = viewer - pos;
    toViewer.y = 0.0f;
    if (glm::length(toViewer) > 1e-4f) {
      const Vec3 scale{glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))};
      m = glm::translate(Mat4(1.0f), pos) * glm::mat4_cast(lookRotation(toViewer)) *
          glm::scale(Mat4(1.0f), scale);
    }
  }
  if (r.drawScale == Vec3(1.0f)) return m;
  if (!r.scaleFromGround) return m * glm::scale(Mat4(1.0f), r.drawScale);
  const Vec3 ground{m[3].x, 0.0f, m[3].z};
  return glm::translate(Mat4(1.0f), ground) * glm::scale(Mat4(1.0f), r.drawScale) *
         glm::translate(Mat4(1.0f), -ground) * m;
}

// Gathers this frame's models: the scenery apart, the others sorted near to far.
void Renderer::Impl::collect(World& e, const Vec3& camPos) {
  renderers.clear();
  particleSystems.clear();
  e.scenes.active().componentsOf(renderers);
  e.scenes.persistent().componentsOf(renderers);
  e.scenes.active().componentsOf(particleSystems);
  e.scenes.persistent().componentsOf(particleSystems);
  items.clear();
  scenery.clear();
  gpu.uploadNew();
  const ModelLibrary& library = ModelLibrary::shared();
  for (ModelRenderer* r : renderers) {
    if (!r->isActiveAndEnabled() || r->model == 0) continue;
    const GpuModel* g = gpu.get(r->model, *r);
    if (!g) continue;
    const ModelDesc* d = library.desc(r->model);
    const float distance = glm::distance(drawnPosition(r->object()), camPos);
    (d->scenery ? scenery : items).push_back({r, g, d, distance});
  }
  std::sort(items.begin(), items.end(),
            [](const Item& a, const Item& b) { return a.distance < b.distance; });
}

void Renderer::Impl::renderScene(World& e, int w, int h, const UiDrawList* over) {
  Scene& scene = e.scenes.active();
  const Environment& env = scene.environment;
  glViewport(0, 0, w, h);
  glDepthMask(GL_TRUE);
  glClearColor(env.fogColor.r, env.fogColor.g, env.fogColor.b, 1.0f);
  glClearDepthf(1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  Camera* cam = nullptr;
  if (!env.clearOnly) {
    cam = Camera::main();
    if (!cam) {
      cameras.clear();
      scene.componentsOf(cameras);
      for (Camera* c : cameras)
        if (c->isActiveAndEnabled()) {
          cam = c;
          break;
        }
    }
  }
  if (!cam) {
    // Without a 3D view the sky is the whole scene, and it too is left undrawn under the
    // UI's opaque pieces (the hills and ground of a menu's backdrop, its panels). Not before
    // the warm-up has built the code for the mask and for a depth-tested sky: the first
    // frames (splash, loading) would build it and show later.
    counters.uiMasked = over && warm() ? ui.maskOpaque(*over, w, h) : 0;
    if (counters.uiMasked > 0) {
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_LEQUAL);
      glDepthMask(GL_FALSE);
    } else {
      glDisable(GL_DEPTH_TEST);
    }
    drawScreenSky(env);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    return;
  }
  if (over) counters.uiMasked = ui.maskOpaque(*over, w, h);
  interpolation = e.time.interpolation;
  viewer = drawnPosition(cam->object());
  collect(e, viewer);
  drawWorld(e, env, *cam, w, h);
}

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
Renderer::~Renderer() = default;

bool Renderer::init(bool gles, const std::string& fontPath, std::string& error) {
  return impl_->init(gles, fontPath, error);
}

void Renderer::prepare(const std::string& fontPath) { impl_->ui.prepare(fontPath); }

bool Renderer::warmUpStep() {
  if (!impl_->ready || impl_->warm()) return impl_->warm();
  impl_->warmUp(impl_->warmPiece++);
  return impl_->warm();
}

void Renderer::finishWarmUp() {
  while (impl_->ready && !impl_->warm())
    impl_->warmUp(impl_->warmPiece++);
}

void Renderer::prepareScene(World& world, int width, int height) {
  finishWarmUp();
  if (!impl_->ready) return;
  impl_->gpu.uploadNew();
  // A software driver builds its code for a program in a pipeline state at the first draw
  // that uses the pair (the labels, soft shadows, the panels drawn into their
  // atlas...): tens of ms in the first frames otherwise. Twice, the panels composed at once,
  // so that both drawing into the panel atlas and drawing from it have been done. The wait
  // keeps that work out of the first frame's time as well.
  impl_->ui.composeAtOnce(true);
  for (int i = 0; i < 2; ++i)
    render(world, width, height);
  impl_->ui.composeAtOnce(false);
  // Those frames' kept copy is not one to draw from (see dropKeptFrame).
  impl_->ui.dropKeptFrame();
  glFinish();
}

const std::string& Renderer::failure() const { return impl_->failure; }

bool Renderer::Impl::begin(World& e, int w, int h) {
  if (!ready || w <= 0 || h <= 0) return false;
  lastWidth = w;
  lastHeight = h;
  if (const Scene* shown = &e.scenes.active(); shown != shownScene) {
    // The labels and panels of the scene before are not this one's.
    if (shownScene) ui.releaseCaches();
    shownScene = shown;
  }
  // A 3D view needs every program; behind a splash the warm-up has usually built them.
  if (!warm() && !e.scenes.active().environment.clearOnly) {
    while (ready && !warm())
      warmUp(warmPiece++);
    if (!ready) return false;
  }
  counters = {};
  return true;
}

void Renderer::renderScene(World& engine, int width, int height) {
  if (!impl_->begin(engine, width, height)) return;
  impl_->renderScene(engine, width, height);
}

void Renderer::render(World& engine, int width, int height) {
  if (!impl_->begin(engine, width, height)) return;
#ifdef GALLOP_HAS_UI_DRAW
  // The list is rebuilt in place. A scene without a 3D view paints a fixed picture under it,
  // so the UI may start from a kept copy of an earlier frame instead.
  buildUiDrawList(engine, impl_->uiList);
  impl_->ui.overWorld(!engine.scenes.active().environment.clearOnly);
  if (!impl_->ui.reuseFrame(impl_->uiList, width, height,
                            stillPicture(engine.scenes.active().environment)))
    impl_->renderScene(engine, width, height, impl_->maskUi ? &impl_->uiList : nullptr);
  impl_->ui.draw(impl_->uiList, width, height);
  impl_->counters.uiQuads = impl_->ui.quads();
  impl_->counters.uiKept = static_cast<int>(impl_->ui.reusedCommands());
  impl_->counters.uiLabelRenewals = impl_->ui.labelRenewals();
  impl_->counters.drawCalls += impl_->ui.draws();
#else
  impl_->renderScene(engine, width, height);
#endif
}

void Renderer::renderUi(const UiDrawList& list, int width, int height) {
  if (!impl_->ready || width <= 0 || height <= 0) return;
  glViewport(0, 0, width, height);
  impl_->ui.overWorld(false); // a list alone has no 3D view under it
  impl_->ui.draw(list, width, height);
  impl_->counters.uiQuads = impl_->ui.quads();
  impl_->counters.uiLabelRenewals = impl_->ui.labelRenewals();
}

void Renderer::maskUnderUi(bool on) {
  impl_->maskUi = on;
  impl_->ui.cutHidden(on);
}

const RenderCounters& Renderer::counters() const { return impl_->counters; }

bool Renderer::hasFont() const { return impl_->ui.hasFont(); }

} // namespace gallop
