#pragma once
// ModelLibrary: the meshes a game registers, known to the renderer by handle only. A scene
// registers a model as a recipe (a function that builds its mesh) under a key; the recipe
// runs the first time something asks for the mesh (the renderer, when it first draws the
// model), so a run without a renderer builds nothing. Pure CPU code: no GL.
//
// A model is one vertex array cut into parts. A fixed part sits at the model's origin; a
// posed part is placed each frame by the model's pose function, which fills one matrix per
// pose channel from the object (for example from its Animator). Main thread only.

#include "engine/mesh/mesh_builder.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gallop {

class SceneObject;
struct Environment;

// A run of a model's vertices drawn with one transform.
struct ModelPart {
  size_t first = 0;     // first vertex
  size_t count = 0;     // vertices (three per triangle)
  Bounds bounds;        // part space
  int channel = -1;     // pose channel that places the part; -1: fixed at the model's origin
  bool distant = false; // far scenery: drawn beyond the camera's far plane, behind the rest
  // Level of detail: the part is drawn while the camera is at least `shownFrom` and less
  // than `shownUntil` metres away (from the part's bounds for scenery, from the object for
  // other models), so a coarse copy can take over from a detailed one in the distance.
  float shownFrom = 0.0f;
  float shownUntil = 1e30f;
};

// The built mesh of a model.
struct ModelMesh {
  std::vector<Vertex> vertices; // every part's triangles, part after part
  std::vector<ModelPart> parts; // in drawing order
  // Appends a built mesh as one more part (an empty mesh adds an empty part) and returns it.
  ModelPart& addPart(const MeshBuilder& mesh, int channel = -1, bool distant = false);
  // Appends one part per level of detail: level i is built by `build(i, mesh)` into a reused
  // mesh and shown from `from[i - 1]` metres (the first from 0) until `from[i]` (the last
  // without end), so that exactly one level draws at any distance.
  void addLevels(std::span<const float> from, const std::function<void(int, MeshBuilder&)>& build);
  // Bounds of every fixed part.
  Bounds fixedBounds() const;
};

// Fills out[channel] (part space to model space) for `object` at `seconds` of game time.
using PoseFunction =
    std::function<void(const SceneObject& object, float seconds, std::span<Mat4> out)>;

// How a model is built and drawn.
struct ModelDesc {
  std::function<void(ModelMesh&)> build; // the recipe; runs once, on first use
  PoseFunction pose;                     // places posed parts; empty for a rigid model
  int channels = 0;                      // pose channels the pose function fills
  // Model-space sphere that holds the model in every pose (culling); radius 0 uses the
  // bounds of the fixed parts.
  Vec3 cullCenter{0.0f};
  float cullRadius = 0.0f;
  // Large static meshes (ground, scenery): each part is culled and sorted on its own and
  // drawn after the other models; fog-hidden near parts are skipped.
  bool scenery = false;
  // Scenery only: lit once, when uploaded, by this environment's sun and sky (fixed for a
  // scene) rather than per vertex every frame, then drawn with distance fog alone, in the
  // colours the per-frame light would give. It must outlive the model; none: lit per frame.
  const Environment* bakedLight = nullptr;
  // Blob shadow: across = shadowAcross × the renderer's radius; with shadowFitsBounds the
  // shadow also grows to the model's footprint.
  float shadowAcross = 1.0f;
  bool shadowFitsBounds = true;
};

// A registered model; 0 is none.
using ModelHandle = uint32_t;

class ModelLibrary {
public:
  // The library the game registers into and the renderer draws from.
  static ModelLibrary& shared();

  // Registers a model under `key` and returns its handle. A key already registered keeps
  // its first recipe and returns the same handle (a reloaded scene builds nothing again).
  ModelHandle add(std::string key, ModelDesc desc);
  // The handle of a key, or 0.
  ModelHandle find(std::string_view key) const;
  // The description of a handle, or nullptr for 0 or an unknown handle.
  const ModelDesc* desc(ModelHandle h) const;
  // The key a handle was registered under ("" for none).
  std::string_view key(ModelHandle h) const;
  // The built mesh, building it now on first use (or again after releaseVertices);
  // nullptr for an unknown handle.
  const ModelMesh* mesh(ModelHandle h);
  // True once the mesh of `h` has been built.
  bool built(ModelHandle h) const;
  // Frees the CPU copy of the vertices of a built mesh (the parts and bounds stay), once
  // the renderer holds them.
  void releaseVertices(ModelHandle h);
  // Number of registered models.
  size_t size() const { return entries_.size(); }
  // Forgets every model (tests).
  void clear();
  // Changes whenever clear() runs, so that a cache of handles knows to start over.
  unsigned generation() const { return generation_; }

private:
  struct Entry {
    std::string key;
    ModelDesc desc;
    ModelMesh mesh;
    bool built = false;
    bool released = false;
  };
  Entry* entry(ModelHandle h);
  const Entry* entry(ModelHandle h) const;
  std::vector<Entry> entries_;
  unsigned generation_ = 1;
};

} // namespace gallop
