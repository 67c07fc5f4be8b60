#pragma once
// The renderer's state and passes, shared by its source files (internal to engine/render):
// renderer.cpp (set-up and the frame), render_world.cpp (models, scenery, sky),
// render_billboards.cpp (blob shadows, rings, halos, particles, precipitation) and
// gpu_models.cpp (the GPU copies of the model library's meshes).

#include "engine/render/renderer.h"

#include "engine/core/scene.h"
#include "engine/mesh/model_library.h"
#include "engine/render/debug_renderer.h"
#include "engine/render/radial_fill_renderer.h"
#include "engine/render/shader.h"
#include "engine/render/ui_renderer.h"
#include "engine/render/world_shaders.h"
#include "engine/ui/ui_draw_list.h"

#include <epoxy/gl.h>

#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gallop {

class Camera;
class SceneObject;
class ModelRenderer;
class ParticleSystem;

namespace render {

// The camera's own depth range ends here; the rest holds the distant parts and the sky.
inline constexpr float NearDepthShare = 0.9f;

// Points the bound vertex array's attributes at the bound buffer of model vertices.
void setModelVertexLayout();

// A vertex of lit scenery as the GPU reads it: its light is in its colour.
struct LitVertex {
  Vec3 position;
  uint8_t color[4]; // RGB: the lit colour at half scale (lit faces may pass 1); A: fog share
  bool operator==(const LitVertex&) const = default;
};
static_assert(sizeof(LitVertex) == 16);
// The colour the world program gives a vertex of colour `base` (0..1), face normal
// `normal` and glow 0..1 under the sun and sky of `env`, before fog: the same sums.
Vec3 sunAndSky(const Vec3& base, const Vec3& normal, float glow, const Environment& env);
// Points the bound vertex array's attributes at the bound buffer of lit vertices.
void setLitVertexLayout();
// How many unique vertices back shareVertices looks for a vertex it has seen.
inline constexpr size_t ShareWindow = 16;
// Rewrites each run of `vertices` as indices into `unique`, where a vertex that is bit for
// bit one of the last ShareWindow unique ones of its run is shared, so the driver shades
// it once; each run's `first` and `count` then count indices.
void shareVertices(std::span<const Vertex> vertices, std::vector<ModelPart>& runs,
                   std::vector<Vertex>& unique, std::vector<uint32_t>& indices);

// One billboard vertex as the GPU reads it.
struct SpriteVertexData {
  Vec3 position;
  Vec2 corner;
  uint8_t color[4];
  float soft;
};

// One billboard drawn as a point, as the GPU reads it.
struct SpritePointData {
  Vec3 position;
  float radius; // metres
  uint8_t color[4];
  float soft;
};

// A plane of the view frustum, pointing inward.
struct Plane {
  Vec3 n;
  float d;
};
using Frustum = std::array<Plane, 6>;

// Six planes of a view-projection matrix.
void frustumPlanes(const Mat4& m, Frustum& out);
// True when a sphere or a box is at least partly inside.
bool sphereVisible(const Frustum& planes, const Vec3& c, float r);
bool boundsVisible(const Frustum& planes, const Bounds& b);
// The largest scale of a transform's three axes.
float maxScale(const Mat4& m);
// The box around a transformed box.
Bounds transformBounds(const Mat4& m, const Bounds& b);

// The pose channels a model can use: each takes one of the world program's pose slots,
// after the model's own.
inline constexpr int MaxPoseChannels = PoseSlots - 1;

// A model library mesh on the GPU: its own vertex array, and its parts.
struct GpuModel {
  GLuint vao = 0, vbo = 0;
  GLuint ibo = 0;      // lit scenery and models: their triangles as indices into shared vertices
  bool ready = false;  // uploaded
  bool failed = false; // registered but unusable (not drawn)
  bool lit = false;    // lit when uploaded (ModelDesc::bakedLight): drawn by the lit program
  unsigned id = 0;     // this upload's number, never reused by another
  // Parts; in a lit model `first` and `count` count indices rather than vertices.
  std::vector<ModelPart> parts;
  // The parts that draw together, merged: neighbours in the vertex array shown over the same
  // distances (a posed model's parts at one level of detail). Only `first`, `count` and the
  // distances are kept; their vertices carry their pose slots. In a model that is not
  // scenery, `first` and `count` count indices.
  std::vector<ModelPart> runs;
  int channels = 0;   // pose channels the vertices are placed by (0..MaxPoseChannels)
  Bounds fixedBounds; // model space, every fixed part
  bool hazed = false; // some vertices keep their colour through the fog
};

// The GPU copies of the model library's meshes, made the first time each is drawn.
class GpuModels {
public:
  ~GpuModels(); // frees the GL objects (the context must still be current)
  // The uploaded model of a handle (building its mesh now if needed), or nullptr when the
  // handle is unknown (warned once).
  const GpuModel* get(ModelHandle h, const ModelRenderer& user);
  // Uploads every model registered since the last call, so that a scene's models are built
  // in its first drawn frame rather than one by one as their objects appear.
  void uploadNew();

private:
  void release();
  // Uploads a mesh lit by its scenery's fixed light, with its shared vertices indexed.
  void uploadLit(GpuModel& g, const ModelMesh& mesh, const Environment& light);
  // Uploads a mesh drawn by the world program, each posed part's vertices marked with the
  // slot of its channel.
  void uploadPosed(GpuModel& g, const ModelMesh& mesh, const ModelDesc& desc, std::string_view key);
  // Index: handle - 1. Boxed, so that growing the list keeps the frame's pointers valid.
  std::vector<std::unique_ptr<GpuModel>> models_;
  GpuModel& upload(ModelHandle h);
  std::vector<ModelHandle> warned_;
  unsigned generation_ = 0;
  size_t uploaded_ = 0;  // models of the library looked at by uploadNew
  unsigned uploads_ = 0; // GpuModel::id of the last upload
};

} // namespace render

