/*
 * Furnishes a track scene from its geometry: candidate points for obstacles, inactive templates,
 * two placers that are handed those templates, and five rival horses with the points they run by.
 * dressTrack is the entry point and calls the other helpers, which share no state beyond the scene
 * and the geometry passed to them. Position helpers turn slots, rows and columns into coordinates.
 * Points are told apart by name, so the names built here have to match the ones the race classes
 * look up.
 */
#include "scenes/track_dressing.h"

#include "art/horse_model.h"
#include "art/obstacle_models.h"
#include "engine/anim/animator.h"
#include "engine/fx/model_renderer.h"
#include "engine/physics/physics.h"
#include "game/fx/bob.h"
#include "game/rivals/pace_markers.h"
#include "game/rivals/rival_horses.h"
#include "game/track/boost.h"
#include "game/track/instance.h"

#include <string>
#include <utility>

namespace gallop::scenes {

namespace {

// The obstacle kinds, in the order of columns 1 to 9 (10 to 12 repeat 7 to 9).
constexpr std::array<const char*, 9> ObstacleKinds{"tree",  "cart1",  "cart2", "borrow", "hay",
                                                   "wagon", "piller", "rock",  "jar"};

// Coat and silks of rivals 1 to 5.
struct Colours {
  Vec3 coat;
  Vec3 silks;
};
// Indexed by rival number minus one, like RivalStartSlots, RivalObjectNames and RivalApexTargets,
// so a reordering here gives a rival another's colours.
constexpr std::array<Colours, 5> RivalColours{{
    {{0.36f, 0.2f, 0.1f}, {0.85f, 0.12f, 0.12f}},  // bay, red
    {{0.72f, 0.72f, 0.74f}, {0.15f, 0.35f, 0.9f}}, // grey, blue
    {{0.1f, 0.09f, 0.09f}, {0.1f, 0.75f, 0.3f}},   // black, green
    {{0.86f, 0.7f, 0.42f}, {0.6f, 0.2f, 0.8f}},    // palomino, purple
    {{0.93f, 0.92f, 0.88f}, {1.0f, 0.5f, 0.05f}},  // white, orange
}};

SceneObject& point(Scene& scene, std::string name, Vec3 p) {
  SceneObject& o = scene.create(std::move(name));
  o.setPosition(p);
  o.setHeading(180.0f);
  return o;
}

// The x scale stretches the fixed model width to a lane third, and the collider is given in the
// same unscaled units so that it stretches too. On sand the lane is 57 wide and a third is 19, so
// the scale is 19 / 16 = 1.1875 and the box becomes 19 wide. Its centre at half height puts its
// bottom on the ground.
SceneObject& obstacleTemplate(SceneObject& root, const char* kind, float laneThird) {
  SceneObject& o = root.addChild(kind);
  o.setTag("Enemy");
  o.setLocalScale({laneThird / ObstacleModelWidth, 1.0f, 1.0f});
  auto& col = o.add<Collider>();
  col.center = {0.0f, ObstacleHeight * 0.5f, 0.0f};
  col.size = {ObstacleModelWidth, ObstacleHeight, ObstacleDepth};
  auto& model = o.add<ModelRenderer>();
  model.model = art::rigidModel(kind);
  model.shadowRadius = 2.0f;
  model.drawScale = ObstacleDrawScale;
  model.rimColor = {1.0f, 0.92f, 0.55f, 0.9f}; // a bright outline against any track
  return o;
}

// Attaches the rival class and its two pace markers for rival number n (1..5).
void addRivalParts(int n, SceneObject& horse, SceneObject& apex, SceneObject& landing) {
  // The class and both markers must carry the same number, and rivalRow must pair n with the same
  // class, since its row names the markers that receive these components. The default branch
  // serves rival 5.
  switch (n) {
  case 1:
    horse.add<game::Movement1>();
    apex.add<game::upcode1>();
    landing.add<game::downcode1>();
    break;
  case 2:
    horse.add<game::Movement2>();
    apex.add<game::upcode2>();
    landing.add<game::downcode2>();
    break;
  case 3:
    horse.add<game::Movement3>();
    apex.add<game::upcode3>();
    landing.add<game::downcode3>();
    break;
  case 4:
    horse.add<game::Movement4>();
    apex.add<game::upcode4>();
    landing.add<game::downcode4>();
    break;
  default:
    horse.add<game::Movement5>();
    apex.add<game::upcode5>();
    landing.add<game::downcode5>();
    break;
  }
}

const game::RivalRow& rivalRow(int n) {
  switch (n) {
  case 1: return game::Movement1::Row;
  case 2: return game::Movement2::Row;
  case 3: return game::Movement3::Row;
  case 4: return game::Movement4::Row;
  default: return game::Movement5::Row;
  }
}

// Expects n from 1 to 5: i = n - 1 indexes the tables unchecked, and n = 0 would wrap round to a
// huge size_t.
void buildRival(Scene& scene, const TrackGeometry& g, int n) {
  const game::RivalRow& row = rivalRow(n);
  const size_t i = static_cast<size_t>(n - 1);
  const float x = startSlotX(g, RivalStartSlots[i]);

  SceneObject& horse = scene.create(std::string(RivalObjectNames[i]));
  horse.setPosition({x, 0.0f, g.startZ});
  horse.setHeading(180.0f);
  auto& anim = horse.add<Animator>();
  anim.clips = {
      {"horse_Idle", 2.0f, true}, {"horse_galloping", 0.6f, true}, {"horse_jump", 0.8f, false}};
  anim.play("horse_galloping");
  horse.add<Body>();
  auto& body = horse.add<Collider>();
  // The box spans heights 1.0 to 2.8 (1.9 ± 0.9), equal to BodyBottom and BodyTop, which the
  // player's horse uses; change them together.
  body.center = {0.0f, 1.9f, 0.0f};
  body.size = {1.4f, 1.8f, 2.4f};
  auto& model = horse.add<ModelRenderer>();
  model.model = art::horseModel(n, false);
  model.drawScale = Vec3(HorseDrawScale);
  model.scaleFromGround = true;
  model.color = RivalColours[i].coat;
  model.color2 = RivalColours[i].silks;
  model.shadowRadius = 1.8f;

  point(scene, std::string(row.runTarget), {x, 0.0f, g.runTargetZ});
  point(scene, std::string(RivalApexTargets[i]), {x, game::RivalHorse::ApexHeight, g.runTargetZ});
  // The leads are subtracted because the track runs toward -z: with a start at z = 730 the apex
  // marker stands at 722 and the landing marker at 716.
  SceneObject& apex = point(scene, std::string(row.apexMarker),
                            {x, game::RivalHorse::ApexHeight, g.startZ - RivalApexLead});
  SceneObject& landing =
      point(scene, std::string(row.landingMarker), {x, 0.0f, g.startZ - RivalLandingLead});
  addRivalParts(n, horse, apex, landing);
}

} // namespace

float startSlotX(const TrackGeometry& g, int slot) {
  return g.laneMinX + (g.laneMaxX - g.laneMinX) * (static_cast<float>(slot) + 0.5f) / 6.0f;
}

// Rows count from 1, hence minus 0.5 where the slots add it: on sand, rows 1 to 3 give 259.5,
// 278.5 and 297.5.
float obstacleRowX(const TrackGeometry& g, int row) {
  return g.laneMinX + (g.laneMaxX - g.laneMinX) * (static_cast<float>(row) - 0.5f) / 3.0f;
}

float obstacleColumnZ(const TrackGeometry& g, int column, int columns) {
  const float first = g.startZ - ObstacleRunUp;
  const float last = g.finishZ + ObstacleFinishRoom;
  // With a single column the division below would be by zero.
  if (columns <= 1) return first;
  // On sand first is 730 - 60 = 670 and last is 200 + 40 = 240, so six columns stand 86 apart:
  // 670, 584, 498 and so on to 240.
  return first - (first - last) * static_cast<float>(column - 1) / static_cast<float>(columns - 1);
}

int obstacleColumns(int buildIndex) {
  return buildIndex >= 2 && buildIndex <= 4 ? buildIndex * 3 : game::track::Instance::MaxColumns;
}

void dressTrack(Scene& scene, const TrackGeometry& g) {
  // Candidate points: row 1..3 at the centres of the lane's thirds, columns down the track.
  const int columns = obstacleColumns(g.buildIndex);
  // The name is the column followed by the row with no separator, so column 11, row 2 is
  // "Point112"; it stays unambiguous because the row is a single digit.
  for (int c = 1; c <= columns; ++c)
    for (int r = 1; r <= game::track::Instance::Rows; ++r)
      point(scene, "Point" + std::to_string(c) + std::to_string(r),
            {obstacleRowX(g, r), 0.0f, obstacleColumnZ(g, c, columns)});

  // Templates live under an inactive root: they neither collide nor show up in tag lookups.
  SceneObject& templates = scene.create("Templates");
  templates.setActive(false);
  const float laneThird = (g.laneMaxX - g.laneMinX) / 3.0f;
  std::array<SceneObject*, 9> kinds{};
  for (size_t k = 0; k < ObstacleKinds.size(); ++k)
    kinds[k] = &obstacleTemplate(templates, ObstacleKinds[k], laneThird);
  SceneObject& booster = templates.addChild("Booster");
  booster.setTag("Boost");
  auto& ball = booster.add<Collider>();
  ball.shape = Collider::Shape::Sphere;
  ball.radius = BoosterRadius;
  // The token spins and bobs on a child, so the trigger itself stays where it was placed.
  SceneObject& token = booster.addChild("Token");
  auto& boosterModel = token.add<ModelRenderer>();
  boosterModel.model = art::rigidModel("booster");
  boosterModel.shadowRadius = 0.8f;
  boosterModel.haloColor = {1.0f, 0.85f, 0.3f, 0.5f};
  boosterModel.haloRadius = 1.5f;
  boosterModel.drawScale = Vec3(BoosterDrawScale);
  boosterModel.scaleFromGround = true;
  boosterModel.faceCamera = true; // a token never seen edge-on
  token.add<game::Bob>();

  auto& obstacles = scene.create("ObstaclePlacer").add<game::track::Instance>();
  // These indices follow the order of ObstacleKinds, so reordering that array means changing this
  // list as well.
  obstacles.tree.reset(kinds[0]);
  obstacles.cart1.reset(kinds[1]);
  obstacles.cart2.reset(kinds[2]);
  obstacles.borrow.reset(kinds[3]);
  obstacles.hay.reset(kinds[4]);
  obstacles.wagon.reset(kinds[5]);
  obstacles.piller.reset(kinds[6]);
  obstacles.rock.reset(kinds[7]);
  obstacles.jar.reset(kinds[8]);
  scene.create("BoosterPlacer").add<game::track::boost>().boost1.reset(&booster);

  for (int n = 1; n <= 5; ++n)
    buildRival(scene, g, n);
}

} // namespace gallop::scenes
