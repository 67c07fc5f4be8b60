#include "game/rivals/pace_markers.h"

#include "tests/game/race/race_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace gallop;
using namespace gallop::game;
using namespace gallop::game::test;

// Every rival marker heads for the target named in its row at its rival's run speed, every
// frame. A decoy with the trimmed name shows that upcode4 wants "Point2up " exactly.
TEST(PaceMarkers, RivalMarkersHeadForTheirTargetsAtTheRivalsSpeed) {
  struct Case {
    const char* cls;
    std::function<Component&(SceneObject&)> add;
    std::string target;
    float speed;
  };
  const Case cases[] = {
      {"upcode1", [](SceneObject& o) -> Component& { return o.add<upcode1>(); }, "Point5up", 12},
      {"upcode2", [](SceneObject& o) -> Component& { return o.add<upcode2>(); }, "Point4up", 10},
      {"upcode3", [](SceneObject& o) -> Component& { return o.add<upcode3>(); }, "Point3up", 11},
      {"upcode4", [](SceneObject& o) -> Component& { return o.add<upcode4>(); }, "Point2up ", 11},
      {"upcode5", [](SceneObject& o) -> Component& { return o.add<upcode5>(); }, "Point6up", 13},
      {"downcode1", [](SceneObject& o) -> Component& { return o.add<downcode1>(); }, "Point5", 12},
      {"downcode2", [](SceneObject& o) -> Component& { return o.add<downcode2>(); }, "Point4", 10},
      {"downcode3", [](SceneObject& o) -> Component& { return o.add<downcode3>(); }, "Point3", 11},
      {"downcode4", [](SceneObject& o) -> Component& { return o.add<downcode4>(); }, "Point2", 11},
      {"downcode5", [](SceneObject& o) -> Component& { return o.add<downcode5>(); }, "Point6", 13},
  };
  for (const Case& c : cases) {
    Engine e;
    auto scene = std::make_unique<Scene>("sand", 2);
    SceneObject& decoy = scene->create("Point2up");
    decoy.setPosition({100.0f, 0.0f, 0.0f});
    SceneObject& target = scene->create(c.target);
    target.setPosition({0.0f, 0.0f, -100.0f});
    SceneObject& marker = scene->create("Marker");
    c.add(marker);
    e.scenes.setActive(std::move(scene));
    e.step(1.0f);
    EXPECT_NEAR(marker.position().z, -c.speed * Time::MaxFrame, 1e-3f)
        << c.cls << " (one clamped frame)";
    EXPECT_NEAR(marker.position().x, 0.0f, 1e-4f) << c.cls;
    EXPECT_NEAR(marker.forward().z, -1.0f, 1e-4f) << c.cls << " faces its target";
  }
}

// A marker stops exactly on its target, and one put beyond its target comes back.
TEST(PaceMarkers, NeverPassTheirTarget) {
  Engine e;
  auto scene = std::make_unique<Scene>("sand", 2);
  SceneObject& target = scene->create("Point5");
  target.setPosition({0.0f, 0.0f, -1.0f});
  SceneObject& marker = scene->create("PointDown1");
  downcode1& pace = marker.add<downcode1>();
  e.scenes.setActive(std::move(scene));
  e.step(1.0f / 60.0f);
  EXPECT_FLOAT_EQ(pace.speed, 12.0f);
  for (int i = 0; i < 10; ++i)
    e.step(1.0f / 60.0f);
  EXPECT_EQ(marker.position(), target.position());
  e.step(1.0f / 60.0f);
  EXPECT_EQ(marker.position(), target.position());

  marker.setPosition({0.0f, 0.0f, -1.1f}); // put beyond its target by its horse
  e.step(1.0f / 60.0f);
  EXPECT_EQ(marker.position(), target.position());
}

// The player's markers copy the horse's current speed on the ground and stand still while
// it is airborne, so the horse closes in on them during a jump.
TEST(PaceMarkers, PlayerMarkersPaceTheHorseAndWaitWhileItFlies) {
  RaceFixture f;
  Upcode& up = f.r.pointUp->add<Upcode>();
  Downcode& down = f.r.pointDown->add<Downcode>();
  f.r.mv->timer = 0.0f; // boosted: the horse runs at 20
  f.step();             // the markers wake
  const float upZ = f.r.pointUp->position().z;
  const float downZ = f.r.pointDown->position().z;
  f.step(6);
  EXPECT_FLOAT_EQ(up.speed, 20.0f);
  EXPECT_FLOAT_EQ(down.speed, 20.0f);
  EXPECT_NEAR(f.r.pointUp->position().z, upZ - 2.0f, 1e-3f);
  EXPECT_NEAR(f.r.pointDown->position().z, downZ - 2.0f, 1e-3f);

  f.r.gm->Button_Jump();
  const Vec3 upHeld = f.r.pointUp->position();
  const Vec3 downHeld = f.r.pointDown->position();
  const float gap = distance(f.r.horse->position(), upHeld);
  f.step(10);
  EXPECT_EQ(f.r.pointUp->position(), upHeld);
  EXPECT_EQ(f.r.pointDown->position(), downHeld);
  EXPECT_LT(distance(f.r.horse->position(), upHeld), gap - 2.5f);
}