struct Renderer::Impl {
  bool ready = false;
  bool gles = false;
  render::Shader world, sky, screenSky, sprite;
  render::Shader spritePoints; // billboards facing the camera, one point each
  render::Shader litScenery;   // scenery lit when uploaded: transform and fog only
  render::UiRenderer ui;
  render::GpuModels gpu;
  render::DebugRenderer debug;
  render::RadialFillRenderer radialFills;
  RenderCounters counters;

  // World uniforms.
  struct {
    GLint viewProj, pose, tint1, tint2, sunDir, sunColor, ambSky, ambGround, camera, glow, fogColor,
        fog, rim;
  } wu{};
  struct {
    GLint inverse, camera, top, horizon, fogColor, sunDir, sunColor, screenMode, grid;
  } su{};
  struct {
    GLint viewProj, model, camera, fogColor, fog;
  } lu{};
  struct {
    GLint viewProj, camera, fog;
  } bu{};
  struct {
    GLint viewProj, camera, fog, pixelsPerMetre;
  } pu{};
  struct {
    GLint top, horizon, grid;
  } ssu{};

  GLuint emptyVao = 0;
  GLuint spriteVao = 0, spriteVbo = 0, spriteEbo = 0;
  size_t spriteBytes = 0, spriteIndexBytes = 0; // sizes of the two stream buffers
  std::vector<render::SpriteVertexData> sprites;
  std::vector<uint32_t> spriteIndices; // three per triangle, into `sprites`
  GLuint pointVao = 0, pointVbo = 0;
  size_t pointBytes = 0;
  std::vector<render::SpritePointData> spritePointList; // drawn after `sprites`
  float maxPointSize = 1.0f; // pixels: the largest point the driver draws
  int spriteShapes = 0;      // billboards in `sprites` (a disc or a ring each)
  // What this frame's billboards are measured against, to leave out those that show nothing.
  struct BillboardView {
    render::Frustum frustum;
    Vec3 camera{0.0f};
    float fogEnd = 0.0f;         // metres: billboards wholly past it are fogged away
    float pixelsPerMetre = 1.0f; // on screen, one metre from the camera
    Mat4 viewProj{1.0f};
    // True when a billboard around `c` of `radius` metres may show: in view, not wholly in
    // the fog, and a pixel or more across.
    bool shows(const Vec3& c, float radius) const;
  } billboardView;
  // A flake's own draws, 0..1: its place in the box, its speed and its size.
  struct FlakeSeed {
    Vec3 place;
    float speed, size;
  };
  std::vector<FlakeSeed> flakeSeeds;

  // Per-frame lists, kept between frames so that drawing does not allocate.
  std::vector<ModelRenderer*> renderers;
  std::vector<ParticleSystem*> particleSystems;
  std::vector<Camera*> cameras;
  struct Item {
    const ModelRenderer* renderer;
    const render::GpuModel* model;
    const ModelDesc* desc;
    float distance;
  };
  std::vector<Item> items;   // models, near to far
  std::vector<Item> scenery; // scenery models, their parts culled and sorted one by one
  // A scenery model where one object puts it, with its parts' world bounds: scenery stands
  // still, so the bounds are worked out again only when the model or its matrix changes.
  struct Placement {
    unsigned model = 0; // GpuModel::id
    Mat4 matrix{1.0f};
    std::vector<Bounds> bounds; // per part, world space
    bool used = false;          // by this frame
  };
  std::vector<Placement> placements; // grows, never shrinks: the items point into it
  std::vector<size_t> sceneryPlaces; // this frame's placements, one per scenery item
  struct PartItem {
    const render::GpuModel* model;
    const Placement* placement;
    const ModelPart* part;
    float distance;
  };
  std::vector<PartItem> partItems;
  // One multi-draw's ranges: index offsets (lit) or first vertices, and counts.
  std::vector<const void*> drawOffsets;
  std::vector<GLint> drawFirsts;
  std::vector<GLsizei> drawCounts;
  bool multiDraw = false; // the context draws several ranges in one call
  std::vector<Mat4> pose; // scratch for pose functions
  std::array<Vec4, 3 * render::PoseSlots> poseRows{}; // the world program's pose slots
  UiDrawList uiList;
  bool maskUi = true;         // see Renderer::maskUnderUi
  float interpolation = 1.0f; // this frame's place between the last two steps, 0..1

