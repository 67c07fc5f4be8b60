#pragma once
// Scenes: the build list and scene loading, plain and asynchronous, plus the persistent
// scene that holds objects marked to survive loads.

#include "engine/core/scene.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gallop {

// Fills a fresh scene with its objects and settings.
using SceneBuilder = std::function<void(Scene&)>;

// An asynchronous load. Progress climbs while the scene is prepared and holds at exactly
// 0.9 until activation is allowed; the scene then switches at the end of that frame.
class AsyncLoad {
public:
  // 0 to 1; exactly 0.9f while the prepared scene waits for activation.
  float progress() const { return progress_; }
  // True once the loaded scene has become the active scene.
  bool isDone() const { return done_; }
  // While false the prepared scene waits at 0.9 (default true).
  bool allowSceneActivation = true;

private:
  friend class Scenes;
  int index_ = -1;
  int stepsDone_ = 0;
  float progress_ = 0.0f;
  bool done_ = false;
  bool failed_ = false;
  std::unique_ptr<Scene> prepared_;
};

class Scenes {
public:
  Scenes();
  ~Scenes();

  // Adds a scene to the build list.
  void add(int index, std::string name, SceneBuilder builder);
  // Number of scenes in the build list.
  int count() const { return static_cast<int>(list_.size()); }
  // The build index of a name, or -1.
  int indexOf(std::string_view name) const;
  // True when the build list has a scene at this index.
  bool has(int index) const { return entry(index) != nullptr; }

  // Loads a scene at the end of this frame; an unknown name or index logs an error and
  // the current scene stays. Returns false for an unknown scene.
  bool load(std::string_view name);
  bool load(int index);
  // Starts an asynchronous load; returns none (and logs) for an unknown scene.
  [[nodiscard]] std::shared_ptr<AsyncLoad> loadAsync(std::string_view name);
  [[nodiscard]] std::shared_ptr<AsyncLoad> loadAsync(int index);
  // Builds and activates a scene at once (hosts use this for the first scene and tests
  // use it for fixtures). Returns false for an unknown scene.
  [[nodiscard]] bool loadNow(int index);
  // Makes `scene` the active scene at once (tests build fixture scenes by hand).
  void setActive(std::unique_ptr<Scene> scene);

  // The active scene (an empty placeholder before the first load).
  Scene& active() { return *active_; }
  // Holds objects marked to survive loads.
  Scene& persistent() { return *persistent_; }
  // Name and build index of the active scene.
  const std::string& activeName() const { return active_->name(); }
  int activeIndex() const { return active_->buildIndex(); }
  // Moves a root object (and its subtree) to the persistent scene.
  void keepAcrossLoads(SceneObject& root);

  // Called by the engine each frame: advances asynchronous loads.
  void stepLoads();
  // Called by the engine at the end of the frame: performs a pending switch. Returns true
  // when the active scene changed.
  bool applyPendingSwitch();
  // Called after every switch (the preferences store saves here).
  std::function<void(Scene&)> onSceneLoaded;

private:
  struct Entry {
    int index;
    std::string name;
    SceneBuilder builder;
  };
  const Entry* entry(int index) const;
  std::unique_ptr<Scene> build(const Entry& e);
  void activate(std::unique_ptr<Scene> scene);

  std::vector<Entry> list_;
  std::unique_ptr<Scene> active_;
  std::unique_ptr<Scene> persistent_;
  std::optional<int> pendingPlain_;
  std::vector<std::shared_ptr<AsyncLoad>> loads_;
};

} // namespace gallop
