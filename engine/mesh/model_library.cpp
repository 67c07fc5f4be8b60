/*
 * Keeps registered models in one array and uses index plus one as the handle, so 0 can mean none.
 * Lookups by handle go through entry(), which answers nullptr for one out of range. mesh() runs a
 * model's recipe on demand to fill its ModelMesh, and after releaseVertices() the next mesh() call
 * runs it again.
 */
#include "engine/mesh/model_library.h"

#include "engine/core/log.h"

namespace gallop {

// The returned reference lets a caller set further fields, as addLevels does, but it points into
// parts and goes stale once another part makes that vector grow.
ModelPart& ModelMesh::addPart(const MeshBuilder& mesh, int channel, bool distant) {
  ModelPart p;
  p.first = vertices.size();
  p.count = mesh.vertices.size();
  p.bounds = mesh.bounds();
  p.channel = channel;
  p.distant = distant;
  vertices.insert(vertices.end(), mesh.vertices.begin(), mesh.vertices.end());
  parts.push_back(p);
  return parts.back();
}

void ModelMesh::addLevels(std::span<const float> from,
                          const std::function<void(int, MeshBuilder&)>& build) {
  MeshBuilder m;
  const int levels = static_cast<int>(from.size()) + 1;
  // With from = {50, 200} the three levels cover 0 to 50, 50 to 200 and 200 onwards; the outer
  // ends keep ModelPart's defaults. The distances must ascend, or a level's range is empty.
  for (int i = 0; i < levels; ++i) {
    build(i, m);
    ModelPart& p = addPart(m);
    if (i > 0) p.shownFrom = from[static_cast<size_t>(i - 1)];
    if (i + 1 < levels) p.shownUntil = from[static_cast<size_t>(i)];
  }
}

Bounds ModelMesh::fixedBounds() const {
  Bounds b;
  for (const ModelPart& p : parts)
    if (p.channel < 0) b.add(p.bounds);
  return b;
}

ModelLibrary& ModelLibrary::shared() {
  static ModelLibrary library;
  return library;
}

ModelHandle ModelLibrary::add(std::string key, ModelDesc desc) {
  if (ModelHandle h = find(key)) return h;
  entries_.push_back({std::move(key), std::move(desc), {}, false});
  return static_cast<ModelHandle>(entries_.size());
}

ModelHandle ModelLibrary::find(std::string_view key) const {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].key == key) return static_cast<ModelHandle>(i + 1);
  return 0;
}

ModelLibrary::Entry* ModelLibrary::entry(ModelHandle h) {
  return h >= 1 && h <= entries_.size() ? &entries_[h - 1] : nullptr;
}

const ModelLibrary::Entry* ModelLibrary::entry(ModelHandle h) const {
  return h >= 1 && h <= entries_.size() ? &entries_[h - 1] : nullptr;
}

const ModelDesc* ModelLibrary::desc(ModelHandle h) const {
  const Entry* e = entry(h);
  return e ? &e->desc : nullptr;
}

std::string_view ModelLibrary::key(ModelHandle h) const {
  const Entry* e = entry(h);
  return e ? std::string_view(e->key) : std::string_view();
}

const ModelMesh* ModelLibrary::mesh(ModelHandle h) {
  Entry* e = entry(h);
  if (!e) return nullptr;
  // A released mesh is rebuilt from nothing, parts included, so a recipe must be able to run more
  // than once.
  if (!e->built || e->released) {
    e->built = true;
    e->released = false;
    e->mesh = {};
    if (e->desc.build) e->desc.build(e->mesh);
    for (const ModelPart& p : e->mesh.parts)
      if (p.channel >= e->desc.channels) {
        Log::warning("models: a part of '" + e->key + "' names pose channel " +
                     std::to_string(p.channel) + " of " + std::to_string(e->desc.channels) +
                     "; it is drawn unposed");
        break;
      }
  }
  return &e->mesh;
}

bool ModelLibrary::built(ModelHandle h) const {
  const Entry* e = entry(h);
  return e && e->built;
}

void ModelLibrary::releaseVertices(ModelHandle h) {
  Entry* e = entry(h);
  if (!e || !e->built) return;
  // Swapping with an empty temporary gives the memory back; clear() would keep the capacity.
  std::vector<Vertex>().swap(e->mesh.vertices);
  e->released = true;
}

void ModelLibrary::clear() {
  entries_.clear();
  // Handles count from 1 again, so an old one could now name a different model.
  ++generation_;
}

} // namespace gallop
