/*
 * Steps a real engine with a fixed time step and checks what game code can observe: callback
 * order, destruction, scene loading, lookups, copying, timing, transforms and component queries.
 * Many tests build a scene, hand it over with setActive and then step frame by frame. The
 * hand-over moves only the owning pointer, so references taken while building still name the same
 * objects. A recording component writes labelled entries into a vector for the test to compare.
 * That vector is declared before the engine, because locals are destroyed in reverse order.
 */
#include "engine/core/log.h"
#include "engine/core/registered.h"
#include "engine/core/routine.h"
#include "engine/runtime/engine.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace gallop;

namespace {

constexpr float Dt = 1.0f / 60.0f;

// Records every callback it receives, tagged with its label.
class Spy : public ComponentOf<Spy> {
public:
  // Read each time a callback fires, so a test can set it after add() and still see it on the
  // awake entry.
  std::string label;
  // Not owned, and must outlive the component. While it is null, callbacks leave no trace, which
  // lets a test skip the ones it does not care about.
  std::vector<std::string>* log = nullptr;
  void awake() override { rec("awake"); }
  void onEnable() override { rec("enable"); }
  void start() override { rec("start"); }
  void update() override { rec("update"); }
  void lateUpdate() override { rec("late"); }
  void onDisable() override { rec("disable"); }
  void onDestroy() override { rec("destroy"); }
  // Receives the names passed to invokeLater. It accepts any name, so the log alone shows which
  // deferred calls arrived.
  bool invoke(std::string_view m) override {
    rec("invoke:" + std::string(m));
    return true;
  }

private:
  // Entries read "label.callback", for example "a.awake", so several spies can share one log and
  // their relative order can be compared.
  void rec(const std::string& what) {
    if (log) log->push_back(label + "." + what);
  }
};

std::unique_ptr<Scene> sceneWith(const char* name = "fixture", int index = 0) {
  return std::make_unique<Scene>(name, index);
}

} // namespace

TEST(Lifecycle, OrderWithinFramesAndComponentsAddedDuringAFrame) {
  std::vector<std::string> log; // outlives the engine, which reports teardown into it
  Engine e;
  auto s = sceneWith();
  auto& obj = s->create("A");
  auto& a = obj.add<Spy>();
  a.label = "a";
  a.log = &log;
  e.scenes.setActive(std::move(s));
  EXPECT_TRUE(log.empty()) << "nothing wakes before the first frame";

  e.step(Dt);
  EXPECT_EQ(log,
            (std::vector<std::string>{"a.awake", "a.enable", "a.start", "a.update", "a.late"}));

  // A component added during update wakes and starts in the next frame, not this one.
  log.clear();
  // Adds one Spy from inside its own update. The done flag matters because update runs again in
  // the following frame, where a second Spy would spoil the expected log.
  class Adder : public ComponentOf<Adder> {
  public:
    std::vector<std::string>* log = nullptr;
    bool done = false;
    void update() override {
      if (done) return;
      done = true;
      // The label and log are set after add() returns, yet the next frame's log holds b.awake, so
      // add() itself must not wake the new component.
      auto& b = object().add<Spy>();
      b.label = "b";
      b.log = log;
    }
  };
  auto& adder = obj.add<Adder>();
  adder.log = &log;
  e.step(Dt); // adder wakes and runs its update, adding b
  // Adder was added between frames, so it wakes and updates within this step. The Spy it creates
  // in that update leaves no entry yet.
  EXPECT_EQ(log, (std::vector<std::string>{"a.update", "a.late"}));
  log.clear();
  e.step(Dt);
  // The frame works in phases across components: b wakes and starts before any update, then both
  // update, then both get lateUpdate. Within a phase a comes before b, the order in which they
  // were added.
  EXPECT_EQ(log, (std::vector<std::string>{"b.awake", "b.enable", "b.start", "a.update", "b.update",
                                           "a.late", "b.late"}));
}

