#include "scenes/race_effects.h"

#include "art/clips.h"
#include "art/effect_models.h"
#include "engine/audio/audio_source.h"
#include "engine/camera/camera.h"
#include "engine/camera/chase_camera.h"
#include "engine/fx/material.h"
#include "engine/fx/model_renderer.h"
#include "engine/fx/particle_system.h"
#include "engine/fx/vehicle_controller.h"
#include "engine/fx/wheel_collider.h"
#include "engine/prefs/prefs.h"
#include "engine/runtime/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/cameras/camera_follow.h"
#include "game/cameras/zoom_in_out.h"
#include "game/fx/circle_motio.h"
#include "game/fx/circle_progress.h"
#include "game/fx/debug_overlay.h"
#include "game/fx/draw_gizmos.h"
#include "game/fx/hit_ground.h"
#include "game/fx/object_move.h"
#include "game/fx/particles.h"
#include "game/fx/race_feedback.h"
#include "game/fx/van_rotate.h"
#include "game/race/countdown.h"
#include "game/rivals/rival_horses.h"
#include "game/standings/waypoints_manager.h"
#include "game/state/keys.h"
#include "scenes/ui_kit.h"

#include <string>
#include <string_view>

namespace gallop::scenes {

namespace {

// The colour of the ground the hooves throw up, by theme.
Vec4 dustColor(const std::string& theme) {
  if (theme == "snow") return {0.97f, 0.98f, 1.0f, 0.7f};
  if (theme == "mountain") return {0.62f, 0.55f, 0.45f, 0.55f};
  return {0.9f, 0.75f, 0.52f, 0.6f}; // desert sand
}

// Dust: the horse reports its speed (VehicleController) and its hooves their ground contact
// (a WheelCollider with HitGround); the emitter behind it follows both, so the dust shows
// while galloping and stops in the air. One wheel per scene keeps the shared flag right.
void addDust(SceneObject& horse, const TrackSpec& t) {
  horse.add<VehicleController>();
  SceneObject& hooves = horse.addChild("Hooves");
  auto& wheel = hooves.add<WheelCollider>();
  wheel.center = {0.0f, 0.35f, 0.0f};
  wheel.radius = 0.35f;
  wheel.suspensionDistance = 0.25f;
  hooves.add<game::HitGround>();

  SceneObject& dust = horse.addChild("Dust");
  dust.setLocalPosition({0.0f, 0.3f, -1.6f}); // behind the hind legs
  // Thrown back and up, away from the way the horse runs.
  dust.setLocalRotation(glm::angleAxis(glm::radians(180.0f), WorldUp) *
                        glm::angleAxis(glm::radians(-25.0f), Vec3(1, 0, 0)));
  auto& ps = dust.add<ParticleSystem>();
  ps.emissionRate = 0.0f;
  ps.startSpeed = 3.0f;
  ps.startLifetime = 0.9f;
  ps.startSize = 1.5f;
  ps.startColor = dustColor(t.theme);
  ps.emitBox = {0.9f, 0.1f, 0.6f};
  ps.gravity = 1.5f;
  ps.maxParticles = 160;
  dust.add<game::Particles>().playerCar.reset(&horse);
}

// The debug overlay: every horse's markers, the waypoints, the colliders, and a red
// DrawGizmos sphere on each obstacle candidate point ("Point<column><row>").
void addDebugOverlay(Scene& scene) {
  auto& overlay = scene.create("DebugOverlay").add<game::DebugOverlay>();
  auto add = [&scene](std::vector<Handle<SceneObject>>& list, std::string_view name) {
    if (SceneObject* o = scene.find(name)) list.emplace_back(o);
  };
  add(overlay.runTargets, "Point1");
  add(overlay.apexMarkers, "PointUp");
  add(overlay.landingMarkers, "PointDown");
  for (const game::RivalRow* row :
       {&game::Movement1::Row, &game::Movement2::Row, &game::Movement3::Row, &game::Movement4::Row,
        &game::Movement5::Row}) {
    add(overlay.runTargets, row->runTarget);
    add(overlay.apexMarkers, row->apexMarker);
    add(overlay.landingMarkers, row->landingMarker);
  }
  if (SceneObject* chain = scene.find("Waypoints"))
    overlay.waypoints.reset(chain->get<game::WaypointsManager>());
  for (int c = 1; c <= 20; ++c)
    for (int r = 1; r <= 3; ++r)
      if (SceneObject* p = scene.find("Point" + std::to_string(c) + std::to_string(r)))
        p->add<game::DrawGizmos>();
}

// The first object named `name` below the root named `root`, active or not.
SceneObject* below(Scene& scene, const char* root, const char* name) {
  for (const auto& r : scene.roots())
    if (r->name() == root) return r->findDescendant(name);
  return nullptr;
}

// The pickup sparkle: a spiral fountain above the horse, shaped by CircleMotio.
ParticleSystem& addBurst(SceneObject& horse) {
  SceneObject& o = horse.addChild("PickupBurst");
  o.setLocalPosition({0.0f, 3.0f, 0.0f}); // the horse is drawn well above its body box
  o.setLocalRotation(glm::angleAxis(glm::radians(-90.0f), Vec3(1, 0, 0))); // forward is up
  auto& ps = o.add<ParticleSystem>();
  ps.emissionRate = 0.0f;
  ps.startLifetime = 1.0f;
  ps.startSize = 1.2f;
  ps.startColor = {1.0f, 0.85f, 0.3f, 0.95f};
  ps.colorChoices = {{1.0f, 0.85f, 0.3f, 0.95f}, {1.0f, 1.0f, 0.8f, 0.95f}};
  ps.emitBox = {0.8f, 0.8f, 0.2f};
  ps.maxParticles = 120;
  o.add<game::CircleMotio>().Zvalue = 13.0f;
  return ps;
}

// The boost ring: a ring on the ground around the horse that drains over the boost's five
// seconds, its radial fill driven by CircleProgress through the material's cutoff. Kept
// under an inactive root; each booster gets a fresh copy under the horse.
SceneObject& addRingTemplate(Scene& scene) {
  SceneObject& root = scene.create("EffectTemplates");
  root.setActive(false);
  SceneObject& ring = root.addChild("BoostRing");
  ring.setLocalPosition({0.0f, 0.06f, 0.0f});
  Material& m = ring.add<MaterialComponent>().material;
  m.setFloat(game::CircleProgress::Cutoff, 0.0f);
  m.setFloat("_Radius", 7.2f);
  m.setFloat("_Width", 0.9f);
  m.setFloat("_R", 1.0f);
  m.setFloat("_G", 0.8f);
  m.setFloat("_B", 0.15f);
  m.setFloat("_A", 0.9f);
  ring.add<game::CircleProgress>().timeToComplete = 5;
  return ring;
}

// Confetti pours in front of the camera, so it shows whatever the camera frames.
ParticleSystem& addConfetti(SceneObject& cam) {
  SceneObject& o = cam.addChild("Confetti");
  o.setLocalPosition({0.0f, 5.0f, 14.0f});
  o.setLocalRotation(glm::angleAxis(glm::radians(90.0f), Vec3(1, 0, 0))); // forward is down
  auto& ps = o.add<ParticleSystem>();
  ps.emissionRate = 0.0f;
  ps.startSpeed = 1.0f;
  ps.startLifetime = 2.6f;
  ps.startSize = 0.32f;
  ps.colorChoices = {{0.98f, 0.3f, 0.35f, 1.0f}, {0.3f, 0.7f, 1.0f, 1.0f},
                     {1.0f, 0.85f, 0.2f, 1.0f},  {0.35f, 0.9f, 0.45f, 1.0f},
                     {0.8f, 0.45f, 1.0f, 1.0f},  {1.0f, 1.0f, 1.0f, 1.0f}};
  ps.emitBox = {11.0f, 3.0f, 0.5f};
  ps.gravity = 3.0f;
  ps.maxParticles = 600;
  return ps;
}

// A one-shot sound of the race feedback, silent unless the sound switch is on.
AudioSource& feedbackSound(Scene& scene, const char* name, const char* clip, float volume) {
  SceneObject& o = scene.create(name);
  auto& src = o.add<AudioSource>();
  src.clip = art::synthClip(clip);
  src.loop = false;
  src.volume = volume;
  src.playOnEnable = false;
  o.setActive(engine().prefs().getInt(game::keys::Sound, game::keys::SoundDefault) == 1);
  return src;
}

// The race feedback: pickup, crash and finish (see RaceFeedback), and the countdown's beeps.
void addFeedback(Scene& scene, SceneObject& horse) {
  auto& fb = scene.create("RaceFeedback").add<game::RaceFeedback>();
  fb.horse.reset(&horse);
  fb.chime.reset(&feedbackSound(scene, "SoundChime", "chime", 0.8f));
  fb.thud.reset(&feedbackSound(scene, "SoundCrash", "crash", 1.0f));
  fb.fanfare.reset(&feedbackSound(scene, "SoundFanfare", "fanfare", 0.8f));
  std::vector<game::Countdown*> countdowns;
  scene.componentsOf(countdowns);
  for (game::Countdown* c : countdowns) {
    c->tick.reset(&feedbackSound(scene, "SoundCountdownTick", "countdown_tick", 0.7f));
    c->goSound.reset(&feedbackSound(scene, "SoundCountdownGo", "countdown_go", 0.8f));
  }
  fb.burst.reset(&addBurst(horse));
  fb.ringTemplate.reset(&addRingTemplate(scene));

  if (SceneObject* cam = scene.find("Main Camera")) {
    fb.camera.reset(cam->get<Camera>());
    fb.confetti.reset(&addConfetti(*cam));
    // At the results the race camera becomes a follow camera trailing the horse; the
    // right button brings it closer.
    auto& follow = cam->add<game::CameraFollow>();
    follow.target.reset(&horse);
    follow.distance = 16.0f;
    follow.height = 7.0f;
    follow.heightDamping = 1.5f;
    follow.rotationDamping = 2.0f;
    follow.setEnabled(false);
    auto& zoom = cam->add<game::ZoomInOut>();
    zoom.targetobject.reset(&horse);
    zoom.minimumDistanceFromTarget = 7.0f;
    zoom.setEnabled(false);
    fb.finishCamera.reset(cam);
  }
  if (SceneObject* h = below(scene, "Canvas", "PanelFail"))
    if (SceneObject* t = h->findDescendant("Hint")) fb.hint.reset(t->get<Text>());
  if (SceneObject* t = below(scene, "Canvas", "TextYourTime")) fb.yourTime.reset(t->get<Text>());

  // The banner rides over the results card, on a canvas of its own above the race's.
  // (No event system of its own: the race canvas's routes every pointer.)
  SceneObject& canvas = scene.create("FeedbackCanvas");
  canvas.add<Canvas>().sortOrder = 10;
  Text& banner = label(canvas, "TextBanner", at({0.5f, 0}, {0, 46}, {380, 88}), "", 64,
                       palette::White, Text::Align::Center, true);
  auto& ribbon = banner.object().add<Image>();
  ribbon.color = palette::Accent;
  ribbon.cornerRadius = 44.0f;
  ribbon.raycastTarget = false;
  banner.outline = {0.45f, 0.22f, 0.0f, 1.0f};
  fb.banner.reset(&banner);
}

// Drifting scenery beside the track, moving down it (ObjectMove): tumbleweeds spinning
// across the desert, low clouds over the mountain, snow puffs blown along the snow. Slower
// than any horse, so the field passes them, yet fast enough to see them go.
void addDrift(Scene& scene, const TrackSpec& t) {
  struct Look {
    const char* model;
    float speed;  // metres per second toward -z
    float height; // metres above the ground
    float side;   // metres outside the lane
    bool spin;
    float scale;
  } look = t.theme == "desert"     ? Look{"tumbleweed", 4.0f, 0.0f, 2.5f, true, 1.6f}
           : t.theme == "mountain" ? Look{"cloud", 2.0f, 14.0f, 10.0f, false, 1.0f}
                                   : Look{"snowdrift", 2.5f, 0.0f, 2.5f, false, 1.3f};
  const ModelHandle model = art::effectModel(look.model);
  if (!model) return;
  SceneObject& root = scene.create("Drift");
  constexpr int Count = 18;
  for (int i = 0; i < Count; ++i) {
    const bool left = i % 2 == 0;
    const float z =
        t.startZ + 30.0f -
        (t.startZ - t.runTargetZ + 60.0f) * static_cast<float>(i) / static_cast<float>(Count - 1);
    const float x = left ? t.laneMaxX + look.side + static_cast<float>(i % 3) * 2.0f
                         : t.laneMinX - look.side - static_cast<float>(i % 4) * 1.5f;
    SceneObject& o = root.addChild(std::string(look.model) + std::to_string(i));
    o.setPosition({x, look.height, z});
    o.setHeading(static_cast<float>(i) * 47.0f);
    o.setLocalScale(Vec3(look.scale));
    auto& r = o.add<ModelRenderer>();
    r.model = model;
    r.shadowRadius = 1.0f * look.scale;
    r.castShadow = look.height < 1.0f;
    o.add<game::ObjectMove>().timeToReachTarget = look.speed;
    if (look.spin) o.add<game::VanRotate>();
  }
}

} // namespace

void buildRaceEffects(Scene& scene, const TrackSpec& t, SceneObject& horse) {
  addDust(horse, t);
  addDrift(scene, t);
  addFeedback(scene, horse);
  addDebugOverlay(scene);
}

} // namespace gallop::scenes
