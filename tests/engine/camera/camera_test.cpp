#include "engine/camera/camera.h"
#include "engine/camera/chase_camera.h"
#include "engine/core/scene.h"
#include "engine/runtime/engine.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace gallop;

namespace {

constexpr float Dt = 1.0f / 60.0f;
constexpr int W = 1280;
constexpr int H = 720;

// A camera object at the origin with the given heading and a 60 degree field of view.
struct CameraFixture {
  Engine e;
  Camera* cam = nullptr;
  SceneObject* obj = nullptr;
  explicit CameraFixture(float heading) {
    auto s = std::make_unique<Scene>("fixture", 0);
    obj = &s->create("Camera");
    obj->setHeading(heading);
    cam = &obj->add<Camera>();
    cam->fieldOfView = 60.0f;
    e.scenes.setActive(std::move(s));
  }
};

} // namespace

TEST(Camera, WorldToScreenMatchesHandComputedPixels) {
  CameraFixture f(0.0f); // looking along +z, right is +x
  // Half the screen height spans tan(30°) × depth; at depth 10 that is 5.7735 m.
  const float edge = 10.0f * std::tan(glm::radians(30.0f));
  struct Case {
    Vec3 world;
    Vec3 expected;
  } cases[] = {
      {{0, 0, 10}, {640, 360, 10}},              // straight ahead: screen centre
      {{0, edge, 10}, {640, 0, 10}},             // top edge
      {{0, -edge / 2, 20}, {640, 360 + 90, 20}}, // a quarter down, twice as far
      {{edge, 0, 10}, {640 + 360, 360, 10}},     // square pixels: same scale across
      {{-edge, 0, 10}, {640 - 360, 360, 10}},
  };
  for (const auto& c : cases) {
    Vec3 s = f.cam->worldToScreen(c.world, W, H);
    EXPECT_NEAR(s.x, c.expected.x, 0.01f) << c.world.x << "," << c.world.y << "," << c.world.z;
    EXPECT_NEAR(s.y, c.expected.y, 0.01f) << c.world.x << "," << c.world.y << "," << c.world.z;
    EXPECT_NEAR(s.z, c.expected.z, 1e-4f);
  }
  EXPECT_NEAR(f.cam->worldToScreen({0, 0, -5}, W, H).z, -5.0f, 1e-4f) << "behind: negative depth";
  // A point in the camera's own plane stays finite.
  Vec3 side = f.cam->worldToScreen({1, 0, 0}, W, H);
  EXPECT_TRUE(std::isfinite(side.x) && std::isfinite(side.y));
}

TEST(Camera, ScreenShowsTheCamerasRightOnTheRight) {
  // Down the track (-z), the horse's left is +x. It must show on the left of the screen,
  // or steering left would move the horse right.
  CameraFixture f(180.0f);
  EXPECT_LT(f.cam->worldToScreen({3, 0, -10}, W, H).x, 640.0f);
  EXPECT_GT(f.cam->worldToScreen({-3, 0, -10}, W, H).x, 640.0f);
  EXPECT_LT(f.cam->worldToScreen({0, 3, -10}, W, H).y, 360.0f) << "up is up";
}

TEST(Camera, ProjectionTimesViewAgreesWithWorldToScreen) {
  CameraFixture f(0.0f);
  f.obj->setPosition({278, 30, 530});
  f.obj->lookAt({278, 0.75f, 500});
  const Vec3 points[] = {{280, 0, 480}, {270, 5, 450}, {290, -2, 505}};
  for (const Vec3& p : points) {
    Vec4 clip = f.cam->projection(W, H) * f.cam->view() * Vec4(p, 1.0f);
    Vec3 ndc = Vec3(clip) / clip.w;
    Vec3 s = f.cam->worldToScreen(p, W, H);
    EXPECT_NEAR(s.x, (ndc.x * 0.5f + 0.5f) * W, 0.05f);
    EXPECT_NEAR(s.y, (0.5f - ndc.y * 0.5f) * H, 0.05f);
    EXPECT_NEAR(s.z, clip.w, 1e-3f) << "perspective w is the depth";
  }
}

TEST(Camera, MainIsTheActiveCameraOnTheMainCameraTag) {
  Engine e;
  auto s = std::make_unique<Scene>("fixture", 0);
  auto& other = s->create("Other").add<Camera>();
  auto& disabledMain = s->create("Off");
  disabledMain.setTag("MainCamera");
  disabledMain.add<Camera>().setEnabled(false);
  auto& mainObj = s->create("Main");
  mainObj.setTag("MainCamera");
  auto& main = mainObj.add<Camera>();
  e.scenes.setActive(std::move(s));
  EXPECT_EQ(Camera::main(), &main);
  EXPECT_NE(Camera::main(), &other);
  mainObj.setActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
}

