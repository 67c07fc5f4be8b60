#include "game/fx/race_feedback.h"

#include "engine/camera/chase_camera.h"
#include "engine/runtime/engine.h"
#include "game/cameras/camera_follow.h"
#include "game/cameras/zoom_in_out.h"
#include "game/race/movement.h"
#include "game/standings/stats.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace gallop::game {

namespace {

constexpr int BurstParticles = 70;
constexpr float ConfettiRate = 160.0f;  // particles per second while it pours
constexpr float FieldOfViewRate = 5.0f; // approach rate of the field of view, per second
constexpr float StumbleSeconds = 0.55f;
constexpr float StumblePitch = 38.0f; // degrees, nose down
constexpr float StumbleRoll = 14.0f;  // degrees, onto its side
constexpr float StumbleSink = 0.45f;  // metres

bool panelUp(const char* name) {
  SceneObject* o = engine().find(name);
  return o && o->activeInHierarchy();
}

void play(const Handle<AudioSource>& source) {
  if (AudioSource* s = source.get(); s && s->isActiveAndEnabled()) s->play();
}

Stats* stats() {
  static thread_local std::vector<Stats*> found; // kept: the lookup does not allocate
  found.clear();
  engine().scenes.active().componentsOf(found);
  for (Stats* s : found)
    if (s->isActiveAndEnabled()) return s;
  return nullptr;
}

} // namespace

std::string RaceFeedback::placeText(int place) {
  switch (place) {
  case 1: return "1st!";
  case 2: return "2nd";
  case 3: return "3rd";
  default: return std::to_string(place) + "th";
  }
}

SceneObject& RaceFeedback::makeRing(SceneObject& h, const SceneObject& templ) {
  SceneObject& r = h.addChild("BoostRing");
  r.setLocalPosition(templ.localPosition());
  r.setLocalRotation(templ.localRotation());
  r.setLocalScale(templ.localScale());
  for (const auto& c : templ.components())
    if (c->alive()) r.attach(c->clone());
  return r;
}

void RaceFeedback::prepare() {
  SceneObject* h = horse.get();
  const SceneObject* templ = ringTemplate.get();
  if (!h || !templ) return;
  spares_.rings.reserve(RingsAhead);
  for (int i = 0; i < RingsAhead; ++i)
    spares_.rings.push_back(h->scene().setAside(makeRing(*h, *templ)));
}

void RaceFeedback::start() {
  if (Movement* mv = Movement::Instance.get()) boosters_ = mv->boosterCount;
  if (Camera* cam = camera.get()) baseFieldOfView_ = cam->fieldOfView;
  if (Text* b = banner.get()) b->object().setActive(false);
  if (Text* t = yourTime.get()) t->object().setActive(false);
}

void RaceFeedback::update() {
  Movement* mv = Movement::Instance.get();
  if (!mv) return;
  const float dt = engine().time.unscaledDeltaTime;

  if (mv->boosterCount > boosters_) onBooster();
  boosters_ = mv->boosterCount;
  const bool boosting = mv->timer < BoostSeconds;
  if (!boosting)
    if (SceneObject* r = ring_.get()) {
      engine().destroy(*r);
      ring_.reset();
    }
  if (Camera* cam = camera.get()) {
    const float want = baseFieldOfView_ + (boosting && !crashed_ ? boostFieldOfView : 0.0f);
    cam->fieldOfView += (want - cam->fieldOfView) * std::min(1.0f, FieldOfViewRate * dt);
  }

  if (!crashed_ && panelUp("PanelFail")) onCrash();

  if (!placed_)
    if (Stats* board = stats()) {
      const float seconds = board->finishTime("HORSE");
      if (seconds >= 0.0f)
        for (int k = 1; k <= 6; ++k)
          if (board->identity(k) == "HORSE") onPlaced(k, seconds);
    }
  if (!results_ && mv->OnDisplay) onResults();
  // At the results the right button's approach takes over from the follow camera, which
  // would otherwise put the camera back at its distance every step.
  if (results_)
    if (SceneObject* cam = finishCamera.get())
      if (auto* zoom = cam->get<ZoomInOut>(); zoom && zoom->approaching())
        if (auto* follow = cam->get<CameraFollow>(); follow && follow->enabled())
          follow->setEnabled(false);

  if (confettiLeft_ > 0.0f) {
    confettiLeft_ -= dt;
    if (confettiLeft_ <= 0.0f)
      if (ParticleSystem* c = confetti.get()) c->emissionRate = 0.0f;
  }
}

