#include "game/race/movement.h"

#include "engine/audio/audio_source.h"
#include "engine/camera/chase_camera.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/prefs/prefs.h"
#include "engine/runtime/engine.h"
#include "engine/ui/touch_controls.h"
#include "game/race/game_manager.h"
#include "game/state/keys.h"

#include <string>

namespace gallop::game {

RegisteredInstance<Movement> Movement::Instance;

namespace {

// Lane bounds per track, by build index: {rightside, leftside}.
struct LaneBounds {
  int buildIndex;
  int rightside;
  int leftside;
};
constexpr LaneBounds LaneTable[] = {
    {2, 250, 307}, // "sand"
    {3, 760, 807}, // "mountain"
    {4, 200, 255}, // "snow"
};

// Chase-camera settings by zoom: distance behind, height above, look-at offset.
struct CameraRow {
  float distance;
  float height;
  float heightOffset;
};
constexpr CameraRow ZoomedIn{20.0f, 20.0f, 4.0f};
constexpr CameraRow ZoomedOut{30.0f, 30.0f, 0.75f};

// A boost lasts while the timer rounds (halves to even) below this many seconds.
constexpr int BoostSeconds = 5;
// The race is won this close to the run target, a marker is reached this close (strict).
constexpr float FinishRadius = 10.0f;
constexpr float MarkerRadius = 1.0f;

bool soundOn() { return engine().prefs().getInt(keys::Sound, keys::SoundDefault) == 1; }

void setActive(const Handle<SceneObject>& o, bool on) {
  if (SceneObject* p = o.get()) p->setActive(on);
}

void addX(const Handle<SceneObject>& o, float dx) {
  if (SceneObject* p = o.get()) {
    Vec3 pos = p->position();
    pos.x += dx;
    p->setPosition(pos);
  }
}

} // namespace

void Movement::awake() { Instance.claim(*this); }

void Movement::start() {
  Engine& e = engine();
  e.time.timeScale = 1.0f;
  if (GameManager* gm = GameManager::Instance.get()) gm->PanelShow("PanelGame");

  Point1.reset(e.find("Point1"));
  PointUp.reset(e.find("PointUp"));
  Point1up.reset(e.find("Point1up"));
  PointDown.reset(e.find("PointDown"));
  MainCamera.reset(e.findWithTag("MainCamera"));
  animator_.reset(object().get<Animator>());

  std::string missing;
  if (!Point1) missing += " Point1";
  if (!PointUp) missing += " PointUp";
  if (!Point1up) missing += " Point1up";
  if (!PointDown) missing += " PointDown";
  if (!missing.empty())
    Log::error("Movement on '" + object().name() + "': missing scene objects:" + missing +
               "; the horse stands still");

  const int index = e.scenes.activeIndex();
  for (const LaneBounds& row : LaneTable) {
    if (row.buildIndex == index) {
      rightside = row.rightside;
      leftside = row.leftside;
    }
  }
}

void Movement::update() {
  Engine& e = engine();
  const float dt = e.time.deltaTime;
  GameManager* gm = GameManager::Instance.get();

  // 1. Boost timer.
  timer += dt;
  speed = roundHalfEven(timer) < BoostSeconds ? BoostSpeed : RunSpeed;

  // 2. Race checks: a loss first, then a win.
  if (gm) {
    gm->GameOver();
    gm->GameDone();
  }

  // 3. Chase camera.
  if (SceneObject* cam = MainCamera.get()) {
    if (auto* chase = cam->get<ChaseCamera>()) {
      const CameraRow& row = Onzoom ? ZoomedIn : ZoomedOut;
      chase->distance = row.distance;
      chase->height = row.height;
      chase->heightOffset = row.heightOffset;
    }
  }

  SceneObject* target = Point1.get();
  SceneObject* apex = PointUp.get();
  SceneObject* landing = PointDown.get();
  if (target && apex && landing && Point1up) {
    SceneObject& horse = object();

    // 4. Measuring.
    Distance = distance(horse.position(), target->position());
    DistanceUp = distance(horse.position(), apex->position());
    DistanceDown = distance(horse.position(), landing->position());

    // 5. Finish.
    if (Distance < FinishRadius) {
      move = Finished;
      OnSuccess = true;
      crossFade("horse_Idle");
    }

    // 6. Apex reached: descend, and put the apex marker further down the track.
    if (DistanceUp < MarkerRadius) {
      move = Descending;
      const Vec3 p = apex->position();
      apex->setPosition({p.x, ApexHeight, p.z - MarkerLead});
    }

    // 7. Landing reached: run on, and put the landing marker further down the track.
    if (DistanceDown < MarkerRadius) {
      Onjump = false;
      move = Running;
      const Vec3 p = landing->position();
      landing->setPosition({p.x, 0.0f, p.z - MarkerLead});
      // The landing counts from up to a unit above the ground; set the horse down so it
      // does not drift down toward its run target for the rest of the track.
      Vec3 h = horse.position();
      h.y = 0.0f;
      horse.setPosition(h);
    }

    // While the game is frozen (paused or lost) the running and jump sounds stay off.
    const bool frozen = e.time.timeScale == 0.0f;

    // 8. Galloping.
    if (!Onjump && !OnLose && move == Running) {
      if (gm && !frozen) setActive(gm->SoundRun, soundOn());
      const Vec3 goal = target->position();
      horse.lookAt(goal);
      crossFade("horse_galloping");
      horse.setPosition(moveTowards(horse.position(), goal, speed * dt));
    }

    // 9. Flight. The horse keeps the heading it had on the ground.
    if (!(Onjump && move == Rising)) riseStarted_ = false;
    if (Onjump && !OnLose) {
      if (move == Rising) {
        if (gm && !frozen) {
          const bool on = soundOn();
          setActive(gm->SoundRun, on);
          setActive(gm->SoundJump, on);
        }
        // Take-off: the first moving frame of a rise. The jump sound starts here once,
        // not every frame of the rise, which would only make it buzz.
        if (!riseStarted_ && !frozen) {
          riseStarted_ = true;
          ++jumpCount;
          if (gm)
            if (SceneObject* jump = gm->SoundJump.get())
              if (auto* source = jump->get<AudioSource>(); source && jump->activeInHierarchy())
                source->play();
        }
        speed = FlightSpeed;
        crossFade("horse_jump");
        horse.setPosition(moveTowards(horse.position(), apex->position(), FlightSpeed * dt));
      } else if (move == Descending) {
        speed = FlightSpeed;
        crossFade("horse_jump");
        horse.setPosition(moveTowards(horse.position(), landing->position(), FlightSpeed * dt));
      }
    }

    // 10. Steering input: left wins when both are held.
    if (steeringLeftHeld())
      Onleft = true;
    else if (steeringRightHeld())
      Onright = true;

    // 11, 12. One step per pending request; the bound is tested before the step, so the
    // horse may end up to one step beyond it. A request is cleared either way.
    if (Onleft) {
      if (horse.position().x < static_cast<float>(leftside)) shiftSideways(SteerStep);
      Onleft = false;
    }
    if (Onright) {
      if (horse.position().x > static_cast<float>(rightside)) shiftSideways(-SteerStep);
      Onright = false;
    }
  }

  // 13. Zoom images.
  if (gm) {
    setActive(gm->ImagePlus, !Onzoom);
    setActive(gm->ImageMinus, Onzoom);
  }
}

void Movement::onTriggerEnter(SceneObject& other) {
  if (other.tag() == "Win") Onreach = true;
}

void Movement::onCollisionEnter(SceneObject& other) {
  if (other.tag() == "Enemy") OnLose = true;
  // A booster already destroyed this frame (a second contact with it) counts once.
  if (other.tag() == "Boost" && other.alive()) {
    engine().destroy(other);
    timer = 0.0f;
    ++boosterCount;
  }
}

void Movement::crossFade(const char* clip) {
  if (Animator* a = animator_.get()) a->crossFade(clip, 0.3f);
}

void Movement::shiftSideways(float dx) {
  SceneObject& horse = object();
  Vec3 h = horse.position();
  h.x += dx;
  horse.setPosition(h);
  addX(Point1, dx);
  addX(PointUp, dx);
  addX(PointDown, dx);
  addX(Point1up, dx);
}

} // namespace gallop::game
