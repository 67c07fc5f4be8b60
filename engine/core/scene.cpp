/*
 * Keeps a tree of owned objects together with flat lists derived from it: name and tag buckets,
 * component pointers and per-class caches. Changes bump version counters, which lookups compare to
 * decide whether objects must be renumbered and buckets sorted again. Whole subtrees come in
 * through adoptRoot or putBack and leave through detachRoot, setAside or the destroy queue, and
 * each path has to update the lists as well as the tree. Queued objects stay in the tree until
 * flushDestroyed notifies their components, unindexes them and frees them.
 */
#include "engine/core/scene.h"

#include <algorithm>
#include <bit>

namespace gallop {

namespace {

// Erasing in place keeps the order of the rest, so a sorted bucket stays sorted after a removal.
void eraseOne(std::vector<SceneObject*>& v, SceneObject* o) {
  auto it = std::find(v.begin(), v.end(), o);
  if (it != v.end()) v.erase(it);
}

} // namespace

Scene::Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {
  // Room for the objects destroyed in a step and the classes asked about, so that steps do
  // not grow these lists.
  destroyQueue_.reserve(64);
  queued_.reserve(64);
  batch_.reserve(64);
  typeCaches_.reserve(64);
}

Scene::~Scene() { clear(); }

SceneObject& Scene::create(std::string name) {
  auto o = std::make_unique<SceneObject>(*this, std::move(name));
  SceneObject& ref = *o;
  roots_.push_back(std::move(o));
  indexName(ref, {});
  hierarchyChanged();
  return ref;
}

// Numbers the objects depth first, parent before children, so that sorting by preorder_ gives
// hierarchy order. The numbers are reused until hierarchyVersion_ moves on.
void Scene::refreshOrder() {
  if (orderVersion_ == hierarchyVersion_) return;
  int n = 0;
  forEachObject([&n](SceneObject& o) { o.preorder_ = n++; });
  orderVersion_ = hierarchyVersion_;
}

Scene::Bucket* Scene::RecentKeys::find(std::string_view key) const {
  for (const Slot& s : slots)
    if (s.key && *s.key == key) return s.bucket;
  return nullptr;
}

// Slots are overwritten in rotation: with eight of them, the ninth key remembered replaces the
// first. Keeping addresses works because an unordered_map does not move its elements when it
// rehashes.
void Scene::RecentKeys::remember(const std::string& key, Bucket& bucket) {
  slots[next] = Slot{&key, &bucket};
  next = (next + 1) % Slots;
}

// Sorting waits until a lookup needs it, so many insertions in a row cost one sort. An unknown key
// returns nullptr without creating a bucket and is not remembered.
Scene::Bucket* Scene::sortedBucket(BucketMap& map, RecentKeys& recent, std::string_view key) {
  Bucket* found = recent.find(key);
  if (!found) {
    auto it = map.find(key);
    if (it == map.end()) return nullptr;
    recent.remember(it->first, it->second);
    found = &it->second;
  }
  Bucket& b = *found;
  // An insertion sets sortedAt to -1, which never equals hierarchyVersion_ because that starts at
  // 0 and only grows. A rename therefore forces a sort even when the tree itself is unchanged.
  if (b.sortedAt != hierarchyVersion_) {
    refreshOrder();
    std::sort(b.objects.begin(), b.objects.end(), [](const SceneObject* a, const SceneObject* c) {
      return a->preorder_ < c->preorder_;
    });
    b.sortedAt = hierarchyVersion_;
  }
  return &b;
}

SceneObject* Scene::find(std::string_view name) {
  Bucket* b = sortedBucket(byName_, recentNames_, name);
  if (!b) return nullptr;
  // Buckets also hold inactive objects and destroyed ones not yet freed, so both are passed over
  // here.
  for (SceneObject* o : b->objects)
    if (o->alive() && o->activeInHierarchy()) return o;
  return nullptr;
}

SceneObject* Scene::findWithTag(std::string_view tag) {
  Bucket* b = sortedBucket(byTag_, recentTags_, tag);
  if (!b) return nullptr;
  for (SceneObject* o : b->objects)
    if (o->alive() && o->activeInHierarchy()) return o;
  return nullptr;
}

void Scene::findAllWithTag(std::string_view tag, std::vector<SceneObject*>& out) {
  Bucket* b = sortedBucket(byTag_, recentTags_, tag);
  if (!b) return;
  for (SceneObject* o : b->objects)
    if (o->alive() && o->activeInHierarchy()) out.push_back(o);
}

int Scene::countWithTag(std::string_view tag) {
  Bucket* b = sortedBucket(byTag_, recentTags_, tag);
  if (!b) return 0;
  int n = 0;
  for (SceneObject* o : b->objects)
    if (o->alive() && o->activeInHierarchy()) ++n;
  return n;
}

std::vector<std::string> Scene::tags() const {
  std::vector<std::string> out;
  // A bucket outlives its last object, so empty ones are skipped.
  for (auto& [k, b] : byTag_)
    if (!b.objects.empty()) out.push_back(k);
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<Scene::MakeTypeCache>& Scene::typeMakers() {
  static std::vector<MakeTypeCache> makers;
  return makers;
}

std::mutex& Scene::typeMakersLock() {
  static std::mutex lock;
  return lock;
}

// The slot is the maker's index, so the push and the size must be read under one lock or two
// classes could get the same slot.
size_t Scene::nextComponentTypeSlot(MakeTypeCache make) {
  std::lock_guard<std::mutex> hold(typeMakersLock());
  typeMakers().push_back(make);
  return typeMakers().size() - 1;
}

void Scene::prepareForSteps() {
  // Works on a copy so that the lock is not held while the caches are made.
  std::vector<MakeTypeCache> makers;
  {
    std::lock_guard<std::mutex> hold(typeMakersLock());
    makers = typeMakers();
  }
  if (typeCaches_.size() < makers.size()) typeCaches_.resize(makers.size());
  // Rounds up to a power of two, at least 16: 3 components give 16, and 20 give 32.
  const size_t room = std::bit_ceil(std::max<size_t>(components_.size() + 1, 16));
  for (size_t i = 0; i < makers.size(); ++i) {
    if (!typeCaches_[i]) typeCaches_[i] = makers[i]();
    typeCaches_[i]->reserve(room);
  }
  updateHooks_.items.reserve(room);
  lateHooks_.items.reserve(room);
  pendingAwake_.reserve(room);
  components_.reserve(room);
}

void Scene::registerComponent(Component& c) {
  components_.push_back(&c);
  ++componentsVersion_;
  mayStart_ = true;
}

const std::vector<std::uint32_t>& Scene::hookCandidates(bool late) {
  HookList& list = late ? lateHooks_ : updateHooks_;
  if (list.version != componentsVersion_ || list.learned != Component::hooksLearned()) {
    list.items.clear();
    // Room for every component at once (rounded up), so a rebuild seldom allocates.
    if (list.items.capacity() < components_.size())
      list.items.reserve(std::bit_ceil(components_.size()));
    // Null slots are skipped but still counted, so the list holds positions in components_: with a
    // null between two candidates it gets 0 and 2.
    for (size_t i = 0; i < components_.size(); ++i)
      if (const Component* c = components_[i]; c && !(late ? c->noLateUpdate_ : c->noUpdate_))
        list.items.push_back(static_cast<std::uint32_t>(i));
    list.version = componentsVersion_;
    list.learned = Component::hooksLearned();
  }
  return list.items;
}

void Scene::unregisterComponent(Component& c) {
  ++componentsVersion_;
  // The slot is nulled instead of erased so that the other components keep their positions for
  // now; flushDestroyed squeezes the nulls out.
  for (auto& p : components_)
    if (p == &c) p = nullptr;
  compactComponents_ = true;
  std::erase(pendingAwake_, &c);
}

// Call this after the name has changed, passing the old one: the object leaves the old bucket and
// joins the one for its current name.
void Scene::indexName(SceneObject& o, std::string_view oldName) {
  if (auto it = byName_.find(oldName); it != byName_.end()) eraseOne(it->second.objects, &o);
  auto& b = byName_[o.name()];
  b.objects.push_back(&o);
  b.sortedAt = -1;
}

void Scene::indexTag(SceneObject& o, std::string_view oldTag) {
  if (!oldTag.empty()) {
    auto it = byTag_.find(oldTag);
    if (it != byTag_.end()) eraseOne(it->second.objects, &o);
  }
  // Untagged objects have no bucket, so clearing a tag ends here.
  if (o.tag().empty()) return;
  auto& b = byTag_[o.tag()];
  b.objects.push_back(&o);
  b.sortedAt = -1;
}

// Looks the object up by its current name and tag, and covers everything below it. Emptied buckets
// stay in the maps because recent-key slots may point at them.
void Scene::unindex(SceneObject& o) {
  if (auto it = byName_.find(o.name()); it != byName_.end()) eraseOne(it->second.objects, &o);
  if (!o.tag().empty())
    if (auto it = byTag_.find(o.tag()); it != byTag_.end()) eraseOne(it->second.objects, &o);
  for (auto& c : o.components())
    unregisterComponent(*c);
  for (auto& ch : o.children())
    unindex(*ch);
}

namespace {

void addToIndex(Scene& s, SceneObject& o) {
  s.indexName(o, {});
  if (!o.tag().empty()) s.indexTag(o, {});
  for (auto& c : o.components())
    s.registerComponent(*c);
  for (auto& ch : o.children())
    addToIndex(s, *ch);
}

// An inactive object cuts off its whole subtree. Ancestors of the starting object are not checked,
// so that is left to the caller.
void collectUnawoken(SceneObject& o, std::vector<Component*>& out) {
  if (!o.activeSelf()) return;
  for (auto& c : o.components())
    if (!c->awoken_ && c->alive()) out.push_back(c.get());
  for (auto& ch : o.children())
    collectUnawoken(*ch, out);
}

// Parents are notified before children, and onDisable comes before onDestroy. Components that
// never woke get no onDestroy.
void notifyDestroy(SceneObject& o) {
  for (auto& c : o.components()) {
    if (c->enabledNotified_) {
      // Cleared before the callback, so a nested pass would not send onDisable twice.
      c->enabledNotified_ = false;
      c->onDisable();
    }
    if (c->awoken_) c->onDestroy();
  }
  for (auto& ch : o.children())
    notifyDestroy(*ch);
}

} // namespace

// Returns nullptr and changes nothing when the object is not a root of this scene.
std::unique_ptr<SceneObject> Scene::detachRoot(SceneObject& o) {
  auto it =
      std::find_if(roots_.begin(), roots_.end(), [&](const auto& p) { return p.get() == &o; });
  if (it == roots_.end()) return nullptr;
  auto owned = std::move(*it);
  roots_.erase(it);
  unindex(*owned);
  keepRoomFor(*owned);
  hierarchyChanged();
  return owned;
}

void Scene::adoptRoot(std::unique_ptr<SceneObject> o) {
  // The subtree must belong to this scene before its components are registered and queued to wake.
  o->setSceneRecursive(*this);
  SceneObject& ref = *o;
  roots_.push_back(std::move(o));
  addToIndex(*this, ref);
  if (!awakeningHeld_) collectUnawoken(ref, pendingAwake_);
  hierarchyChanged();
}

void Scene::keepRoomFor(const SceneObject& o) {
  // Room in the name and tag lists for an object set aside, so that its return costs nothing.
  auto& byName = byName_[o.name()].objects;
  byName.reserve(byName.capacity() + 1);
  if (!o.tag().empty()) {
    auto& byTag = byTag_[o.tag()].objects;
    byTag.reserve(byTag.capacity() + 1);
  }
  for (const auto& ch : o.children())
    keepRoomFor(*ch);
}

std::unique_ptr<SceneObject> Scene::setAside(SceneObject& o) {
  SceneObject* parent = o.parent();
  if (!parent) return detachRoot(o);
  std::unique_ptr<SceneObject> owned = parent->detachChild(o);
  if (!owned) return nullptr;
  // detachRoot does these two steps itself, so only the child path needs them here.
  unindex(*owned);
  keepRoomFor(*owned);
  return owned;
}

SceneObject& Scene::putBack(std::unique_ptr<SceneObject> o, SceneObject& parent) {
  SceneObject& ref = *o;
  o->setSceneRecursive(*this);
  parent.adoptChild(std::move(o));
  addToIndex(*this, ref);
  // collectUnawoken looks only from this object down, so an inactive parent has to be ruled out
  // here.
  if (!awakeningHeld_ && ref.activeInHierarchy()) collectUnawoken(ref, pendingAwake_);
  ref.bornStep_ = SceneObject::transformStep_; // drawn where it is, as a new object is
  return ref;
}

void Scene::keepCopy(const SceneObject& templ, std::unique_ptr<SceneObject> copy) {
  copies_.push_back(
      KeptCopy{&templ, Handle<SceneObject>(const_cast<SceneObject*>(&templ)), std::move(copy)});
}

std::unique_ptr<SceneObject> Scene::takeCopy(const SceneObject& templ) {
  // The latest kept copy first, so taking one never moves the others.
  for (size_t i = copies_.size(); i-- > 0;) {
    KeptCopy& k = copies_[i];
    // A new template may be given the address of a destroyed one. The handle then reads as none,
    // so the old copy is not handed out for it.
    if (k.templ != &templ || k.alive.get() != &templ) continue;
    std::unique_ptr<SceneObject> copy = std::move(k.copy);
    copies_.erase(copies_.begin() + static_cast<std::ptrdiff_t>(i));
    return copy;
  }
  return nullptr;
}

void Scene::queueDestroy(SceneObject& o) { destroyQueue_.push_back(&o); }

// The count covers the topmost objects freed, not their descendants.
int Scene::flushDestroyed() {
  int n = 0;
  // Destroying may queue more (onDestroy handlers); loop until the queue is empty.
  while (!destroyQueue_.empty()) {
    queued_.clear();
    // Swapping leaves destroyQueue_ empty to collect what the handlers queue, which the next pass
    // takes up, and both vectors keep their capacity.
    queued_.swap(destroyQueue_);
    // Every pointer queued is valid until the batch is freed below. An object whose ancestor
    // is also queued goes with that ancestor, so it is left out of the batch.
    batch_.clear();
    for (SceneObject* o : queued_) {
      bool underQueued = false;
      for (SceneObject* p = o->parent(); p && !underQueued; p = p->parent())
        underQueued = std::find(queued_.begin(), queued_.end(), p) != queued_.end();
      if (!underQueued) batch_.push_back(o);
    }
    // Sorting by address brings duplicates together for unique. If A is queued twice along with
    // its child B, the batch ends up as A alone. Callbacks therefore run in address order, not in
    // the order of the destroy calls.
    std::sort(batch_.begin(), batch_.end());
    batch_.erase(std::unique(batch_.begin(), batch_.end()), batch_.end());
    // Notify first and free afterwards, so that objects made by onDestroy handlers can
    // never take the address of one that is still to be freed.
    for (SceneObject* o : batch_)
      notifyDestroy(*o);
    for (SceneObject* o : batch_) {
      // Must come before the object is freed, since unindex reads its name, tag, components and
      // children.
      unindex(*o);
      if (SceneObject* p = o->parent()) {
        // The returned owner is discarded, which frees the object and its subtree.
        p->detachChild(*o);
      } else {
        auto it =
            std::find_if(roots_.begin(), roots_.end(), [&](const auto& r) { return r.get() == o; });
        if (it != roots_.end()) roots_.erase(it);
      }
      hierarchyChanged();
      ++n;
    }
  }
  batch_.clear();
  if (compactComponents_) {
    std::erase(components_, nullptr);
    compactComponents_ = false;
  }
  return n;
}

void Scene::clear() {
  // Marks all the roots before the first callback, so no handler runs while some roots are still
  // unmarked.
  for (auto& r : roots_)
    r->markDestroyed();
  for (auto& r : roots_)
    notifyDestroy(*r);
  roots_.clear();
  copies_.clear(); // never woken: they go without callbacks
  components_.clear();
  ++componentsVersion_;
  pendingAwake_.clear();
  // These slots point into the two maps, so they are forgotten before the maps are emptied.
  recentNames_.forget();
  recentTags_.forget();
  byName_.clear();
  byTag_.clear();
  destroyQueue_.clear();
  hierarchyChanged();
}

} // namespace gallop
