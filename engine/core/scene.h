#pragma once
// Scene: a tree of scene objects with indexed lookups by name and tag, the list of its
// components in scene order, and the scene's settings (environment) that the renderer reads.

#include "engine/core/math.h"
#include "engine/core/scene_object.h"

#include <bit>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace gallop {

// Particles falling through a box that travels with the camera (rain, flakes, ash).
struct Precipitation {
  int count = 0;                      // particles in the box; 0: none
  Vec3 box{70.0f, 34.0f, 70.0f};      // metres: x across, y up, z along
  Vec4 color{1.0f, 1.0f, 1.0f, 0.9f}; // RGBA
  float fallSpeed = 1.4f;             // metres per second, the slowest particle
  float fallSpread = 1.2f;            // added to the fall speed for the fastest
  float drift = 0.6f;                 // metres per second along +z
  float size = 0.07f;                 // half-size of the smallest particle, metres
  float sizeSpread = 0.09f;           // added to the size for the largest
};

// Look of a scene, read by the renderer. Colours are linear RGB in 0..1.
struct Environment {
  Vec3 skyTop{0.35f, 0.6f, 0.95f};           // sky colour overhead
  Vec3 skyHorizon{0.8f, 0.9f, 1.0f};         // sky colour at the horizon
  Vec3 fogColor{0.8f, 0.9f, 1.0f};           // colour that distance fades to
  float fogStart = 80.0f;                    // metres from the camera where fog begins
  float fogEnd = 420.0f;                     // metres where fog is complete
  Vec3 sunDirection{-0.4f, -1.0f, -0.3f};    // direction the sunlight travels
  Vec3 sunColor{1.0f, 0.96f, 0.88f};         // sunlight colour
  Vec3 ambientSky{0.55f, 0.6f, 0.7f};        // hemisphere ambient from above
  Vec3 ambientGround{0.35f, 0.3f, 0.25f};    // hemisphere ambient from below
  Vec4 shadowColor{0.0f, 0.0f, 0.0f, 0.42f}; // blob shadows under the models (RGBA)
  bool clearOnly = false;                    // true for 2D-only scenes (menus): no 3D pass
  Precipitation precipitation;               // falling particles around the camera
};

struct StringHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

class Scene {
public:
  Scene(std::string name, int buildIndex);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  // Index in the build list; -1 for the persistent scene.
  int buildIndex() const { return buildIndex_; }
  Environment environment;

  // Creates a root object at the origin.
  SceneObject& create(std::string name);
  // Root objects in hierarchy order.
  const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }

  // The first active object with this name, in hierarchy order, or nullptr.
  [[nodiscard]] SceneObject* find(std::string_view name);
  // The first active object with this tag, in hierarchy order, or nullptr.
  [[nodiscard]] SceneObject* findWithTag(std::string_view tag);
  // Appends every active object with this tag, in hierarchy order, to `out`.
  void findAllWithTag(std::string_view tag, std::vector<SceneObject*>& out);
  // Number of active objects with this tag.
  int countWithTag(std::string_view tag);
  // Every distinct tag in use (for reports).
  std::vector<std::string> tags() const;

  // Components of this scene in the order they were added.
  const std::vector<Component*>& components() const { return components_; }
  // All live components of type T in scene order (active or not).
  template <class T> void componentsOf(std::vector<T*>& out) const {
    for (T* t : componentsOfType<T>())
      if (t->alive()) out.push_back(t);
  }
  // Every registered component of type T (live or not, active or not), in scene order.
  // The list is kept until a component is added to or removed from the scene, so a steady
  // scene asks no type questions per frame. A change makes the next call rebuild it in
  // place: finish with the list before calling anything that may add or remove components.
  template <class T> const std::vector<T*>& componentsOfType() const {
    const size_t slot = componentTypeSlot<T>();
    if (slot >= typeCaches_.size()) typeCaches_.resize(slot + 1);
    auto& base = typeCaches_[slot];
    if (!base) base = std::make_unique<TypeCache<T>>();
    auto& cache = static_cast<TypeCache<T>&>(*base);
    if (cache.version != componentsVersion_) {
      cache.items.clear();
      // Room for every component (rounded up), so a rebuild seldom allocates.
      if (cache.items.capacity() < components_.size())
        cache.items.reserve(std::bit_ceil(components_.size()));
      for (Component* c : components_)
        if (auto* t = c ? dynamic_cast<T*>(c) : nullptr) cache.items.push_back(t);
      cache.version = componentsVersion_;
    }
    return cache.items;
  }
  // Calls f(object) for every object in hierarchy order (active or not).
  template <class F> void forEachObject(F&& f) const {
    for (auto& r : roots_)
      visit(*r, f);
  }

  // Engine internals.
  // Makes, ahead of the scene's first steps, the per-class lists of every class asked about
  // so far in this process, with room for every component, so those steps do not make them.
  void prepareForSteps();
  void registerComponent(Component& c);
  void unregisterComponent(Component& c);
  void indexName(SceneObject& o, std::string_view oldName);
  void indexTag(SceneObject& o, std::string_view oldTag);
  void unindex(SceneObject& o);
  void hierarchyChanged() { ++hierarchyVersion_; }
  std::unique_ptr<SceneObject> detachRoot(SceneObject& o);
  void adoptRoot(std::unique_ptr<SceneObject> o);
  // Takes an object (and everything below it) out of the tree, to be put back later: it
  // leaves the lookups and the component list, which keep room for its return.
  [[nodiscard]] std::unique_ptr<SceneObject> setAside(SceneObject& o);
  // Puts an object set aside back, as the last child of `parent`, as if made there now:
  // its components that never woke wake at the next frame.
  SceneObject& putBack(std::unique_ptr<SceneObject> o, SceneObject& parent);
  // Keeps a copy of `templ` made ahead, out of the tree, for a later instantiate.
  void keepCopy(const SceneObject& templ, std::unique_ptr<SceneObject> copy);
  // A copy of `templ` kept ahead, or none (also once the template has been destroyed).
  [[nodiscard]] std::unique_ptr<SceneObject> takeCopy(const SceneObject& templ);
  void queueDestroy(SceneObject& o);
  // Frees objects destroyed this frame; returns how many.
  int flushDestroyed();
  // Destroys everything (onDestroy for woken components).
  void clear();
  std::vector<Component*> pendingAwake_;
  bool awakeningHeld_ = false; // true while the scene is built but not yet activated
  // True when a component may have become ready to start since the world last looked: one
  // was added, woke or was enabled, or an object was shown. Until then no scan is needed.
  bool mayStart_ = true;
  // Indices into components() of the components that may have an update (`late`: a
  // lateUpdate), in scene order: the others have shown they have none. Kept until a
  // component is added or removed or another class shows it has none. Valid until the
  // scene's destroyed objects are freed.
  const std::vector<std::uint32_t>& hookCandidates(bool late);

