// One engine frame of a scene the size of a race: 600 scene objects (many nested), 60
// components that move something every frame, 6 moving bodies sweeping through 40 colliders
// (solid obstacles and booster triggers), 5 tag searches and 36 preference reads per frame,
// a re-armed deferred call and a frame-stepped routine. BM_Frame measures Engine::step(1/60);
// the other benchmarks isolate the physics pass and the lookups. The "allocs" counter is the
// number of heap allocations per frame (per iteration); per-frame paths should keep it at 0.
//
// Run: core_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "engine/core/routine.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "engine/runtime/engine.h"

#include "bench/alloc_counter.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace gallop;

constexpr float FrameSeconds = 1.0f / 60.0f;
constexpr int ObjectCount = 600;
constexpr int MoverCount = 60;
constexpr int HorseCount = 6;
constexpr int SolidCount = 34;
constexpr int TriggerCount = 6;
constexpr int PrefReadsPerFrame = 36;
constexpr float TrackLength = 200.0f; // metres the horses run back and forth along -z
constexpr float HorseSpeed = 14.0f;   // metres per second
// Frames for two laps out and back: the pattern of contacts repeats after one.
constexpr int WarmUpFrames = static_cast<int>(4.0f * TrackLength / HorseSpeed / FrameSeconds) + 1;

// The tags the board looks up every frame, as the race's managers do.
constexpr std::string_view SearchTags[] = {"Enemy", "Boost", "Horse", "Waypoint", "Win"};

// Moves its object toward a target and swaps to the other end when it arrives.
class Mover : public ComponentOf<Mover> {
public:
  Vec3 from{0.0f};    // one end of the path, local space
  Vec3 to{0.0f};      // the other end, local space
  float speed = 3.0f; // metres per second
  bool turns = false; // also faces the way it goes (costs a lookAt)

  void update() override {
    SceneObject& o = object();
    Vec3 target = goingOut_ ? to : from;
    Vec3 next = moveTowards(o.localPosition(), target, speed * engine().time.deltaTime);
    o.setLocalPosition(next);
    if (next == target) goingOut_ = !goingOut_;
    if (turns) o.lookAt(o.position() + (target - next) + Vec3(0.0f, 0.0f, 0.001f));
  }

private:
  bool goingOut_ = true;
};

// Runs a horse back and forth along the track so it keeps sweeping through the colliders.
class Runner : public ComponentOf<Runner> {
public:
  float speed = HorseSpeed; // metres per second

  void update() override {
    SceneObject& o = object();
    Vec3 p = o.position();
    p.z += (forward_ ? -speed : speed) * engine().time.deltaTime;
    if (p.z < -TrackLength) forward_ = false;
    if (p.z > 0.0f) forward_ = true;
    o.setPosition(p);
  }
  void onTriggerEnter(SceneObject&) override { ++boosts; }
  void onCollisionEnter(SceneObject&) override { ++hits; }
  long boosts = 0;
  long hits = 0;

private:
  bool forward_ = true;
};

// What a results board does every frame: counts tagged objects and reads the riders' names
// and the switches from the preferences.
class Board : public ComponentOf<Board> {
public:
  void update() override {
    found = 0;
    for (std::string_view tag : SearchTags) {
      engine().findAllWithTag(tag, scratch_);
      found += scratch_.size();
    }
    static constexpr std::string_view NameKeys[] = {"player0name", "player1name", "player2name",
                                                    "player3name", "player4name", "player5name"};
    static constexpr std::string_view IntKeys[] = {"sound", "music", "sand"};
    Prefs& p = engine().prefs();
    chars = 0;
    for (int i = 0; i < PrefReadsPerFrame / 2; ++i) {
      chars += p.getString(NameKeys[i % 6], "player ?").size();
      chars += static_cast<size_t>(p.getInt(IntKeys[i % 3], 0));
    }
  }
  size_t found = 0;
  size_t chars = 0;

private:
  std::vector<SceneObject*> scratch_;
};

// Re-arms a deferred call every half second and keeps a blinking routine running, as the
// panels and boosters do.
class Ticker : public ComponentOf<Ticker> {
public:
  void start() override {
    invokeLater("Tick", 0.5f);
    startRoutine(std::make_unique<LambdaRoutine<Blink>>(Blink{this}));
  }
  bool invoke(std::string_view method) override {
    if (method != "Tick") return false;
    ++ticks;
    invokeLater("Tick", 0.5f);
    return true;
  }
  long ticks = 0;
  long blinks = 0;

private:
  struct Blink {
    Ticker* self;
    bool operator()() const {
      ++self->blinks;
      return true;
    }
  };
};

// A scene of race size. Every object counts toward ObjectCount.
struct RaceSizedScene {
  Engine engine;
  int objects = 0;
  std::vector<Runner*> runners;

