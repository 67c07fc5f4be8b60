// The chase camera's framing, measured with the camera's own maths on the real track
// scenes, in the far and the near view: the horizon row, the player's horse's height on
// screen and where it stands, and how far down the track the view reaches.

#include "engine/camera/camera.h"
#include "engine/fx/model_renderer.h"
#include "engine/runtime/engine.h"
#include "game/race/movement.h"
#include "scenes/build_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace gallop;

namespace {

struct Framing {
  float horizonRow; // fraction of the screen height from the top
  float horseTop;   // the rider's cap, fraction from the top
  float horseFeet;  // the hooves, fraction from the top
  float aheadRow;   // the track's centre 80 m ahead of the horse, fraction from the top
};

// The height of the horse as drawn now: its model's parts placed by its pose, scaled.
float drawnHorseHeight(const SceneObject& horse) {
  const auto* r = horse.get<ModelRenderer>();
  ModelLibrary& library = ModelLibrary::shared();
  const ModelDesc* d = library.desc(r->model);
  const ModelMesh* mesh = library.mesh(r->model);
  std::vector<Mat4> pose(static_cast<size_t>(d->channels), Mat4(1.0f));
  if (d->pose) d->pose(horse, 0.0f, pose);
  float top = 0.0f;
  for (const ModelPart& p : mesh->parts) {
    if (p.count == 0 || p.bounds.empty()) continue;
    const Mat4& m = p.channel >= 0 ? pose[static_cast<size_t>(p.channel)] : Mat4(1.0f);
    for (int i = 0; i < 8; ++i) {
      const Vec3 c{i & 1 ? p.bounds.max.x : p.bounds.min.x, i & 2 ? p.bounds.max.y : p.bounds.min.y,
                   i & 4 ? p.bounds.max.z : p.bounds.min.z};
      top = std::max(top, (m * Vec4(c, 1.0f)).y);
    }
  }
  return top * r->drawScale.y;
}

Framing measure(bool nearView, int width, int height) {
  Engine e;
  e.random.seed(1);
  e.screenWidth = width;
  e.screenHeight = height;
  scenes::registerBuildList(e.scenes, scenes::SceneConfig{});
  EXPECT_TRUE(e.scenes.loadNow(2));
  // Past the countdown, then long enough for the camera to settle on the chosen view.
  for (int i = 0; i < 240; ++i)
    e.step(1.0f / 60.0f);
  if (nearView) game::Movement::Instance.get()->Onzoom = true;
  for (int i = 0; i < 90; ++i)
    e.step(1.0f / 60.0f);

  const Camera* cam = Camera::main();
  const SceneObject* horse = e.find("Horse");
  EXPECT_TRUE(cam && horse);
  if (!cam || !horse) return {};
  const float h = static_cast<float>(height);
  const Vec3 camPos = cam->object().position();
  Vec3 ahead = cam->object().forward();
  ahead.y = 0.0f;
  ahead = glm::normalize(ahead);
  const Vec3 feet{horse->position().x, 0.0f, horse->position().z};
  // Pieces of the horizon far beyond the fog: the ground's edge at the camera's own height.
  const float horizon = cam->worldToScreen(camPos + ahead * 1.0e5f, width, height).y / h;
  const float top =
      cam->worldToScreen(feet + Vec3(0, drawnHorseHeight(*horse), 0), width, height).y / h;
  const float bottom = cam->worldToScreen(feet, width, height).y / h;
  const Vec3 far = feet + ahead * 80.0f;
  const Vec3 s = cam->worldToScreen(far, width, height);
  EXPECT_LT(s.z, cam->farPlane) << "80 m ahead lies inside the far plane";
  return {horizon, top, bottom, s.y / h};
}

struct Case {
  bool nearView;
  int width, height;
  float minHorseShare; // of the screen height
};

class CameraFraming : public ::testing::TestWithParam<Case> {};

} // namespace

TEST_P(CameraFraming, HorizonUpTopHorseLargeInTheLowerThirdTrackFarAhead) {
  const Case c = GetParam();
  const Framing f = measure(c.nearView, c.width, c.height);
  std::printf("%s view %dx%d: horizon at %.0f%% from the top, horse %.0f%% of the height "
              "(%.0f%% to %.0f%%), 80 m ahead at %.0f%%\n",
              c.nearView ? "near" : "far", c.width, c.height, f.horizonRow * 100,
              (f.horseFeet - f.horseTop) * 100, f.horseTop * 100, f.horseFeet * 100,
              f.aheadRow * 100);
  EXPECT_GE(f.horizonRow, 0.2f) << "the sky above the horizon";
  EXPECT_LE(f.horizonRow, 0.34f) << "the horizon in the top third";
  EXPECT_GE(f.horseFeet - f.horseTop, c.minHorseShare);
  EXPECT_GE(f.horseFeet, 2.0f / 3.0f) << "the horse stands in the lower third";
  EXPECT_LE(f.horseFeet, 1.0f) << "its hooves are on the screen";
  EXPECT_GT(f.aheadRow, f.horizonRow) << "80 m ahead shows below the horizon";
  // In the far view the track 80 m ahead shows over the horse's head; the near view
  // brings the horse up close and lets it cover the track straight ahead.
  if (!c.nearView) {
    EXPECT_LT(f.aheadRow, f.horseTop) << "not hidden behind the horse";
  }
}

INSTANTIATE_TEST_SUITE_P(Views, CameraFraming,
                         ::testing::Values(Case{false, 1280, 720, 0.15f},
                                           Case{true, 1280, 720, 0.25f},
                                           Case{false, 2400, 1080, 0.15f},
                                           Case{false, 1024, 768, 0.15f}));