TEST(Lifecycle, InactiveObjectsGetNoCallbacksUntilActivated) {
  std::vector<std::string> log; // outlives the engine, which reports teardown into it
  Engine e;
  auto s = sceneWith();
  auto& parent = s->create("P");
  auto& child = parent.addChild("C");
  auto& spy = child.add<Spy>();
  spy.label = "c";
  spy.log = &log;
  // Only the parent is switched off. The child counts as inactive through it, and its Spy is not
  // even woken when the first frame runs.
  parent.setActive(false);
  e.scenes.setActive(std::move(s));
  e.step(Dt);
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(child.activeInHierarchy());
  parent.setActive(true);
  e.step(Dt);
  // The whole first-time sequence was held back and now runs in one frame, in the same order as
  // for an object that was active from the start.
  EXPECT_EQ(log,
            (std::vector<std::string>{"c.awake", "c.enable", "c.start", "c.update", "c.late"}));
  log.clear();
  parent.setActive(false);
  // No step comes between setActive(false) and this check, so onDisable runs inside the call
  // rather than at the next frame.
  EXPECT_EQ(log, (std::vector<std::string>{"c.disable"}));
}

TEST(Destroy, TakesEffectAtEndOfFrameAndHandlesReadNoneAtOnce) {
  std::vector<std::string> log; // outlives the engine, which reports teardown into it
  Engine e;
  auto s = sceneWith();
  auto& victim = s->create("Victim");
  victim.setTag("Enemy");
  auto& spy = victim.add<Spy>();
  spy.label = "v";
  spy.log = &log;
  // Both kinds of handle are taken before the destroy, one to the object and one to its component,
  // since destroying the object must empty both.
  Handle<SceneObject> h(&victim);
  Handle<Spy> hs(&spy);
  e.scenes.setActive(std::move(s));
  e.step(Dt);

  e.destroy(victim);
  EXPECT_FALSE(h) << "a handle reads as none from the moment destroy is called";
  EXPECT_FALSE(hs);
  EXPECT_EQ(e.findWithTag("Enemy"), nullptr);
  EXPECT_EQ(e.find("Victim"), nullptr);
  // Cleared after destroy(), so the two entries expected below can only come from the next step.
  // The object is thus hidden from handles and lookups while its callbacks are still to come.
  log.clear();
  e.step(Dt);
  EXPECT_EQ(log, (std::vector<std::string>{"v.disable", "v.destroy"}))
      << "no update after destroy; onDestroy at the end of the frame";
  EXPECT_TRUE(e.scenes.active().roots().empty());
}

namespace {
// The first instance to claim keeps the registration; a later claimant's object is destroyed. The
// slot is static and so shared by every engine in the process, which is why it must empty itself
// when its holder dies.
class Keeper : public ComponentOf<Keeper> {
public:
  static inline RegisteredInstance<Keeper> Instance;
  void awake() override { Instance.claim(*this); }
};
// The opposite rule: each awake replaces the holder, so the last one to wake is registered.
class Latest : public ComponentOf<Latest> {
public:
  static inline RegisteredInstance<Latest> instance;
  void awake() override { instance.overwrite(*this); }
};
} // namespace

TEST(Registration, BothRulesAcrossASceneReload) {
  Engine e;
  // The function builds the scene's contents for each load, so the reload below gets new objects
  // with the same names.
  e.scenes.add(0, "one", [](Scene& s) {
    s.create("K1").add<Keeper>();
    s.create("K2").add<Keeper>();
    s.create("L1").add<Latest>();
    s.create("L2").add<Latest>();
  });
  ASSERT_TRUE(e.scenes.loadNow(0));
  e.step(Dt);
  ASSERT_NE(Keeper::Instance.get(), nullptr);
  EXPECT_EQ(Keeper::Instance->object().name(), "K1");
  EXPECT_EQ(e.find("K2"), nullptr) << "the newcomer destroyed its own object";
  EXPECT_EQ(Latest::instance->object().name(), "L2");

  // Reload: the old registrations died with their scene, so the new scene's first wins.
  e.scenes.load("one");
  // This step swaps the scenes. The old objects are gone and the new ones have not woken yet, so
  // for one frame nobody is registered.
  e.step(Dt);
  EXPECT_EQ(Keeper::Instance.get(), nullptr) << "the registration died with the scene";
  e.step(Dt);
  ASSERT_NE(Keeper::Instance.get(), nullptr);
  // Compares addresses rather than names, which shows that the registration points at the K1 now
  // in the scene and not at a leftover of the first load.
  EXPECT_EQ(e.find("K1"), &Keeper::Instance->object());
}