  RaceSizedScene() {
    engine.prefs().setInt("sound", 1);
    engine.prefs().setInt("music", 0);
    engine.prefs().setInt("sand", 2);
    for (int i = 0; i < 6; ++i)
      engine.prefs().setString("player" + std::to_string(i) + "name",
                               "Rider number " + std::to_string(i));

    auto scene = std::make_unique<Scene>("sand", 2);
    Scene& s = *scene;

    // Six horses in their lanes, each a body with a box and a small model tree.
    for (int h = 0; h < HorseCount; ++h) {
      SceneObject& horse = create(s, "Horse" + std::to_string(h));
      horse.setTag("Horse");
      horse.setPosition(
          {-7.5f + 3.0f * static_cast<float>(h), 0.5f, -10.0f * static_cast<float>(h)});
      horse.add<Body>();
      auto& box = horse.add<Collider>();
      box.size = {1.0f, 1.5f, 2.2f};
      runners.push_back(&horse.add<Runner>());
      SceneObject& body = child(horse, "Body");
      child(body, "Head");
      child(body, "Jockey");
    }

    // Obstacles across the lanes and boosters between them.
    for (int i = 0; i < SolidCount; ++i) {
      SceneObject& o = create(s, "Enemy" + std::to_string(i));
      o.setTag("Enemy");
      o.setPosition(
          {-7.5f + 3.0f * static_cast<float>(i % 6), 0.4f, -12.0f - 5.5f * static_cast<float>(i)});
      auto& c = o.add<Collider>();
      c.size = {1.8f, 0.8f, 0.3f};
    }
    for (int i = 0; i < TriggerCount; ++i) {
      SceneObject& o = create(s, "Boost" + std::to_string(i));
      o.setTag("Boost");
      o.setPosition(
          {-7.5f + 3.0f * static_cast<float>(i), 0.1f, -30.0f - 25.0f * static_cast<float>(i)});
      auto& c = o.add<Collider>();
      c.isTrigger = true;
      c.size = {2.0f, 0.5f, 2.0f};
    }
    SceneObject& win = create(s, "Finish");
    win.setTag("Win");
    win.setPosition({0.0f, 0.0f, -TrackLength});

    // Sixty moving things: markers, flags and crowd figures, half of them nested.
    for (int m = 0; m < MoverCount; ++m) {
      SceneObject& holder = create(s, "Marker" + std::to_string(m));
      holder.setPosition({12.0f, 0.0f, -3.0f * static_cast<float>(m)});
      SceneObject& target = (m % 2 == 0) ? holder : child(holder, "Flag");
      auto& mv = target.add<Mover>();
      mv.from = target.localPosition();
      mv.to = mv.from + Vec3(0.0f, 0.0f, -6.0f);
      mv.speed = 2.0f + 0.1f * static_cast<float>(m);
      mv.turns = (m % 3 == 0);
    }

    // Waypoints along the track, each with a marker below.
    SceneObject& waypoints = create(s, "Waypoints");
    for (int w = 0; w < 50; ++w) {
      SceneObject& p = child(waypoints, "Point" + std::to_string(w));
      p.setTag("Waypoint");
      p.setLocalPosition({0.0f, 0.0f, -4.0f * static_cast<float>(w)});
      child(p, "Marker");
    }

    // The board and the ticker on a game-state object kept across loads.
    SceneObject& state = create(s, "GameState");
    state.add<Board>();
    state.add<Ticker>();

    // Scenery up to the object count: props three deep.
    int prop = 0;
    while (objects < ObjectCount) {
      SceneObject& root = create(s, "Prop" + std::to_string(prop++));
      root.setPosition({-20.0f, 0.0f, -2.0f * static_cast<float>(prop)});
      for (int k = 0; k < 3 && objects < ObjectCount; ++k) {
        SceneObject& c = child(root, "Part");
        if (objects < ObjectCount) child(c, "Leaf");
      }
    }

    engine.scenes.setActive(std::move(scene));
    engine.scenes.keepAcrossLoads(state);
    // Wake everything and let every vector grow to its working size: two full laps, so the
    // busiest moment of contacts has been seen.
    for (int i = 0; i < WarmUpFrames; ++i)
      engine.step(FrameSeconds);
  }

private:
  SceneObject& create(Scene& s, std::string name) {
    ++objects;
    return s.create(std::move(name));
  }
  SceneObject& child(SceneObject& parent, std::string name) {
    ++objects;
    return parent.addChild(std::move(name));
  }
};

void reportAllocations(benchmark::State& state, long before) {
  state.counters["allocs"] = benchmark::Counter(
      static_cast<double>(bench::allocations.load() - before), benchmark::Counter::kAvgIterations);
}

void BM_Frame(benchmark::State& state) {
  RaceSizedScene race;
  if (race.objects != ObjectCount) state.SkipWithError("scene has the wrong object count");
  const long before = bench::allocations.load();
  for (auto _ : state)
    race.engine.step(FrameSeconds);
  reportAllocations(state, before);
  long hits = 0, boosts = 0;
  for (Runner* r : race.runners) {
    hits += r->hits;
    boosts += r->boosts;
  }
  // A frame that never touches a collider would measure an idle physics pass.
  if (hits == 0 || boosts == 0) state.SkipWithError("the horses met no collider");
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);

// The physics pass alone, over the same scene (the horses stand still between passes, so
// this is the cost of the sweep tests without new contacts).
void BM_PhysicsPass(benchmark::State& state) {
  RaceSizedScene race;
  Engine& e = race.engine;
  const long before = bench::allocations.load();
  for (auto _ : state)
    e.physics.step(e.scenes.active(), &e.scenes.persistent());
  reportAllocations(state, before);
}
BENCHMARK(BM_PhysicsPass)->Unit(benchmark::kMicrosecond);

// The five tag searches and one name lookup, over the same scene.
void BM_Lookups(benchmark::State& state) {
  RaceSizedScene race;
  Engine& e = race.engine;
  std::vector<SceneObject*> out;
  out.reserve(64);
  const long before = bench::allocations.load();
  for (auto _ : state) {
    for (std::string_view tag : SearchTags) {
      e.findAllWithTag(tag, out);
      benchmark::DoNotOptimize(out.data());
    }
    benchmark::DoNotOptimize(e.find("GameState"));
  }
  reportAllocations(state, before);
}
BENCHMARK(BM_Lookups);

} // namespace

BENCHMARK_MAIN();