private:
  struct TypeCacheBase {
    virtual ~TypeCacheBase() = default;
    virtual void reserve(size_t n) = 0;
    long version = -1;
  };
  template <class T> struct TypeCache : TypeCacheBase {
    std::vector<T*> items;
    void reserve(size_t n) override { items.reserve(n); }
  };
  using MakeTypeCache = std::unique_ptr<TypeCacheBase> (*)();
  template <class T> static std::unique_ptr<TypeCacheBase> makeTypeCache() {
    return std::make_unique<TypeCache<T>>();
  }
  // A new slot for a class, with the maker of its lists (kept for prepareForSteps).
  static size_t nextComponentTypeSlot(MakeTypeCache make);
  // The makers of every class's lists, by slot, and the lock that guards them.
  static std::vector<MakeTypeCache>& typeMakers();
  static std::mutex& typeMakersLock();
  template <class T> static size_t componentTypeSlot() {
    static const size_t slot = nextComponentTypeSlot(&makeTypeCache<T>);
    return slot;
  }
  template <class F> static void visit(SceneObject& o, F& f) {
    f(o);
    for (auto& c : o.children())
      visit(*c, f);
  }
  void refreshOrder();
  void keepRoomFor(const SceneObject& o);
  struct Bucket {
    std::vector<SceneObject*> objects;
    long sortedAt = -1;
  };
  using BucketMap = std::unordered_map<std::string, Bucket, StringHash, std::equal_to<>>;
  // The last few keys looked up in one of the maps, with their buckets. A bucket is never
  // erased before clear(), so these stay valid until then; a hit skips hashing the key.
  struct RecentKeys {
    static constexpr size_t Slots = 8;
    struct Slot {
      const std::string* key = nullptr; // the map's own key
      Bucket* bucket = nullptr;
    };
    Slot slots[Slots];
    size_t next = 0;
    Bucket* find(std::string_view key) const;
    void remember(const std::string& key, Bucket& bucket);
    void forget() { *this = RecentKeys{}; }
  };
  Bucket* sortedBucket(BucketMap& map, RecentKeys& recent, std::string_view key);

  std::string name_;
  int buildIndex_;
  std::vector<std::unique_ptr<SceneObject>> roots_;
  std::vector<Component*> components_;
  BucketMap byName_;
  BucketMap byTag_;
  RecentKeys recentNames_, recentTags_;
  struct KeptCopy {
    const SceneObject* templ;
    Handle<SceneObject> alive; // the template, to tell a destroyed one from a new one
    std::unique_ptr<SceneObject> copy;
  };
  std::vector<KeptCopy> copies_; // see keepCopy
  std::vector<SceneObject*> destroyQueue_;
  std::vector<SceneObject*> queued_; // scratch for flushDestroyed, kept to avoid allocating
  std::vector<SceneObject*> batch_;  // scratch for flushDestroyed
  mutable std::vector<std::unique_ptr<TypeCacheBase>> typeCaches_; // by componentTypeSlot
  struct HookList {
    std::vector<std::uint32_t> items;
    long version = -1;
    std::uint64_t learned = 0;
  };
  HookList updateHooks_, lateHooks_; // see hookCandidates
  long componentsVersion_ = 0;       // bumped whenever a component is added or removed
  long hierarchyVersion_ = 0;
  long orderVersion_ = -1;
  bool compactComponents_ = false;
};

} // namespace gallop
