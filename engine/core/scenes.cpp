#include "engine/core/scenes.h"

#include "engine/core/log.h"

#include <algorithm>

namespace gallop {

namespace {
// Steps an asynchronous load takes to prepare a scene before it holds at 0.9: 0.15 s of
// the 60-a-second clock, so a loading bar is seen filling at any display rate.
constexpr int PrepareSteps = 9;
constexpr float HoldProgress = 0.9f;
} // namespace

Scenes::Scenes()
    : active_(std::make_unique<Scene>("", -1)),
      persistent_(std::make_unique<Scene>("DontDestroyOnLoad", -1)) {}

Scenes::~Scenes() {
  loads_.clear();
  active_.reset();
  persistent_.reset();
}

void Scenes::add(int index, std::string name, SceneBuilder builder) {
  std::erase_if(list_, [index](const Entry& e) { return e.index == index; });
  list_.push_back(Entry{index, std::move(name), std::move(builder)});
  std::sort(list_.begin(), list_.end(),
            [](const Entry& a, const Entry& b) { return a.index < b.index; });
}

int Scenes::indexOf(std::string_view name) const {
  for (auto& e : list_)
    if (e.name == name) return e.index;
  return -1;
}

const Scenes::Entry* Scenes::entry(int index) const {
  for (auto& e : list_)
    if (e.index == index) return &e;
  return nullptr;
}

bool Scenes::load(std::string_view name) {
  int index = indexOf(name);
  if (index < 0) {
    Log::error("scene '" + std::string(name) + "' is not in the build list; staying in '" +
               active_->name() + "'");
    return false;
  }
  return load(index);
}

bool Scenes::load(int index) {
  if (!entry(index)) {
    Log::error("scene index " + std::to_string(index) + " is not in the build list; staying in '" +
               active_->name() + "'");
    return false;
  }
  pendingPlain_ = index;
  return true;
}

std::shared_ptr<AsyncLoad> Scenes::loadAsync(std::string_view name) {
  int index = indexOf(name);
  if (index < 0) {
    Log::error("scene '" + std::string(name) + "' is not in the build list; staying in '" +
               active_->name() + "'");
    return nullptr;
  }
  return loadAsync(index);
}

std::shared_ptr<AsyncLoad> Scenes::loadAsync(int index) {
  if (!entry(index)) {
    Log::error("scene index " + std::to_string(index) + " is not in the build list; staying in '" +
               active_->name() + "'");
    return nullptr;
  }
  auto load = std::make_shared<AsyncLoad>();
  load->index_ = index;
  loads_.push_back(load);
  return load;
}

std::unique_ptr<Scene> Scenes::build(const Entry& e) {
  auto scene = std::make_unique<Scene>(e.name, e.index);
  scene->awakeningHeld_ = true;
  if (e.builder) e.builder(*scene);
  return scene;
}

bool Scenes::loadNow(int index) {
  const Entry* e = entry(index);
  if (!e) {
    Log::error("scene index " + std::to_string(index) + " is not in the build list");
    return false;
  }
  activate(build(*e));
  return true;
}

void Scenes::setActive(std::unique_ptr<Scene> scene) {
  scene->awakeningHeld_ = true;
  activate(std::move(scene));
}

void Scenes::activate(std::unique_ptr<Scene> scene) {
  active_->clear();
  active_ = std::move(scene);
  // prepare() for the components the scene was built with, in scene order, while the
  // scene's awakening is still held. What they put aside leaves gaps in the component
  // list, which every pass skips and the end of the first frame closes.
  const auto& built = active_->components();
  for (size_t i = 0, n = built.size(); i < n; ++i)
    if (Component* c = built[i]; c && c->isActiveAndEnabled()) c->prepare();
  active_->awakeningHeld_ = false;
  active_->prepareForSteps();
  persistent_->prepareForSteps();
  // Every component on an active object wakes at the start of the next frame, in scene order.
  active_->pendingAwake_.clear();
  for (Component* c : active_->components())
    if (c && c->alive() && c->object().activeInHierarchy() && !c->awoken_)
      active_->pendingAwake_.push_back(c);
  if (onSceneLoaded) onSceneLoaded(*active_);
}

void Scenes::keepAcrossLoads(SceneObject& root) {
  if (root.parent()) {
    Log::warning("only root objects can survive scene loads: '" + root.name() + "'");
    return;
  }
  root.survivesLoads_ = true;
  Scene& from = root.scene();
  if (&from == persistent_.get()) return;
  auto owned = from.detachRoot(root);
  if (!owned) return;
  bool held = persistent_->awakeningHeld_;
  persistent_->awakeningHeld_ = true; // already-woken components keep their state
  persistent_->adoptRoot(std::move(owned));
  persistent_->awakeningHeld_ = held;
  // Components that had not woken yet still wake.
  for (Component* c : persistent_->components())
    if (c && c->alive() && !c->awoken_ && c->object().activeInHierarchy() &&
        std::find(persistent_->pendingAwake_.begin(), persistent_->pendingAwake_.end(), c) ==
            persistent_->pendingAwake_.end())
      persistent_->pendingAwake_.push_back(c);
  // They no longer wake with the scene they left.
  for (Component* c : persistent_->components())
    std::erase(from.pendingAwake_, c);
}

void Scenes::stepLoads() {
  for (auto& l : loads_) {
    if (l->done_ || l->failed_) continue;
    if (l->stepsDone_ < PrepareSteps) {
      ++l->stepsDone_;
      if (l->stepsDone_ == PrepareSteps) {
        const Entry* e = entry(l->index_);
        if (!e) {
          l->failed_ = true;
          continue;
        }
        l->prepared_ = build(*e);
        l->progress_ = HoldProgress;
      } else {
        l->progress_ = HoldProgress * static_cast<float>(l->stepsDone_) / PrepareSteps;
      }
    }
  }
}

bool Scenes::applyPendingSwitch() {
  // An asynchronous load that is prepared and allowed to activate wins over a plain one.
  for (auto& l : loads_) {
    if (l->prepared_ && l->allowSceneActivation && !l->done_) {
      auto scene = std::move(l->prepared_);
      l->progress_ = 1.0f;
      l->done_ = true;
      pendingPlain_.reset();
      // Other loads end with the scene that started them.
      auto keep = l;
      loads_.clear();
      activate(std::move(scene));
      return true;
    }
  }
  if (pendingPlain_) {
    int index = *pendingPlain_;
    pendingPlain_.reset();
    loads_.clear();
    const Entry* e = entry(index);
    if (!e) return false;
    activate(build(*e));
    return true;
  }
  return false;
}

} // namespace gallop
