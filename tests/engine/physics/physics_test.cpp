/*
 * Moves one box past or into another and counts the contact events that each of them receives. The
 * fixture puts a unit mover at the origin and a wall around z = -5 into a scene, hands that to an
 * engine and steps once. Each test then sets a position and steps again, so physics sees the path
 * between two frames, and reads the result from the counters.
 */
#include "engine/physics/physics.h"
#include "engine/runtime/engine.h"

#include <gtest/gtest.h>

using namespace gallop;

namespace {

// Counts the contact events its object receives.
class Counter : public ComponentOf<Counter> {
public:
  int triggers = 0;
  int collisions = 0;
  std::string lastOther;
  void onTriggerEnter(SceneObject& o) override {
    ++triggers;
    lastOther = o.name();
  }
  void onCollisionEnter(SceneObject& o) override {
    ++collisions;
    lastOther = o.name();
  }
};

struct Fixture {
  Engine e;
  SceneObject* mover = nullptr;
  SceneObject* wall = nullptr;
  Counter* moverCount = nullptr;
  Counter* wallCount = nullptr;

  explicit Fixture(bool trigger, float wallThickness = 0.5f) {
    auto s = std::make_unique<Scene>("physics", 0);
    mover = &s->create("Mover");
    auto& mc = mover->add<Collider>();
    mc.size = {1, 1, 1};
    mover->add<Body>();
    moverCount = &mover->add<Counter>();
    wall = &s->create("Wall");
    wall->setPosition({0, 0, -5});
    auto& wc = wall->add<Collider>();
    wc.size = {4, 4, wallThickness};
    wc.isTrigger = trigger;
    wallCount = &wall->add<Counter>();
    // The scene itself stays where it is when its unique_ptr moves, so the raw pointers taken
    // above remain valid for as long as the engine keeps it.
    e.scenes.setActive(std::move(s));
    // Settles the mover at the origin, clear of the wall, so that the next move is swept from
    // there.
    e.step(1.0f / 60.0f);
  }
};

} // namespace

TEST(Physics, LongFrameCannotTunnelThroughAThinCollider) {
  // 20 units per second over a clamped 1/3 s frame is a 6.7 unit step past a 0.5 unit wall.
  for (bool trigger : {true, false}) {
    Fixture f(trigger);
    // The mover ends wholly behind the wall, whose back is at z = -5.25, so comparing end
    // positions alone would miss it.
    f.mover->setPosition({0, 0, -20.0f / 3.0f});
    f.e.step(1.0f);
    EXPECT_EQ(trigger ? f.moverCount->triggers : f.moverCount->collisions, 1) << trigger;
    EXPECT_EQ(trigger ? f.wallCount->triggers : f.wallCount->collisions, 1) << "both sides hear it";
    EXPECT_EQ(f.wallCount->lastOther, "Mover");
    EXPECT_EQ(trigger ? f.moverCount->collisions : f.moverCount->triggers, 0);
  }
}

TEST(Physics, FiresOncePerContactBeginAndAgainAfterItEnds) {
  Fixture f(true, 4.0f);
  f.mover->setPosition({0, 0, -5});
  f.e.step(1.0f / 60.0f);
  for (int i = 0; i < 5; ++i)
    f.e.step(1.0f / 60.0f); // resting inside: no new events
  EXPECT_EQ(f.moverCount->triggers, 1);
  f.mover->setPosition({0, 0, 10}); // leave (the sweep back out touches it: still the same contact)
  f.e.step(1.0f / 60.0f);
  // The step before still swept through the wall; this one starts and ends at z = 10, which ends
  // the contact.
  f.e.step(1.0f / 60.0f);
  EXPECT_EQ(f.moverCount->triggers, 1);
  f.mover->setPosition({0, 0, -5});
  f.e.step(1.0f / 60.0f);
  EXPECT_EQ(f.moverCount->triggers, 2);
}

TEST(Physics, MissesWhenThePathPassesBeside) {
  Fixture f(false);
  // Stepping aside first matters: a straight path from the origin to x 3, z -10 would be at x 1.5
  // when it reaches the wall, and hit.
  f.mover->setPosition({3.0f, 0, 5}); // x range 2.5..3.5 never meets the wall's -2..2
  f.e.step(1.0f / 60.0f);
  f.mover->setPosition({3.0f, 0, -10});
  f.e.step(1.0f / 60.0f);
  EXPECT_EQ(f.moverCount->collisions, 0);
  EXPECT_TRUE(Physics::sweptOverlap({0, 0, 0}, {1, 1, 1}, {0, 0, -10}, {0, 0, -5}, {1, 1, -4.5f}));
  EXPECT_FALSE(Physics::sweptOverlap({0, 0, 0}, {1, 1, 1}, {0, 0, 10}, {0, 0, -5}, {1, 1, -4.5f}));
}

TEST(Physics, InactiveCollidersAreIgnored) {
  Fixture f(false);
  f.wall->setActive(false);
  f.mover->setPosition({0, 0, -10});
  f.e.step(1.0f / 60.0f);
  EXPECT_EQ(f.moverCount->collisions, 0);
}
