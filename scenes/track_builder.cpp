#include "scenes/track_builder.h"

#include "art/clips.h"
#include "art/horse_model.h"
#include "art/track_scenery.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/camera/camera.h"
#include "engine/camera/chase_camera.h"
#include "engine/fx/model_renderer.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "engine/runtime/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/touch_controls.h"
#include "game/race/game_manager.h"
#include "game/race/movement.h"
#include "game/rivals/pace_markers.h"
#include "game/standings/waypoints_manager.h"
#include "game/state/keys.h"
#include "scenes/music_switches.h"
#include "scenes/race_effects.h"
#include "scenes/race_panels.h"
#include "scenes/track_dressing.h"
#include "scenes/ui_kit.h"

namespace gallop::scenes {

const TrackSpec& sandTrack() {
  static const TrackSpec t{"sand", 2, "desert", 250, 307, 730, 200, 180, 530};
  return t;
}
const TrackSpec& mountainTrack() {
  static const TrackSpec t{"mountain", 3, "mountain", 760, 807, 730, 40, 20, 690};
  return t;
}
const TrackSpec& snowTrack() {
  static const TrackSpec t{"snow", 4, "snow", 200, 255, 830, -25, -45, 855};
  return t;
}

float lineX(const TrackSpec& t, int line) {
  return t.laneMinX + (t.laneMaxX - t.laneMinX) * (static_cast<float>(line) + 0.5f) / 6.0f;
}

namespace {

// The look of the track's place, and its static scenery as one model on "Scenery".
void setEnvironment(Scene& scene, const TrackSpec& t) {
  const art::TrackTheme& theme = art::themeNamed(t.theme);
  scene.environment = theme.look;
  art::TrackLayout layout;
  layout.laneMinX = t.laneMinX;
  layout.laneMaxX = t.laneMaxX;
  layout.startZ = t.startZ;
  layout.finishZ = t.finishZ;
  layout.runTargetZ = t.runTargetZ;
  layout.seed = static_cast<unsigned>(t.buildIndex * 7919);
  auto& scenery = scene.create("Scenery").add<ModelRenderer>();
  scenery.model = art::trackSceneryModel(theme, layout);
  scenery.castShadow = false;
}

void addHorseParts(SceneObject& horse) {
  auto& anim = horse.add<Animator>();
  anim.clips = {
      {"horse_Idle", 2.0f, true}, {"horse_galloping", 0.6f, true}, {"horse_jump", 0.8f, false}};
  anim.play("horse_galloping");
  horse.add<Body>();
  auto& col = horse.add<Collider>();
  col.center = {0.0f, (BodyBottom + BodyTop) * 0.5f, 0.0f};
  col.size = {1.4f, BodyTop - BodyBottom, 2.4f};
}

SceneObject& marker(Scene& scene, const char* name, Vec3 p) {
  SceneObject& o = scene.create(name);
  o.setPosition(p);
  o.setHeading(180.0f);
  return o;
}

SceneObject& soundObject(Scene& scene, const char* name, const char* clip, bool loop, float volume,
                         bool playOnEnable) {
  SceneObject& o = scene.create(name);
  auto& src = o.add<AudioSource>();
  src.clip = art::synthClip(clip);
  src.loop = loop;
  src.volume = volume;
  src.playOnEnable = playOnEnable;
  return o;
}

} // namespace

SceneObject& buildPlayerHorse(Scene& scene, const TrackSpec& t) {
  const float x = lineX(t, PlayerLine);
  SceneObject& horse = scene.create("Horse");
  horse.setPosition({x, 0.0f, t.startZ});
  horse.setHeading(180.0f);
  addHorseParts(horse);
  horse.add<game::Movement>();
  auto& model = horse.add<ModelRenderer>();
  model.model = art::horseModel(0, true);
  model.drawScale = Vec3(HorseDrawScale);
  model.scaleFromGround = true;
  model.color = {0.55f, 0.3f, 0.14f};  // chestnut
  model.color2 = {0.95f, 0.78f, 0.1f}; // gold silks
  model.marked = true;
  model.shadowRadius = 1.8f;

  marker(scene, "PointUp", {x, game::Movement::ApexHeight, t.startZ - ApexLead})
      .add<game::Upcode>();
  marker(scene, "PointDown", {x, 0.0f, t.startZ - LandingLead}).add<game::Downcode>();
  marker(scene, "Point1up", {x, game::Movement::ApexHeight, t.runTargetZ});
  marker(scene, "Point1", {x, 0.0f, t.runTargetZ});
  return horse;
}

void buildTrack(Scene& scene, const TrackSpec& t, const SceneConfig& config) {
  setEnvironment(scene, t);

  SceneObject& horse = buildPlayerHorse(scene, t);

  TrackGeometry g{t.buildIndex, t.laneMinX, t.laneMaxX, t.startZ, t.finishZ, t.runTargetZ};
  dressTrack(scene, g);

  // The finish line: a trigger across the whole lane, before every horse's stopping point.
  SceneObject& finish = scene.create("Finish");
  finish.setTag("Win");
  finish.setPosition({(t.laneMinX + t.laneMaxX) * 0.5f, 0.0f, t.finishZ});
  auto& trigger = finish.add<Collider>();
  trigger.isTrigger = true;
  trigger.center = {0.0f, 4.0f, 0.0f};
  trigger.size = {t.laneMaxX - t.laneMinX + 10.0f, 8.0f, 1.0f};

  // The main camera follows the player's horse from behind.
  SceneObject& cam = scene.create("Main Camera");
  cam.setTag("MainCamera");
  cam.setPosition(horse.position() + Vec3(0.0f, 30.0f, 30.0f));
  cam.lookAt(horse.position());
  auto& camera = cam.add<Camera>();
  // A wide lens pitched up from the horse: the horizon and sky in the top third, the
  // player's horse in the lower third, the track far ahead in between.
  camera.fieldOfView = ChaseFieldOfView;
  camera.farPlane = 900.0f;
  auto& chase = cam.add<ChaseCamera>();
  chase.target.reset(&horse);
  chase.tilt = ChaseTilt;
  chase.heightSmoothing = 4.0f; // a jump shows as the horse rising on the screen
  cam.add<AudioListener>();

  // Race sounds: the running sound, the jump sound and the rivals' faster hooves.
  soundObject(scene, "SoundRun", "gallop", true, 0.7f, true);
  soundObject(scene, "SoundJump", "jump", false, 0.9f, false);
  soundObject(scene, "SoundRunMore", "gallop_fast", true, 0.3f, true);

  // The waypoint chain along the centre line, from before the start to past the run targets.
  SceneObject& chain = scene.create("Waypoints");
  chain.add<game::WaypointsManager>();
  const float centre = (t.laneMinX + t.laneMaxX) * 0.5f;
  int n = 0;
  for (float z = t.startZ + 20.0f; z >= t.runTargetZ - 40.0f; z -= WaypointSpacing)
    chain.addChild("Waypoint" + std::to_string(n++)).setPosition({centre, 0.0f, z});

  buildRacePanels(scene, t, config);
  addRaceMusic(scene); // after the panels: its switches sit on the pause card
  buildRaceEffects(scene, t, horse);
}

} // namespace gallop::scenes