TEST(Lookups, SkipInactiveAndKeepHierarchyOrder) {
  Engine e;
  auto s = sceneWith();
  auto& root = s->create("Root");
  auto& a = root.addChild("A");
  auto& b = s->create("B");
  auto& c = root.addChild("C"); // hierarchy order: Root, A, C, B
  for (SceneObject* o : {&a, &b, &c})
    o->setTag("Enemy");
  // An untagged second "A", placed after the first in hierarchy order. It becomes the answer to
  // find("A") only once the first is inactive.
  auto& dupe = s->create("A");
  e.scenes.setActive(std::move(s));

  std::vector<SceneObject*> found;
  e.findAllWithTag("Enemy", found);
  // Depth first, children before the next root: C precedes B although B was created earlier. No
  // frame has run, so lookups do not depend on objects having woken.
  EXPECT_EQ(found, (std::vector<SceneObject*>{&a, &c, &b}));
  a.setActive(false);
  // The vector still holds three results here and two are expected after, so the call replaces the
  // contents instead of appending.
  e.findAllWithTag("Enemy", found);
  EXPECT_EQ(found, (std::vector<SceneObject*>{&c, &b}));
  EXPECT_EQ(e.find("A"), &dupe) << "the first active match";
  // Hides C through its parent. A was already off, which leaves B as the single active "Enemy".
  root.setActive(false);
  EXPECT_EQ(e.findWithTag("Enemy"), &b);
  EXPECT_EQ(e.scenes.active().countWithTag("Enemy"), 1);
}

namespace {

// A template kept out of sight: "hay" (tag Enemy) under a hidden "Templates", with one
// child "bale" at (1, 2, 3) that carries a Spy.
SceneObject& addTemplate(Scene& s) {
  auto& templates = s.create("Templates");
  // Hides "hay" through its parent and leaves its own flag alone, so a copy placed outside this
  // parent is active at once.
  templates.setActive(false);
  auto& t = templates.addChild("hay");
  t.setTag("Enemy");
  auto& part = t.addChild("bale");
  part.setLocalPosition({1, 2, 3});
  part.add<Spy>();
  return t;
}

} // namespace

TEST(Instantiate, DeepCopiesChildrenAndSettings) {
  Engine e;
  auto s = sceneWith();
  auto& t = addTemplate(*s);
  auto& spy = *t.children()[0]->get<Spy>();
  spy.label = "copied";
  e.scenes.setActive(std::move(s));
  e.step(Dt);

  // Quat takes w first, so (1, 0, 0, 0) is no rotation and child offsets are simply added to the
  // copy's position.
  SceneObject& copy = e.instantiate(t, {10, 0, 5}, Quat(1, 0, 0, 0));
  EXPECT_EQ(copy.tag(), "Enemy");
  EXPECT_EQ(copy.position(), Vec3(10, 0, 5));
  ASSERT_EQ(copy.children().size(), 1u);
  // The copy's position (10, 0, 5) plus the child's local (1, 2, 3).
  EXPECT_EQ(copy.children()[0]->position(), Vec3(11, 2, 8));
  ASSERT_NE(copy.children()[0]->get<Spy>(), nullptr);
  EXPECT_EQ(copy.children()[0]->get<Spy>()->label, "copied");
  EXPECT_EQ(e.findWithTag("Enemy"), &copy) << "the template stays hidden";
}

namespace {

// Makes copies of a template ahead when its scene is activated, and notes when it did.
class CopyMaker : public ComponentOf<CopyMaker> {
public:
  // A handle rather than a pointer: if the template has been destroyed, get() gives null and
  // prepare makes no copies.
  Handle<SceneObject> templ;
  int count = 0;
  std::vector<std::string>* log = nullptr;
  // Runs while the scene is being activated, ahead of awake and of any frame.
  void prepare() override {
    if (log) log->push_back("maker.prepare");
    if (SceneObject* t = templ.get()) world().prepareCopies(*t, count);
  }
  void awake() override {
    if (log) log->push_back("maker.awake");
  }
};

} // namespace