namespace {

// A target with a chase camera behind it; the target moves in its own update.
class Mover : public ComponentOf<Mover> {
public:
  Vec3 velocity{0.0f};
  void update() override {
    object().setPosition(object().position() + velocity * engine().time.deltaTime);
  }
};

struct ChaseFixture {
  Engine e;
  SceneObject* horse = nullptr;
  SceneObject* camObj = nullptr;
  ChaseCamera* chase = nullptr;
  ChaseFixture() {
    auto s = std::make_unique<Scene>("sand", 2);
    horse = &s->create("Horse");
    horse->setPosition({278, 0, 700});
    horse->setHeading(180.0f);
    horse->add<Mover>();
    camObj = &s->create("Camera");
    camObj->setTag("MainCamera");
    camObj->add<Camera>();
    chase = &camObj->add<ChaseCamera>();
    chase->target.reset(horse);
    e.scenes.setActive(std::move(s));
  }
  void run(int frames) {
    for (int i = 0; i < frames; ++i)
      e.step(Dt);
  }
  // Checks the settled placement for the current settings.
  void expectPlaced(float dist, float height, float offset) const {
    float h = glm::radians(horse->heading());
    Vec3 ahead{std::sin(h), 0, std::cos(h)};
    Vec3 want = horse->position() - ahead * dist + Vec3(0, height, 0);
    Vec3 got = camObj->position();
    EXPECT_NEAR(got.x, want.x, 1e-2f);
    EXPECT_NEAR(got.y, want.y, 1e-2f);
    EXPECT_NEAR(got.z, want.z, 1e-2f);
    Vec3 look = glm::normalize(horse->position() + Vec3(0, offset, 0) - got);
    EXPECT_GT(glm::dot(look, camObj->forward()), 0.99999f) << "looks at the raised target";
    float dh = std::remainder(camObj->heading() - horse->heading(), 360.0f);
    EXPECT_NEAR(dh, 0.0f, 0.05f) << "heading trails the target's";
  }
};

} // namespace

TEST(ChaseCamera, SettlesBehindTheTargetForEachViewAndHeading) {
  struct Case {
    float distance, height, offset, heading;
  } cases[] = {
      {30, 30, 0.75f, 180}, // far view down the track
      {20, 20, 4, 180},     // near view
      {30, 30, 0.75f, 37},  // an arbitrary heading
      {20, 20, 4, -120},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.distance << "/" << c.height << "/" << c.offset << " @" << c.heading);
    ChaseFixture f;
    f.horse->setHeading(c.heading);
    f.chase->distance = c.distance;
    f.chase->height = c.height;
    f.chase->heightOffset = c.offset;
    f.run(1);
    f.expectPlaced(c.distance, c.height, c.offset); // the first frame snaps
    f.run(30);
    f.expectPlaced(c.distance, c.height, c.offset);
  }
}

TEST(ChaseCamera, KeepsItsDistanceFromAMovingTarget) {
  ChaseFixture f;
  f.horse->get<Mover>()->velocity = {0, 0, -20}; // a boosted horse down the track
  f.run(90);
  f.expectPlaced(30, 30, 0.75f);
}

TEST(ChaseCamera, GlidesToNewSettingsAndSettlesWhilePaused) {
  ChaseFixture f;
  f.run(2);
  f.expectPlaced(30, 30, 0.75f);

  // Zoom in and turn the target: the next frame is on the way, not there yet.
  f.chase->distance = 20;
  f.chase->height = 20;
  f.chase->heightOffset = 4;
  f.horse->setHeading(150.0f);
  f.run(1);
  float away = glm::length(Vec2(f.camObj->position().x, f.camObj->position().z) -
                           Vec2(f.horse->position().x, f.horse->position().z));
  EXPECT_GT(away, 20.5f);
  EXPECT_LT(away, 29.5f);
  float heading = std::remainder(f.camObj->heading(), 360.0f);
  EXPECT_GT(heading, 150.5f) << "turns along the shorter arc, from 180 down toward 150";
  EXPECT_LT(heading, 179.5f);

  // Paused: scaled time stands still, the camera still settles.
  f.e.time.timeScale = 0.0f;
  f.run(120);
  f.expectPlaced(20, 20, 4);
}

TEST(ChaseCamera, DoesNothingWithoutATarget) {
  ChaseFixture f;
  f.chase->target.reset();
  f.camObj->setPosition({1, 2, 3});
  f.run(3);
  EXPECT_EQ(f.camObj->position(), Vec3(1, 2, 3));
  // A destroyed target reads as none.
  f.chase->target.reset(f.horse);
  f.e.destroy(*f.horse);
  f.run(2);
  EXPECT_EQ(f.camObj->position(), Vec3(1, 2, 3));
}
