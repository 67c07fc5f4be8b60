#include "engine/render/renderer.h"

#include "engine/anim/animator.h"
#include "engine/camera/camera.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/fx/model_renderer.h"
#include "engine/fx/particle_system.h"
#include "engine/render/debug_renderer.h"
#include "engine/render/gl_context.h"
#include "engine/render/horse_model.h"
#include "engine/render/models.h"
#include "engine/render/radial_fill_renderer.h"
#include "engine/render/shader.h"
#include "engine/render/track_scenery.h"
#include "engine/render/ui_renderer.h"
#include "engine/ui/ui_draw_list.h"

#if __has_include("engine/ui/ui_draw.h")
#include "engine/ui/ui_draw.h"
#define GALLOP_HAS_UI_DRAW 1
#endif

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace gallop {

using render::Bounds;
using render::HorsePart;
using render::HorsePartCount;
using render::MeshBuilder;
using render::Vertex;

namespace {

// --- shaders ----------------------------------------------------------------------------

const char* WorldVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec3 aFlags; // tint slot, glow 0..255, haze 0..255
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform vec3 uTint1;
uniform vec3 uTint2;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uCameraPos;
uniform float uGlowGain;
uniform vec3 uFogColor;
uniform vec2 uFog; // start, end (metres)
out vec3 vColor;
void main() {
  vec4 world = uModel * vec4(aPos, 1.0);
  vec3 n = normalize(mat3(uModel) * aNormal);
  vec3 base = aColor.rgb;
  if (aFlags.x > 1.5) base *= uTint2;
  else if (aFlags.x > 0.5) base *= uTint1;
  // Sun: Lambert plus a little wrap-around, so faces turned from the sun keep their shape.
  float ndl = dot(n, -uSunDir);
  float sun = max(ndl, 0.0) * 0.5 + (ndl * 0.5 + 0.5) * 0.18;
  vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
  vec3 lit = base * (ambient * 0.75 + uSunColor * sun);
  float glow = aFlags.y / 255.0;
  vColor = mix(lit, base * uGlowGain, glow);
  float dist = distance(world.xyz, uCameraPos);
  // Fog per vertex: cheaper than per pixel, and the ground is cut fine enough for it.
  float f = clamp((dist - uFog.x) / max(uFog.y - uFog.x, 1.0), 0.0, 1.0);
  f = f * f * (3.0 - 2.0 * f) * (1.0 - aFlags.z / 255.0);
  vColor = mix(vColor, uFogColor, f);
  gl_Position = uViewProj * world;
}
)";

const char* WorldFragment = R"(
in vec3 vColor;
out vec4 fragColor;
void main() {
  fragColor = vec4(vColor, 1.0);
}
)";