TEST(Instantiate, CopiesMadeAheadActAsFreshOnes) {
  std::vector<std::string> log;
  Engine e;
  auto s = sceneWith();
  auto& t = addTemplate(*s);
  auto& spy = *t.children()[0]->get<Spy>();
  // Copies take over this log pointer along with the other settings, which is how their callbacks
  // reach the vector without being wired up one by one.
  spy.log = &log;
  auto& maker = s->create("Maker").add<CopyMaker>();
  maker.templ.reset(&t);
  // Fewer than the three copies requested below, so the test covers both taking a prepared copy
  // and running out of them.
  maker.count = 2;
  maker.log = &log;
  e.scenes.setActive(std::move(s));
  // The absence of "maker.awake" matters as much as the entry itself: activation prepares, but
  // waking still waits for a step.
  ASSERT_EQ(log, std::vector<std::string>{"maker.prepare"}) << "prepared before any frame";
  EXPECT_EQ(e.scenes.active().countWithTag("Enemy"), 0) << "copies made ahead stay out of sight";
  EXPECT_EQ(e.find("hay(Clone)"), nullptr);
  e.step(Dt);
  log.clear();

  // Two copies come from those made ahead and the third is made fresh: all three alike.
  std::vector<SceneObject*> copies;
  for (int i = 0; i < 3; ++i) {
    copies.push_back(&e.instantiate(t, {10.0f * static_cast<float>(i), 0, 5}, Quat(1, 0, 0, 0)));
    // Labels are given after instantiate() returns, and the awake entries below carry them. A copy
    // that woke inside the call would have logged the template's empty label.
    copies.back()->children()[0]->get<Spy>()->label = "copy" + std::to_string(i);
  }
  EXPECT_EQ(e.scenes.active().countWithTag("Enemy"), 3);
  for (int i = 0; i < 3; ++i) {
    SceneObject& c = *copies[static_cast<size_t>(i)];
    EXPECT_EQ(c.name(), "hay(Clone)");
    EXPECT_EQ(c.parent(), nullptr);
    ASSERT_EQ(c.children().size(), 1u);
    // For i = 2 the root stands at x = 20 and its child at 21. A prepared copy must be placed just
    // as a fresh one is.
    EXPECT_EQ(c.children()[0]->position(), Vec3(10.0f * static_cast<float>(i) + 1, 2, 8));
  }
  EXPECT_EQ(e.scenes.active().roots().back().get(), copies[2]) << "in the order instantiated";
  EXPECT_TRUE(log.empty()) << "copies wake at the next frame";
  e.step(Dt);
  // Awake and enable run as a pair for each copy, while start, update and lateUpdate each finish
  // for all copies before the next phase begins.
  EXPECT_EQ(log, (std::vector<std::string>{
                     "copy0.awake", "copy0.enable", "copy1.awake", "copy1.enable", "copy2.awake",
                     "copy2.enable", "copy0.start", "copy1.start", "copy2.start", "copy0.update",
                     "copy1.update", "copy2.update", "copy0.late", "copy1.late", "copy2.late"}));
}

TEST(Scenes, AsyncLoadHoldsAtExactlyPointNineUntilActivationAllowed) {
  Engine e;
  e.scenes.add(0, "menu", [](Scene& s) { s.create("MenuThing"); });
  e.scenes.add(2, "sand", [](Scene& s) { s.create("SandThing"); });
  ASSERT_TRUE(e.scenes.loadNow(0));
  auto load = e.scenes.loadAsync("sand");
  ASSERT_TRUE(load);
  load->allowSceneActivation = false;
  // Below any valid progress, so the first comparison passes even if progress is still 0.
  float last = -1;
  for (int i = 0; i < 10; ++i) {
    e.step(Dt);
    EXPECT_GE(load->progress(), last);
    last = load->progress();
    EXPECT_FALSE(load->isDone());
  }
  // Compared exactly, not within a tolerance: waiting code may test for 0.9f itself, so the held
  // value must be that very float.
  EXPECT_EQ(load->progress(), 0.9f);
  EXPECT_EQ(e.scenes.activeName(), "menu");
  load->allowSceneActivation = true;
  // Ten frames were ample to finish loading, so one step after permission is enough to swap the
  // scenes and mark the load done.
  e.step(Dt);
  EXPECT_TRUE(load->isDone());
  EXPECT_EQ(e.scenes.activeName(), "sand");
  EXPECT_EQ(e.scenes.activeIndex(), 2);
  EXPECT_NE(e.find("SandThing"), nullptr);
  EXPECT_EQ(e.find("MenuThing"), nullptr);
}

