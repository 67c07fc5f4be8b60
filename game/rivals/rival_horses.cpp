#include "game/rivals/rival_horses.h"

#include "engine/core/log.h"
#include "engine/prefs/prefs.h"
#include "engine/runtime/engine.h"
#include "game/state/keys.h"

namespace gallop::game {

RegisteredInstance<Movement1> Movement1::Instance;
RegisteredInstance<Movement2> Movement2::Instance;
RegisteredInstance<Movement3> Movement3::Instance;
RegisteredInstance<Movement4> Movement4::Instance;
RegisteredInstance<Movement5> Movement5::Instance;

namespace {

constexpr std::string_view ClipIdle = "horse_Idle";
constexpr std::string_view ClipGallop = "horse_galloping";
constexpr std::string_view ClipJump = "horse_jump";

} // namespace

float& ObstacleSlots1To12::slotField(int k) {
  switch (k) {
  case 1: return DistanceObj1;
  case 2: return DistanceObj2;
  case 3: return DistanceObj3;
  case 4: return DistanceObj4;
  case 5: return DistanceObj5;
  case 6: return DistanceObj6;
  case 7: return DistanceObj7;
  case 8: return DistanceObj8;
  case 9: return DistanceObj9;
  case 10: return DistanceObj10;
  case 11: return DistanceObj11;
  default: return DistanceObj12;
  }
}

float& ObstacleSlots0To11::slotField(int k) {
  switch (k) {
  case 1: return DistanceObj0;
  case 2: return DistanceObj1;
  case 3: return DistanceObj2;
  case 4: return DistanceObj3;
  case 5: return DistanceObj4;
  case 6: return DistanceObj5;
  case 7: return DistanceObj6;
  case 8: return DistanceObj7;
  case 9: return DistanceObj8;
  case 10: return DistanceObj9;
  case 11: return DistanceObj10;
  default: return DistanceObj11;
  }
}

int RivalHorse::slotsInUse(int buildIndex) {
  switch (buildIndex) {
  case 3: return 9;
  case 4: return 12;
  default: return 6;
  }
}

void RivalHorse::start() {
  Engine& e = engine();
  const RivalRow& r = *row_;
  runTarget_.reset(e.find(r.runTarget));
  move = Running;
  speed = r.runSpeed;
  apexMarker_.reset(e.find(r.apexMarker));
  landingMarker_.reset(e.find(r.landingMarker));
  airborneFlag() = false;
  Onreach = false;
  for (int k = 7; k <= SlotCount; ++k)
    obstacleSlot(k) = UnusedSlot;
  MyName = std::string(
      e.prefs().getString(keys::playerName(r.number), keys::playerNameDefault(r.number)));
  animator_.reset(object().get<Animator>());
  other.clear(); // a copy may carry its original's search; it is stale here

  // The three points are required; without them this rival stands still, and says why.
  ready_ = runTarget_ && apexMarker_ && landingMarker_;
  if (!ready_) {
    std::string missing;
    for (auto [h, name] :
         {std::pair{&runTarget_, r.runTarget}, std::pair{&apexMarker_, r.apexMarker},
          std::pair{&landingMarker_, r.landingMarker}})
      if (!*h) missing += (missing.empty() ? "\"" : ", \"") + std::string(name) + "\"";
    Log::error("rival " + std::to_string(r.number) + " (" + object().name() +
               ") stands still: no scene object " + missing);
  }
}

void RivalHorse::crossFade(std::string_view clip) {
  if (Animator* a = animator_.get()) a->crossFade(clip);
}

void RivalHorse::update() {
  if (!ready_ || !runTarget_ || !apexMarker_ || !landingMarker_) return;
  Engine& e = engine();
  SceneObject& self = object();
  SceneObject& target = *runTarget_;
  SceneObject& apex = *apexMarker_;
  SceneObject& landing = *landingMarker_;

  // 1. Sensing. Until the track has all its obstacles, the rival stands still: the slots
  //    filled so far keep their values and the rest of the step is skipped.
  e.findAllWithTag("Enemy", other);
  const int inUse = slotsInUse(e.scenes.activeIndex());
  Vec3 here = self.position();
  for (int k = 1; k <= inUse; ++k) {
    if (static_cast<size_t>(k) > other.size()) return;
    obstacleSlot(k) = distance(here, other[static_cast<size_t>(k - 1)]->position());
  }

  // 2. Take-off: only from running.
  bool obstacleNear = false;
  for (int k = 1; k <= SlotCount; ++k)
    if (obstacleSlot(k) < TakeOffDistance) obstacleNear = true;
  if (obstacleNear && move == Running) {
    airborneFlag() = true;
    move = Rising;
    ++jumpCount;
  }

  // 3. Measuring.
  DistanceUp = distance(here, apex.position());
  DistanceDown = distance(here, landing.position());
  Distance = distance(here, target.position());

  // 4-6. Finish, then the marker tests; a later test of the same frame wins.
  if (Distance < FinishDistance) {
    move = Finished;
    crossFade(ClipIdle);
  }
  if (DistanceUp < MarkerReach) {
    move = Descending;
    Vec3 p = apex.position();
    apex.setPosition({p.x, ApexHeight, p.z - MarkerShift});
  }
  if (DistanceDown < MarkerReach) {
    airborneFlag() = false;
    move = Running;
    Vec3 p = landing.position();
    landing.setPosition({p.x, 0.0f, p.z - MarkerShift});
    // The landing marker counts as reached up to 2.5 units away, which can leave the
    // rival a unit or more in the air; landing puts it on the ground.
    here.y = 0.0f;
    self.setPosition(here);
  }

  // 7-8. Motion.
  const float dt = e.time.deltaTime;
  if (!airborneFlag()) {
    if (move == Running) {
      speed = row_->runSpeed;
      self.lookAt(target.position());
      crossFade(ClipGallop);
      self.setPosition(moveTowards(here, target.position(), speed * dt));
    }
    return;
  }
  // In flight the rival keeps the heading it took off with.
  if (move == Rising) {
    speed = FlightSpeed;
    crossFade(ClipJump);
    self.setPosition(moveTowards(here, apex.position(), FlightSpeed * dt));
  } else if (move == Descending) {
    speed = FlightSpeed;
    crossFade(ClipGallop);
    self.setPosition(moveTowards(here, landing.position(), FlightSpeed * dt));
  }
}

void RivalHorse::onTriggerEnter(SceneObject& hit) {
  if (hit.tag() == "Win") Onreach = true;
}

void RivalHorse::onCollisionEnter(SceneObject& hit) {
  if (hit.tag() == "Boost" && hit.alive()) {
    engine().destroy(hit);
    ++boosterCount;
  }
}

} // namespace gallop::game