// The sky: a grid over the whole screen at the far plane, coloured per vertex (the
// gradient is smooth, and the fragment stage stays as cheap as a fill). With a camera the
// colour follows the view ray's elevation; without one it is a plain top-to-bottom blend.
constexpr int SkyColumns = 12;
constexpr int SkyRows = 20;
const char* SkyVertex = R"(
uniform mat4 uInverseViewProj;
uniform vec3 uCameraPos;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uFogColor;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform float uScreenMode;
uniform vec2 uGrid; // columns, rows
out vec3 vColor;
void main() {
  int cell = gl_VertexID / 6;
  int corner = gl_VertexID - cell * 6;
  int columns = int(uGrid.x);
  float dx = (corner == 1 || corner == 2 || corner == 4) ? 1.0 : 0.0;
  float dy = (corner == 2 || corner == 4 || corner == 5) ? 1.0 : 0.0;
  vec2 p = vec2((float(cell - (cell / columns) * columns) + dx) / uGrid.x,
                (float(cell / columns) + dy) / uGrid.y) * 2.0 - 1.0;
  if (uScreenMode > 0.5) {
    vColor = mix(uSkyHorizon, uSkyTop, pow(clamp(p.y * 0.5 + 0.5, 0.0, 1.0), 0.8));
  } else {
    vec4 ray = uInverseViewProj * vec4(p, 1.0, 1.0);
    vec3 dir = normalize(ray.xyz / ray.w - uCameraPos);
    float e = dir.y;
    vec3 sky = mix(uSkyHorizon, uSkyTop, 1.0 - pow(1.0 - clamp(e, 0.0, 1.0), 4.0));
    // Close to the horizon the sky melts into the fog, so the far ground meets it.
    sky = mix(uFogColor, sky, smoothstep(-0.02, 0.12, e));
    float s = max(dot(dir, -uSunDir), 0.0);
    vColor = sky + uSunColor * (pow(s, 160.0) * 0.45 + pow(s, 16.0) * 0.16);
  }
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* SkyFragment = R"(
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

// Blended billboards: soft discs for shadows, glows, particles and snow.
const char* SpriteVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aSoft;
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
uniform vec2 uFog;
out vec2 vCorner;
out vec4 vColor;
out float vSoft;
void main() {
  vCorner = aCorner;
  // Far billboards fade out with the fog.
  float f = clamp((distance(aPos, uCameraPos) - uFog.x) / max(uFog.y - uFog.x, 1.0), 0.0, 1.0);
  vColor = vec4(aColor.rgb, aColor.a * (1.0 - f));
  vSoft = aSoft;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* SpriteFragment = R"(
in vec2 vCorner;
in vec4 vColor;
in float vSoft;
out vec4 fragColor;
void main() {
  float r = length(vCorner);
  // A negative softness draws a ring (the player's ground marker) instead of a disc.
  float a = vSoft >= 0.0 ? vColor.a * (1.0 - smoothstep(vSoft, 1.0, r))
                         : vColor.a * (1.0 - smoothstep(0.0, -vSoft, abs(r - 0.8)));
  if (a < 0.003) discard;
  fragColor = vec4(vColor.rgb, a);
}
)";

// The camera's own depth range ends here; the rest holds the far landmarks and the sky.
constexpr float NearDepthShare = 0.9f;

struct SpriteVertexData {
  Vec3 position;
  Vec2 corner;
  uint8_t color[4];
  float soft;
};

struct Range {
  GLint first = 0;
  GLsizei count = 0;
  Bounds bounds;
};

struct Plane {
  Vec3 n;
  float d;
};

uint8_t toByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

void setupWorldAttributes() {
  const GLsizei stride = sizeof(Vertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(Vertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<const void*>(offsetof(Vertex, color)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 3, GL_UNSIGNED_BYTE, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(Vertex, tint)));
}

// Six planes of a view-projection matrix, pointing inward.
void frustumPlanes(const Mat4& m, std::array<Plane, 6>& out) {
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

bool sphereVisible(const std::array<Plane, 6>& planes, const Vec3& c, float r) {
  for (const Plane& p : planes)
    if (glm::dot(p.n, c) + p.d < -r) return false;
  return true;
}

bool boundsVisible(const std::array<Plane, 6>& planes, const Bounds& b) {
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

// Where an object is drawn: between its last two steps, as far as the clock says the picture
// lies past the latest one, so motion stays smooth on displays faster than the game's step.
Mat4 drawnMatrix(const World& e, const SceneObject& o) {
  return o.interpolatedWorldMatrix(e.time.interpolation);
}
Vec3 drawnPosition(const World& e, const SceneObject& o) { return Vec3(drawnMatrix(e, o)[3]); }

} // namespace

struct Renderer::Impl {
  bool ready = false;
  bool gles = false;
  render::Shader world, sky, sprite;
  render::UiRenderer ui;
  RenderCounters counters;

  // World uniforms.
  struct {
    GLint viewProj, model, tint1, tint2, sunDir, sunColor, ambSky, ambGround, camera, glow,
        fogColor, fog;
  } wu{};
  struct {
    GLint inverse, camera, top, horizon, fogColor, sunDir, sunColor, screenMode, grid;
  } su{};
  struct {
    GLint viewProj, camera, fog;
  } bu{};

  // Every model and horse part in one static buffer.
  GLuint modelVao = 0, modelVbo = 0;
  std::unordered_map<std::string, Range, StringHash, std::equal_to<>> models;
  // Horse part ranges per look: index variant (0..5) + 6 when marked.
  std::array<std::array<Range, HorsePartCount>, 12> horses{};

  // Scenery of the active scene.
  GLuint sceneryVao = 0, sceneryVbo = 0;
  render::SceneryMesh scenery;
  const Scene* sceneryScene = nullptr;
  std::string sceneryKey;

  GLuint emptyVao = 0;
  GLuint spriteVao = 0, spriteVbo = 0;
  size_t spriteBytes = 0;
  std::vector<SpriteVertexData> sprites;

  // Per-frame lists, kept between frames so that drawing does not allocate.
  std::vector<ModelRenderer*> renderers;
  std::vector<ParticleSystem*> particleSystems;
  std::vector<Camera*> cameras;
  render::DebugRenderer debug;
  render::RadialFillRenderer radialFills;
  struct Item {
    const ModelRenderer* renderer;
    const Range* range;
    bool horse;
    float distance;
  };
  std::vector<Item> items;
  struct ChunkItem {
    size_t index;
    float distance;
  };
  std::vector<ChunkItem> chunkItems;
  std::array<Mat4, HorsePartCount> parts{};
  std::vector<std::string> warned;
  UiDrawList uiList;

  ~Impl() {
    GLuint buffers[] = {modelVbo, sceneryVbo, spriteVbo};
    GLuint arrays[] = {modelVao, sceneryVao, emptyVao, spriteVao};
    if (ready) {
      glDeleteBuffers(3, buffers);
      glDeleteVertexArrays(4, arrays);
    }
  }

  bool init(bool es, const std::string& fontPath, std::string& error);
  void buildModels();
  void ensureScenery(const Scene& scene);
  void renderScene(World& e, int w, int h);
  void drawSky(const Environment& env, const Mat4* inverse, const Vec3& camera, bool screenMode);
  void drawWorld(World& e, const Environment& env, Camera& cam, int w, int h);
  void collect(World& e);
  void drawBillboards(World& e, const Environment& env, Camera& cam, const Mat4& viewProj);
  const Range* rangeOf(const ModelRenderer& r);
  void setWorldCommon(const Environment& env, const Mat4& viewProj, const Vec3& camera);
};

bool Renderer::Impl::init(bool es, const std::string& fontPath, std::string& error) {
  gles = es;
  const char* header = GlContext::shaderHeader(es);
  if (!world.build(header, WorldVertex, WorldFragment, "world", error)) return false;
  if (!sky.build(header, SkyVertex, SkyFragment, "sky", error)) return false;
  if (!sprite.build(header, SpriteVertex, SpriteFragment, "billboard", error)) return false;
  if (!debug.init(header, error)) return false;
  if (!radialFills.init(header, error)) return false;
  if (!ui.init(header, fontPath, error)) return false;
  const GLuint w = world.id();
  wu = {glGetUniformLocation(w, "uViewProj"),   glGetUniformLocation(w, "uModel"),
        glGetUniformLocation(w, "uTint1"),      glGetUniformLocation(w, "uTint2"),
        glGetUniformLocation(w, "uSunDir"),     glGetUniformLocation(w, "uSunColor"),
        glGetUniformLocation(w, "uAmbientSky"), glGetUniformLocation(w, "uAmbientGround"),
        glGetUniformLocation(w, "uCameraPos"),  glGetUniformLocation(w, "uGlowGain"),
        glGetUniformLocation(w, "uFogColor"),   glGetUniformLocation(w, "uFog")};
  su = {sky.uniform("uInverseViewProj"), sky.uniform("uCameraPos"),  sky.uniform("uSkyTop"),
        sky.uniform("uSkyHorizon"),      sky.uniform("uFogColor"),   sky.uniform("uSunDir"),
        sky.uniform("uSunColor"),        sky.uniform("uScreenMode"), sky.uniform("uGrid")};
  bu = {sprite.uniform("uViewProj"), sprite.uniform("uCameraPos"), sprite.uniform("uFog")};

  glGenVertexArrays(1, &emptyVao);
  glGenVertexArrays(1, &modelVao);
  glGenBuffers(1, &modelVbo);
  glGenVertexArrays(1, &sceneryVao);
  glGenBuffers(1, &sceneryVbo);
  glGenVertexArrays(1, &spriteVao);
  glGenBuffers(1, &spriteVbo);
  buildModels();

  glBindVertexArray(sceneryVao);
  glBindBuffer(GL_ARRAY_BUFFER, sceneryVbo);
  setupWorldAttributes();

  glBindVertexArray(spriteVao);
  glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
  const GLsizei stride = sizeof(SpriteVertexData);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(SpriteVertexData, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(SpriteVertexData, corner)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<const void*>(offsetof(SpriteVertexData, color)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(SpriteVertexData, soft)));
  glBindVertexArray(0);

  renderers.reserve(256);
  particleSystems.reserve(32);
  cameras.reserve(8);
  items.reserve(256);
  chunkItems.reserve(256);
  sprites.reserve(8192);
  ready = true;
  return true;
}

void Renderer::Impl::buildModels() {
  std::vector<Vertex> all;
  MeshBuilder m;
  auto add = [&](const MeshBuilder& mesh) {
    Range r;
    r.first = static_cast<GLint>(all.size());
    r.count = static_cast<GLsizei>(mesh.vertices.size());
    r.bounds = mesh.bounds();
    all.insert(all.end(), mesh.vertices.begin(), mesh.vertices.end());
    return r;
  };
  for (std::string_view name : render::modelNames()) {
    render::buildModel(name, m);
    models.emplace(std::string(name), add(m));
  }
  std::array<MeshBuilder, HorsePartCount> meshes;
  for (int look = 0; look < 12; ++look) {
    render::buildHorseParts(look % 6, look >= 6, meshes);
    for (size_t p = 0; p < meshes.size(); ++p)
      horses[static_cast<size_t>(look)][p] = add(meshes[p]);
  }
  glBindVertexArray(modelVao);
  glBindBuffer(GL_ARRAY_BUFFER, modelVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(all.size() * sizeof(Vertex)), all.data(),
               GL_STATIC_DRAW);
  setupWorldAttributes();
  glBindVertexArray(0);
}

void Renderer::Impl::ensureScenery(const Scene& scene) {
  const Environment& env = scene.environment;
  // Rebuild when the scene or its track changes (a new scene may reuse an old address).
  char key[256];
  std::snprintf(key, sizeof key, "%s|%d|%.2f|%.2f|%.2f|%.2f|%.2f|%u|%s", env.theme.c_str(),
                env.hasTrack ? 1 : 0, env.laneMinX, env.laneMaxX, env.startZ, env.finishZ,
                env.runTargetZ, env.scenerySeed, scene.name().c_str());
  if (sceneryScene == &scene && sceneryKey == key) return;
  sceneryScene = &scene;
  sceneryKey = key;
  std::string reason;
  if (!render::sceneryTrackUsable(env, &reason))
    Log::warning("scene '" + scene.name() + "': the track is not dressed: " + reason);
  render::buildTrackScenery(env, scenery);
  glBindBuffer(GL_ARRAY_BUFFER, sceneryVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scenery.vertices.size() * sizeof(Vertex)),
               scenery.vertices.data(), GL_STATIC_DRAW);
  // The driver holds the vertices now; only the chunk table is needed to draw.
  std::vector<Vertex>().swap(scenery.vertices);
}

const Range* Renderer::Impl::rangeOf(const ModelRenderer& r) {
  if (auto it = models.find(std::string_view(r.model)); it != models.end()) return &it->second;
  if (std::find(warned.begin(), warned.end(), r.model) == warned.end()) {
    warned.push_back(r.model);
    Log::warning("ModelRenderer on '" + r.object().name() + "': no model named '" + r.model +
                 "'; it is not drawn");
  }
  return nullptr;
}

void Renderer::Impl::collect(World& e) {
  renderers.clear();
  particleSystems.clear();
  e.scenes.active().componentsOf(renderers);
  e.scenes.persistent().componentsOf(renderers);
  e.scenes.active().componentsOf(particleSystems);
  e.scenes.persistent().componentsOf(particleSystems);
}

void Renderer::Impl::setWorldCommon(const Environment& env, const Mat4& viewProj,
                                    const Vec3& camera) {
  world.use();
  const Vec3 sun =
      glm::length(env.sunDirection) > 1e-6f ? glm::normalize(env.sunDirection) : Vec3(0, -1, 0);
  glUniformMatrix4fv(wu.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
  glUniform3fv(wu.sunDir, 1, glm::value_ptr(sun));
  glUniform3fv(wu.sunColor, 1, glm::value_ptr(env.sunColor));
  glUniform3fv(wu.ambSky, 1, glm::value_ptr(env.ambientSky));
  glUniform3fv(wu.ambGround, 1, glm::value_ptr(env.ambientGround));
  glUniform3fv(wu.camera, 1, glm::value_ptr(camera));
  glUniform3fv(wu.fogColor, 1, glm::value_ptr(env.fogColor));
  glUniform2f(wu.fog, env.fogStart, env.fogEnd);
  glUniform1f(wu.glow, 1.0f);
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
  const Vec3 sun =
      glm::length(env.sunDirection) > 1e-6f ? glm::normalize(env.sunDirection) : Vec3(0, -1, 0);
  glUniform3fv(su.sunDir, 1, glm::value_ptr(sun));
  glUniform3fv(su.sunColor, 1, glm::value_ptr(env.sunColor));
  glUniform1f(su.screenMode, screenMode ? 1.0f : 0.0f);
  glUniform2f(su.grid, static_cast<float>(SkyColumns), static_cast<float>(SkyRows));
  glBindVertexArray(emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, SkyColumns * SkyRows * 6);
  ++counters.drawCalls;
  counters.triangles += SkyColumns * SkyRows * 2;
}

void Renderer::Impl::drawWorld(World& e, const Environment& env, Camera& cam, int w, int h) {
  const Mat4 view = cam.view(e.time.interpolation);
  const Mat4 proj = cam.projection(w, h);
  const Mat4 viewProj = proj * view;
  const Vec3 camPos = drawnPosition(e, cam.object());
  std::array<Plane, 6> planes;
  frustumPlanes(viewProj, planes);
  const float seconds = static_cast<float>(e.time.time);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(Camera::ReversesWinding ? GL_CW : GL_CCW);
  glDisable(GL_BLEND);
  glDepthRangef(0.0f, NearDepthShare);

  setWorldCommon(env, viewProj, camPos);

  // Models, near to far.
  items.clear();
  for (ModelRenderer* r : renderers) {
    if (!r->isActiveAndEnabled() || r->model.empty()) continue;
    const bool horse = r->model == "horse";
    const Range* range = horse ? nullptr : rangeOf(*r);
    if (!horse && (!range || range->count == 0)) continue;
    const Vec3 pos = r->object().position();
    items.push_back({r, range, horse, glm::distance(pos, camPos)});
  }
  std::sort(items.begin(), items.end(),
            [](const Item& a, const Item& b) { return a.distance < b.distance; });
  glBindVertexArray(modelVao);
  for (const Item& it : items) {
    const ModelRenderer& r = *it.renderer;
    const Mat4 objectMatrix = drawnMatrix(e, r.object());
    if (it.horse) {
      // A sphere around the horse, its rider and the marker above them.
      const Vec3 centre = Vec3(objectMatrix * Vec4(0, 2.0f, 0, 1));
      if (!sphereVisible(planes, centre, 3.8f * maxScale(objectMatrix))) continue;
      const Animator* anim = r.object().get<Animator>();
      const render::HorsePose pose = render::animatorPose(anim, seconds);
      render::horsePartMatrices(pose, seconds, parts);
      const int look = (((r.variant % 6) + 6) % 6) + (r.marked ? 6 : 0);
      glUniform3fv(wu.tint1, 1, glm::value_ptr(r.color));
      glUniform3fv(wu.tint2, 1, glm::value_ptr(r.color2));
      const auto& ranges = horses[static_cast<size_t>(look)];
      for (size_t p = 0; p < ranges.size(); ++p) {
        if (ranges[p].count == 0) continue;
        const Mat4 m = objectMatrix * parts[p];
        glUniformMatrix4fv(wu.model, 1, GL_FALSE, glm::value_ptr(m));
        glDrawArrays(GL_TRIANGLES, ranges[p].first, ranges[p].count);
        ++counters.drawCalls;
        counters.triangles += ranges[p].count / 3;
      }
      ++counters.models;
      continue;
    }
    Mat4 m = objectMatrix;
    if (r.model == "booster") {
      // Boosters spin and bob in place; the scene object itself stays put.
      const float phase = glm::dot(r.object().position(), Vec3(0.37f, 0.0f, 0.11f));
      m = m * glm::translate(Mat4(1.0f), {0.0f, 0.12f * std::sin(seconds * 2.2f + phase), 0.0f}) *
          glm::rotate(Mat4(1.0f), seconds * 2.6f + phase, Vec3(0, 1, 0));
      glUniform1f(wu.glow, 1.1f + 0.15f * std::sin(seconds * 6.0f + phase));
    }
    const Bounds& b = it.range->bounds;
    const Vec3 centre = Vec3(m * Vec4(b.center(), 1.0f));
    const float radius = glm::length(b.size()) * 0.5f * maxScale(m);
    if (sphereVisible(planes, centre, radius)) {
      glUniform3fv(wu.tint1, 1, glm::value_ptr(r.color));
      glUniform3fv(wu.tint2, 1, glm::value_ptr(r.color2));
      glUniformMatrix4fv(wu.model, 1, GL_FALSE, glm::value_ptr(m));
      glDrawArrays(GL_TRIANGLES, it.range->first, it.range->count);
      ++counters.drawCalls;
      counters.triangles += it.range->count / 3;
      ++counters.models;
    }
    glUniform1f(wu.glow, 1.0f);
  }

  // Scenery chunks, near to far.
  const Mat4 identity(1.0f);
  const Vec3 one(1.0f);
  glUniformMatrix4fv(wu.model, 1, GL_FALSE, glm::value_ptr(identity));
  glUniform3fv(wu.tint1, 1, glm::value_ptr(one));
  glUniform3fv(wu.tint2, 1, glm::value_ptr(one));
  // Landmarks (far peaks and mesas) are drawn through a projection that reaches much
  // further than the camera's, into the back tenth of the depth range: behind everything
  // else, in front of the sky.
  const float aspect = h > 0 ? static_cast<float>(w) / static_cast<float>(h) : 1.0f;
  const float fov = glm::radians(std::clamp(cam.fieldOfView, 1.0f, 179.0f));
  const Mat4 farViewProj = glm::perspective(fov, aspect, 20.0f, 4000.0f) * view;
  std::array<Plane, 6> farPlanes;
  frustumPlanes(farViewProj, farPlanes);
  glBindVertexArray(sceneryVao);
  for (int pass = 0; pass < 2; ++pass) {
    const bool landmarks = pass == 1;
    chunkItems.clear();
    for (size_t i = 0; i < scenery.chunks.size(); ++i) {
      const render::SceneryChunk& c = scenery.chunks[i];
      if (c.landmark != landmarks) continue;
      if (!boundsVisible(landmarks ? farPlanes : planes, c.bounds)) continue;
      const Vec3 nearest = glm::clamp(camPos, c.bounds.min, c.bounds.max);
      const float d = glm::distance(nearest, camPos);
      // Low scenery past the end of the fog is the fog's colour, as is the sky behind it
      // at the horizon: skip it.
      if (!landmarks && d > env.fogEnd + 10.0f) continue;
      chunkItems.push_back({i, d});
    }
    if (chunkItems.empty()) continue;
    std::sort(chunkItems.begin(), chunkItems.end(),
              [](const ChunkItem& a, const ChunkItem& b) { return a.distance < b.distance; });
    if (landmarks) {
      glDepthRangef(NearDepthShare, 1.0f);
      glUniformMatrix4fv(wu.viewProj, 1, GL_FALSE, glm::value_ptr(farViewProj));
    }
    for (const ChunkItem& ci : chunkItems) {
      const render::SceneryChunk& c = scenery.chunks[ci.index];
      glDrawArrays(GL_TRIANGLES, static_cast<GLint>(c.first), static_cast<GLsizei>(c.count));
      ++counters.drawCalls;
      counters.triangles += static_cast<long>(c.count / 3);
    }
  }

  // The sky fills whatever is left, at the far plane.
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glDepthRangef(NearDepthShare, 1.0f);
  const Mat4 inverse = glm::inverse(viewProj);
  drawSky(env, &inverse, camPos, false);
  glDepthRangef(0.0f, NearDepthShare);

  radialFills.draw(e.scenes.active(), viewProj);
  drawBillboards(e, env, cam, viewProj);
  glDepthRangef(0.0f, 1.0f);
  if (DebugDraw::overlay()) debug.draw(e.scenes.active(), viewProj);
  glDepthMask(GL_TRUE);
  glDisable(GL_DEPTH_TEST);
  glBindVertexArray(0);
}

void Renderer::Impl::drawBillboards(World& e, const Environment& env, Camera& cam,
                                    const Mat4& viewProj) {
  sprites.clear();
  const Mat4 camMatrix = drawnMatrix(e, cam.object());
  const Vec3 camPos(camMatrix[3]);
  const Vec3 right = glm::normalize(Vec3(camMatrix[0]));
  const Vec3 up = glm::normalize(Vec3(camMatrix[1]));
  const float seconds = static_cast<float>(e.time.time);
  auto quad = [&](const Vec3& c, const Vec3& ax, const Vec3& ay, const Vec4& color, float soft) {
    SpriteVertexData v{};
    v.color[0] = toByte(color.r);
    v.color[1] = toByte(color.g);
    v.color[2] = toByte(color.b);
    v.color[3] = toByte(color.a);
    v.soft = soft;
    const Vec2 corners[6] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
    for (const Vec2& k : corners) {
      v.position = c + ax * k.x + ay * k.y;
      v.corner = k;
      sprites.push_back(v);
    }
  };
  // Blob shadows on the ground.
  for (const Item& it : items) {
    const ModelRenderer& r = *it.renderer;
    if (!r.castShadow || !(r.shadowRadius > 0.0f)) continue;
    const Mat4 m = drawnMatrix(e, r.object());
    const Vec3 pos(m[3]);
    const float height = std::max(0.0f, pos.y);
    const float fade = std::clamp(1.0f - height / 9.0f, 0.25f, 1.0f);
    Vec3 fwd(m * Vec4(LocalForward, 0.0f));
    fwd.y = 0.0f;
    fwd = glm::length(fwd) > 1e-4f ? glm::normalize(fwd) : Vec3(0, 0, 1);
    const Vec3 side{fwd.z, 0.0f, -fwd.x};
    float along = r.shadowRadius, across = r.shadowRadius;
    if (it.horse) {
      across *= 0.55f;
    } else if (it.range) {
      // Wide props get a shadow as wide as they are.
      const Vec3 size = it.range->bounds.size();
      across = std::max(across, size.x * 0.55f);
      along = std::max(along * 0.6f, size.z * 0.7f);
    }
    const float grow = 1.0f + height * 0.05f;
    quad({pos.x, 0.03f, pos.z}, side * across * grow, fwd * along * grow,
         Vec4(0.0f, 0.0f, 0.0f, 0.42f * fade), 0.35f);
  }
  // A glowing ring on the ground around the player's horse, readable from the chase
  // camera high above.
  for (const Item& it : items) {
    if (!it.horse || !it.renderer->marked) continue;
    const Vec3 pos = drawnPosition(e, it.renderer->object());
    const float pulse = 1.0f + 0.06f * std::sin(seconds * 4.0f);
    const float radius = 2.3f * pulse;
    quad({pos.x, 0.04f, pos.z}, Vec3(radius, 0, 0), Vec3(0, 0, radius),
         Vec4(0.55f, 1.0f, 0.2f, 0.75f), -0.09f);
  }
  // A soft glow behind every booster.
  for (const Item& it : items) {
    if (it.horse || it.renderer->model != "booster") continue;
    const Vec3 pos = it.renderer->object().position();
    const float pulse = 0.85f + 0.15f * std::sin(seconds * 5.0f + pos.x);
    quad(pos, right * 1.5f * pulse, up * 1.5f * pulse, Vec4(1.0f, 0.85f, 0.3f, 0.4f), 0.0f);
  }
  // Particles.
  for (ParticleSystem* ps : particleSystems) {
    if (!ps->isActiveAndEnabled()) continue;
    for (const Particle& p : ps->particles()) {
      const float h = p.size * 0.5f;
      if (!(h > 0.0f)) continue;
      quad(p.position, right * h, up * h, p.color, 0.45f);
    }
  }
  // Falling snow in a box that travels with the camera.
  if (env.theme == "snow") {
    constexpr int Flakes = 900;
    const Vec3 box{70.0f, 34.0f, 70.0f};
    for (int i = 0; i < Flakes; ++i) {
      const float fi = static_cast<float>(i);
      auto hash = [&](float k) {
        const float v = std::sin(fi * 12.9898f + k * 78.233f) * 43758.5453f;
        return v - std::floor(v);
      };
      const float speed = 1.4f + hash(3.0f) * 1.2f;
      Vec3 p{hash(1.0f) * box.x + std::sin(seconds * 0.7f + fi) * 0.8f,
             hash(2.0f) * box.y - seconds * speed, hash(4.0f) * box.z + seconds * 0.6f};
      // Wrap around the camera.
      const Vec3 origin = camPos - box * Vec3(0.5f, 0.35f, 0.5f);
      p = p - origin;
      p = p - box * glm::floor(p / box);
      p += origin;
      const float size = 0.07f + hash(5.0f) * 0.09f;
      quad(p, right * size, up * size, Vec4(1.0f, 1.0f, 1.0f, 0.9f), 0.3f);
    }
  }
  counters.billboards = static_cast<int>(sprites.size() / 6);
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

void Renderer::Impl::renderScene(World& e, int w, int h) {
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
    glDisable(GL_DEPTH_TEST);
    drawSky(env, nullptr, Vec3(0.0f), true);
    return;
  }
  ensureScenery(scene);
  collect(e);
  drawWorld(e, env, *cam, w, h);
}

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
Renderer::~Renderer() = default;

bool Renderer::init(bool gles, const std::string& fontPath, std::string& error) {
  return impl_->init(gles, fontPath, error);
}

void Renderer::renderScene(World& engine, int width, int height) {
  if (!impl_->ready || width <= 0 || height <= 0) return;
  impl_->counters = {};
  impl_->renderScene(engine, width, height);
}

void Renderer::render(World& engine, int width, int height) {
  if (!impl_->ready || width <= 0 || height <= 0) return;
  impl_->counters = {};
  impl_->renderScene(engine, width, height);
#ifdef GALLOP_HAS_UI_DRAW
  impl_->uiList.clear();
  buildUiDrawList(engine, impl_->uiList);
  impl_->ui.draw(impl_->uiList, width, height);
  impl_->counters.uiQuads = impl_->ui.quads();
  impl_->counters.drawCalls += impl_->uiList.commands.empty() ? 0 : 1;
#endif
}

void Renderer::renderUi(const UiDrawList& list, int width, int height) {
  if (!impl_->ready || width <= 0 || height <= 0) return;
  glViewport(0, 0, width, height);
  impl_->ui.draw(list, width, height);
  impl_->counters.uiQuads = impl_->ui.quads();
}

const RenderCounters& Renderer::counters() const { return impl_->counters; }

bool Renderer::hasFont() const { return impl_->ui.hasFont(); }

} // namespace gallop