TEST(Scenes, UnknownSceneIsLoggedAndCurrentStays) {
  Engine e;
  // Has to exist before the failing loads, whose messages it collects.
  LogCapture logs;
  e.scenes.add(1, "MainMenu", [](Scene& s) { s.create("X"); });
  ASSERT_TRUE(e.scenes.loadNow(1));
  EXPECT_FALSE(e.scenes.load("nowhere"));
  EXPECT_FALSE(e.scenes.load(42));
  EXPECT_EQ(e.scenes.loadAsync("nowhere"), nullptr);
  // A load takes effect in a later step, so the frame is needed to show that the refused requests
  // left nothing pending.
  e.step(Dt);
  EXPECT_EQ(e.scenes.activeName(), "MainMenu");
  EXPECT_TRUE(logs.contains("nowhere"));
}

TEST(Scenes, SurvivorsMoveToThePersistentScene) {
  Engine e;
  e.scenes.add(0, "a", [](Scene& s) { s.create("Keep"); });
  e.scenes.add(1, "b", [](Scene&) {});
  ASSERT_TRUE(e.scenes.loadNow(0));
  e.scenes.keepAcrossLoads(*e.find("Keep"));
  e.scenes.load(1);
  e.step(Dt);
  EXPECT_EQ(e.scenes.activeName(), "b");
  // Scene "b" creates nothing, so this object can only be the one carried over, and find() must
  // look beyond the active scene to reach it.
  EXPECT_NE(e.find("Keep"), nullptr);
}

TEST(TimeScaleZero, RoutinesStepAndDeferredCallsRunWithZeroDelay) {
  std::vector<std::string> log; // outlives the engine, which reports teardown into it
  Engine e;
  auto s = sceneWith();
  auto& spy = s->create("A").add<Spy>();
  spy.label = "s";
  e.scenes.setActive(std::move(s));
  // Wakes the Spy at normal speed first. Its log is attached only afterwards, so the wake-up
  // entries stay out of the checks.
  e.step(Dt);
  e.time.timeScale = 0.0f;
  spy.log = &log;

  int steps = 0;
  // The routine goes on while its function returns true. Calls 1 to 3 do so and the fourth returns
  // false: one call happens here, three in the next frames, and the remaining seven frames must
  // add none.
  spy.startRoutine(
      std::make_unique<LambdaRoutine<std::function<bool()>>>([&] { return ++steps < 4; }));
  EXPECT_EQ(steps, 1) << "the first step runs when the routine is started";
  spy.invokeLater("Now", 0.0f);
  spy.invokeLater("Later", 1.0f);
  EXPECT_TRUE(log.empty()) << "never inside the scheduling call";
  for (int i = 0; i < 10; ++i)
    e.step(Dt);
  EXPECT_EQ(steps, 4) << "one step per frame whatever the time scale, then it ends";
  EXPECT_EQ(std::count(log.begin(), log.end(), "s.invoke:Now"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "s.invoke:Later"), 0)
      << "a delay in scaled time does not elapse while paused";
  EXPECT_EQ(e.time.deltaTime, 0.0f);
  // Shows that the frames did run; only scaled time stood still.
  EXPECT_GT(e.time.unscaledDeltaTime, 0.0f);
}

TEST(TimeScaleZero, DeferredCallDroppedWhenTargetDestroyed) {
  std::vector<std::string> log; // outlives the engine, which reports teardown into it
  Engine e;
  auto s = sceneWith();
  auto& obj = s->create("A");
  auto& spy = obj.add<Spy>();
  spy.label = "s";
  spy.log = &log;
  e.scenes.setActive(std::move(s));
  e.step(Dt);
  // Due in the next frame, but its target is destroyed before that frame begins.
  spy.invokeLater("Gone", 0.0f);
  e.destroy(obj);
  e.step(Dt);
  EXPECT_EQ(std::count(log.begin(), log.end(), "s.invoke:Gone"), 0);
}

TEST(Time, UnscaledFrameIsClampedToAThirdOfASecond) {
  Time t;
  // With no scale set, only the limit acts on this 5 second frame. The next call stays under the
  // limit and shows the scale alone: 0.1 × 0.5 = 0.05.
  t.advance(5.0f);
  EXPECT_FLOAT_EQ(t.unscaledDeltaTime, 1.0f / 3.0f);
  t.timeScale = 0.5f;
  t.advance(0.1f);
  EXPECT_FLOAT_EQ(t.deltaTime, 0.05f);
}