  // Where an object is drawn: between its last two steps, as far as the clock says the
  // picture lies past the latest one, so motion stays smooth on displays faster than the
  // game's step.
  Mat4 drawnMatrix(const SceneObject& o) const;
  Vec3 drawnPosition(const SceneObject& o) const { return Vec3(drawnMatrix(o)[3]); }
  // The matrix a model is drawn with: its object's drawn matrix with the renderer's scale
  // and facing applied.
  Mat4 modelMatrix(const ModelRenderer& r) const;
  Vec3 viewer{0.0f}; // this frame's camera position

  // The warm-up (see Renderer::warmUpStep): the next piece, and why one failed.
  int warmPiece = 0;
  std::string failure;
  GLuint warmVao = 0, warmVbo = 0; // three model vertices at one point (a triangle of no area)
  const char* header = "";         // the shader version header of this context

  ~Impl();
  bool init(bool es, const std::string& fontPath, std::string& error);
  int lastWidth = 1280, lastHeight = 720; // the last frame's size, pixels
  const Scene* shownScene = nullptr;      // the last frame's: another frees the UI's caches

  // Starts a frame of width × height (finishing the warm-up first when it draws a 3D view);
  // false when nothing can be drawn.
  bool begin(World& e, int w, int h);
  // Runs warm-up piece `piece`; false when there is no such piece.
  bool warmUp(int piece);
  // The warm-up's pieces: build a program, then draw once in each state its pass uses.
  void warmWorld(std::string& error);
  void warmLitScenery(std::string& error);
  void warmSky(std::string& error);
  void warmBillboards(std::string& error);
  void warmUiQuads();
  // True once every program is built and has run in each of its states.
  bool warm() const { return warmPiece >= WarmPieces; }
  static constexpr int WarmPieces = 7;
  // Draws the scene; with `over` (the UI list drawn next), the pixels that its opaque pieces
  // will cover are masked first.
  void renderScene(World& e, int w, int h, const UiDrawList* over = nullptr);
  void collect(World& e, const Vec3& camPos);
  void drawSky(const Environment& env, const Mat4* inverse, const Vec3& camera, bool screenMode);
  // The sky of a screen without a camera: a top-to-bottom blend.
  void drawScreenSky(const Environment& env);
  void drawWorld(World& e, const Environment& env, Camera& cam, int w, int h);
  // Sets the opaque models' GL state (shared by the world pass and its warm-up).
  void setOpaqueState();
  void drawModels(const render::Frustum& planes, float fogEnd, float seconds);
  void drawModel(const Item& it, const render::Frustum& planes, float fogEnd, float seconds);
  void drawScenery(const Environment& env, const Camera& cam, const Mat4& view,
                   const Mat4& viewProj, const render::Frustum& planes, int w, int h);
  // The index in `placements` of a scenery item's placement, its part bounds up to date.
  size_t placementOf(const Item& it);
  // Gathers the scenery parts of one depth pass (distant or not) that show, near to far.
  void collectSceneryParts(const Environment& env, const Vec3& camPos,
                           const render::Frustum& planes, bool distant);
  // Draws partItems[begin, end), parts of one placement, in as few calls as the context allows.
  void drawSceneryRun(size_t begin, size_t end);
  // Sets the world program's pose slots: the model's matrix, then model × pose[c] for each
  // of `channels` channels.
  void setPlacement(const Mat4& model, std::span<const Mat4> pose);
  // The billboard pass over a view of `width` × `height` pixels.
  void drawBillboards(World& e, const Environment& env, Camera& cam, const Mat4& viewProj,
                      int width, int height);
  void addShadows(const Vec4& color);
  void addHalos(float seconds, const Vec3& right, const Vec3& up);
  void addParticles(const Vec3& right, const Vec3& up);
  // The flakes of the scene's precipitation inside the view.
  void addPrecipitation(const Precipitation& p, float seconds, const Vec3& camPos,
                        const Vec3& right, const Vec3& up);
  // Makes flakeSeeds hold `count` flakes.
  void seedFlakes(int count);
  // A soft disc of `radius` metres facing the camera: a point when the driver can draw it
  // as one (its centre in view, not too large), else a quad.
  void disc(const Vec3& c, float radius, const Vec3& right, const Vec3& up, const Vec4& color,
            float soft);
  // A soft disc around `c` with half-axes `ax` and `ay`, full up to `soft` of its radius and
  // fading out to its rim.
  void quad(const Vec3& c, const Vec3& ax, const Vec3& ay, const Vec4& color, float soft);
  // A ring lying on the ground around `c`, `radius` metres, in triangles of its own.
  void ring(const Vec3& c, float radius, const Vec4& color);
  void flushBillboards(const Environment& env, const Vec3& camPos, const Mat4& viewProj);
  void setWorldCommon(const Environment& env, const Mat4& viewProj, const Vec3& camera);
  // Makes the lit scenery program current with this frame's projection, camera and fog.
  void setLitSceneryCommon(const Environment& env, const Mat4& viewProj, const Vec3& camera);
};

} // namespace gallop