void RaceFeedback::onBooster() {
  play(chime);
  if (ParticleSystem* b = burst.get()) b->emit(BurstParticles);
  // A fresh ring for each booster: its radial fill starts again from empty.
  if (SceneObject* old = ring_.get()) engine().destroy(*old);
  ring_.reset();
  SceneObject* h = horse.get();
  const SceneObject* templ = ringTemplate.get();
  if (!h || !templ) return;
  if (!spares_.rings.empty()) {
    // A ring made ahead from the same template, put under the horse as a fresh one would be.
    std::unique_ptr<SceneObject> spare = std::move(spares_.rings.back());
    spares_.rings.pop_back();
    ring_.reset(&h->scene().putBack(std::move(spare), *h));
    return;
  }
  ring_.reset(&makeRing(*h, *templ));
}

void RaceFeedback::onCrash() {
  crashed_ = true;
  Movement* mv = Movement::Instance.get();
  if (Text* t = hint.get()) t->text = mv && mv->Onjump ? HintSteer : HintJump;
  play(thud);
  if (SceneObject* r = ring_.get()) engine().destroy(*r);
  ring_.reset();
  if (SceneObject* h = horse.get()) {
    stumbleFrom_ = h->rotation();
    stumbleAt_ = h->position();
    stumbleT_ = 0.0f;
  }
}

void RaceFeedback::lateUpdate() {
  // The horse's own step faces it up the track every step, lost or not: the pose is put
  // back on after it, for as long as the race stands lost.
  if (stumbleT_ >= 0.0f) stumble(engine().time.unscaledDeltaTime);
}

void RaceFeedback::stumble(float dt) {
  SceneObject* h = horse.get();
  if (!h) return;
  stumbleT_ = std::min(StumbleSeconds, stumbleT_ + dt);
  const float t = stumbleT_ / StumbleSeconds;
  const float ease = 1.0f - (1.0f - t) * (1.0f - t);
  // Nose down about the horse's own right axis, then over onto its side.
  const Quat pitch = glm::angleAxis(glm::radians(StumblePitch * ease), Vec3(1, 0, 0));
  const Quat roll = glm::angleAxis(glm::radians(StumbleRoll * ease), Vec3(0, 0, 1));
  h->setRotation(stumbleFrom_ * pitch * roll);
  // Down onto the ground (from the air too), sinking a little as it goes over.
  Vec3 p = stumbleAt_;
  p.y = stumbleAt_.y + (-StumbleSink - stumbleAt_.y) * ease;
  h->setPosition(p);
}

void RaceFeedback::onPlaced(int place, float seconds) {
  placed_ = true;
  if (Text* b = banner.get()) {
    b->text = placeText(place);
    b->object().setActive(true);
  }
  if (Text* t = yourTime.get()) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "YOUR TIME\n%.1fs", static_cast<double>(seconds));
    t->text = buf;
    t->object().setActive(true);
  }
  if (ParticleSystem* c = confetti.get()) {
    c->emissionRate = ConfettiRate;
    confettiLeft_ = confettiSeconds;
  }
  play(fanfare);
}

void RaceFeedback::onResults() {
  results_ = true;
  SceneObject* cam = finishCamera.get();
  if (!cam) return;
  if (auto* chase = cam->get<ChaseCamera>()) chase->setEnabled(false);
  if (auto* follow = cam->get<CameraFollow>()) follow->setEnabled(true);
  if (auto* zoom = cam->get<ZoomInOut>()) zoom->setEnabled(true);
}

} // namespace gallop::game