TEST(Transform, FacingKeepsWorldUpAndChildrenFollowParents) {
  Engine e;
  auto s = sceneWith();
  auto& horse = s->create("Horse");
  horse.setPosition({10, 0, 0});
  auto& rider = horse.addChild("Rider");
  rider.setLocalPosition({0, 2, 0});
  horse.lookAt({10, 0, -20});
  // The target lies straight along -z, and heading 0 faces +z, hence 180 degrees.
  EXPECT_NEAR(horse.heading(), 180.0f, 1e-3f);
  EXPECT_NEAR(horse.right().y, 0.0f, 1e-4f) << "world up kept up: no roll";
  EXPECT_GT(horse.up().y, 0.9f);
  EXPECT_NEAR(horse.forward().z, -1.0f, 1e-3f);
  horse.setPosition({20, 0, 0});
  // The rider was never touched after its local offset was set. That offset runs along the turning
  // axis, so the horse's heading does not shift it.
  EXPECT_NEAR(glm::distance(rider.position(), Vec3(20, 2, 0)), 0.0f, 1e-4f);
  e.scenes.setActive(std::move(s));
}

namespace {

// A class hierarchy for component lookups: a base, a class derived from it, and a class whose
// Component part does not sit at its start (a lookup by its other base must move the pointer).
class BasePart : public ComponentOf<BasePart> {};
// Inherits ComponentOf<BasePart> and has no ComponentOf of its own, so a lookup has to tell the
// two classes apart by the object's real type.
class DerivedPart : public BasePart {};
// Not a component itself. The known label value shows whether a pointer found through this base
// really points at the Tagged part.
struct Tagged {
  virtual ~Tagged() = default;
  int label = 7;
};
class MixedPart : public Tagged, public ComponentOf<MixedPart> {};

// The local-to-world matrix of `o`, computed from its chain of local transforms.
Mat4 chainMatrix(const SceneObject& o) {
  // Walks from the object up to its root and multiplies each parent on the left, giving top × mid
  // × low, with translate × rotate × scale at each level. It uses local values only, so it can
  // expose a wrong stored world matrix.
  Mat4 m(1.0f);
  for (const SceneObject* p = &o; p; p = p->parent())
    m = glm::translate(Mat4(1.0f), p->localPosition()) * glm::mat4_cast(p->localRotation()) *
        glm::scale(Mat4(1.0f), p->localScale()) * m;
  return m;
}

} // namespace

TEST(Transform, WorldMatricesFollowEveryChangeUpTheChain) {
  Engine e;
  auto s = sceneWith();
  auto& top = s->create("Top");
  auto& mid = top.addChild("Mid");
  auto& low = mid.addChild("Low");
  mid.setLocalPosition({0, 1, 0});
  low.setLocalPosition({0, 0, 2});
  auto near = [](const Mat4& a, const Mat4& b) {
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 4; ++r)
        if (std::abs(a[c][r] - b[c][r]) > 1e-4f) return false;
    return true;
  };
  // Each change is made after the matrices below it were read, so a stale one would show.
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"top moves",
       [&] {
         // The changes run in this order and build on each other. Here low goes from (0, 1, 2) to
         // (5, 1, 2) although only its grandparent moved.
         top.setPosition({5, 0, 0});
       }},
      {"mid turns",
       [&] {
         mid.rotateLocal({0, 90, 0});
       }},
      {"top scales",
       [&] {
         top.setLocalScale({2, 2, 2});
       }},
      {"low placed in the world",
       [&] {
         // By now the parents are moved, turned and scaled by 2, so the world position has to be
         // converted back through all of that into a local one.
         low.setPosition({1, 2, 3});
       }},
      {"mid faces a point",
       [&] {
         mid.lookAt({0, 0, -50});
       }},
      {"top turns", [&] { top.setRotation(headingRotation(45.0f)); }},
  };
  for (const auto& [what, change] : changes) {
    (void)low.worldMatrix();
    (void)mid.position();
    change();
    EXPECT_TRUE(near(low.worldMatrix(), chainMatrix(low))) << what;
    EXPECT_TRUE(near(mid.worldMatrix(), chainMatrix(mid))) << what;
    // Column 3 of the matrix holds the translation, so this checks position() against the same
    // reference as the full matrix.
    EXPECT_NEAR(glm::distance(low.position(), Vec3(chainMatrix(low)[3])), 0.0f, 1e-4f) << what;
  }
  low.setPosition({1, 2, 3});
  EXPECT_NEAR(glm::distance(low.position(), Vec3(1, 2, 3)), 0.0f, 1e-4f);
  e.scenes.setActive(std::move(s));
}

TEST(Components, LookupsByClassHoldForBasesDerivedAndMixedClasses) {
  Engine e;
  auto s = sceneWith();
  auto& withDerived = s->create("A");
  auto& derived = withDerived.add<DerivedPart>();
  auto& withBase = s->create("B");
  auto& base = withBase.add<BasePart>();
  auto& withMixed = s->create("C");
  auto& mixed = withMixed.add<MixedPart>();
  // Asked more than once, in turns, so remembered answers are used as well as fresh ones.
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(withDerived.get<BasePart>(), &derived);
    EXPECT_EQ(withDerived.get<DerivedPart>(), &derived);
    EXPECT_EQ(withBase.get<BasePart>(), &base);
    EXPECT_EQ(withBase.get<DerivedPart>(), nullptr) << "a base is not its derived class";
    EXPECT_EQ(withMixed.get<MixedPart>(), &mixed);
    // The cast moves the pointer to the Tagged part as the lookup must. It is an ASSERT because
    // the next line dereferences the result.
    ASSERT_EQ(withMixed.get<Tagged>(), static_cast<Tagged*>(&mixed));
    EXPECT_EQ(withMixed.get<Tagged>()->label, 7);
    EXPECT_EQ(withBase.get<Tagged>(), nullptr);
  }
  e.scenes.setActive(std::move(s));
}

namespace {

// Enables a component, or shows an object, from its own update on a chosen frame.
class Switcher : public ComponentOf<Switcher> {
public:
  // Counted in this component's own updates, starting at 1, so the default of 0 does not fire.
  int onFrame = 0;
  Component* enable = nullptr;
  SceneObject* show = nullptr;
  void update() override {
    if (++frames_ != onFrame) return;
    if (enable) enable->setEnabled(true);
    if (show) show->setActive(true);
  }

private:
  int frames_ = 0;
};

} // namespace

TEST(Lifecycle, StartWaitsForTheEnableOrShowThatComesFramesLater) {
  std::vector<std::string> log;
  Engine e;
  auto s = sceneWith();
  // Created before the Switcher, so in each frame its turn to update has passed by the time the
  // Switcher enables it.
  auto& off = s->create("Off").add<Spy>();
  off.label = "off";
  off.log = &log;
  off.setEnabled(false);
  auto& hidden = s->create("Hidden");
  auto& shown = hidden.addChild("Child").add<Spy>();
  shown.label = "shown";
  shown.log = &log;
  auto& switcher = s->create("Switcher").add<Switcher>();
  switcher.onFrame = 4;
  switcher.enable = &off;
  auto& revealer = s->create("Revealer").add<Switcher>();
  revealer.onFrame = 6;
  revealer.show = &hidden;
  e.scenes.setActive(std::move(s));
  // Hidden before the first step, so the child's Spy is not woken at all, whereas the disabled Spy
  // above does get its awake.
  hidden.setActive(false);
  for (int frame = 1; frame <= 5; ++frame)
    e.step(Dt);
  // Awake in the first frame; enabled in frame 4's updates (after its own turn), it starts
  // before its first update in frame 5.
  EXPECT_EQ(log, (std::vector<std::string>{"off.awake", "off.enable", "off.start", "off.update",
                                           "off.late"}));
  log.clear();
  e.step(Dt); // frame 6 shows the hidden object during its updates
  e.step(Dt);
  // The first two entries belong to frame 6. The revealed Spy wakes and starts after them and has
  // its first update in frame 7, not in the frame that showed it.
  EXPECT_EQ(log, (std::vector<std::string>{"off.update", "off.late", "shown.awake", "shown.enable",
                                           "shown.start", "off.update", "shown.update", "off.late",
                                           "shown.late"}));
}
