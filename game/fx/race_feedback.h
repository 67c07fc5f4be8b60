#pragma once
// RaceFeedback: what a player sees and hears at the race's big moments, on top of the race
// logic and without changing it.
//
//   booster pickup  a chime, a sparkle burst at the horse, a wider field of view while the
//                   boost runs, and a ring that drains over the boost (a fresh ring for
//                   each booster, built from `ringTemplate` under the horse)
//   crash           the horse stumbles (pitches forward and sinks, in unscaled time, since
//                   the lost race stands at time scale 0), a thud, and the fail panel's hint
//                   names what would have helped: jump earlier, or steer around
//   finish          a banner with the player's place ("1st!", "2nd", ...), confetti, a
//                   fanfare, the player's own time beside the best time, and the camera
//                   turns into a follow camera trailing the horse; the right button then
//                   brings it closer (the approach takes over from the follow)

#include "engine/audio/audio_source.h"
#include "engine/camera/camera.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"
#include "engine/fx/particle_system.h"
#include "engine/ui/text.h"

#include <memory>
#include <string>
#include <vector>

namespace gallop::game {

class RaceFeedback : public ComponentOf<RaceFeedback> {
public:
  // Seconds a boost lasts (the horse's timer rounds below 5).
  static constexpr float BoostSeconds = 5.0f;
  // Texts of the fail hint.
  static constexpr const char* HintJump =
      "Your horse ran into an obstacle.\nJump earlier next time!";
  static constexpr const char* HintSteer =
      "Your horse came down on an obstacle.\nSteer around it next time!";

  // --- settings (set by the scene builder) ----------------------------------------------
  Handle<SceneObject> horse;        // the player's horse
  Handle<ParticleSystem> burst;     // the pickup sparkle (shaped by CircleMotio)
  Handle<SceneObject> ringTemplate; // inactive template of the boost ring
  Handle<AudioSource> chime;        // booster pickup
  Handle<AudioSource> thud;         // crash
  Handle<AudioSource> fanfare;      // finish
  Handle<Camera> camera;            // the race camera: wider while boosting
  float boostFieldOfView = 10.0f;   // degrees added while a boost runs
  Handle<Text> hint;                // the fail panel's hint
  Handle<Text> banner;              // the finish banner; its object shows with it
  Handle<ParticleSystem> confetti;  // the finish confetti
  float confettiSeconds = 3.0f;     // how long the confetti pours, unscaled seconds
  Handle<Text> yourTime;            // "YOUR TIME" beside the best time
  Handle<SceneObject> finishCamera; // the camera object that follows at the finish

  // The banner text for a finishing place (1..6): "1st!", "2nd", "3rd", "4th", ...
  static std::string placeText(int place);
  // The live boost ring, or none.
  SceneObject* ring() const { return ring_.get(); }

  // Rings made ahead, one per booster a race can have; a race past that makes them fresh.
  static constexpr int RingsAhead = 16;

  // Makes the boost rings ahead of the first frame, set aside until a booster is taken.
  void prepare() override;
  // Notes the booster count and the camera's field of view; hides the banner and time.
  void start() override;
  // Watches the horse, the panels and the results board.
  void update() override;
  // Holds the stumble pose after the horse's own step.
  void lateUpdate() override;

private:
  void onBooster();
  // A fresh boost ring under the horse, from the template.
  static SceneObject& makeRing(SceneObject& horse, const SceneObject& templ);
  void onCrash();
  void onPlaced(int place, float seconds);
  void onResults();
  // Turns the stumbling horse a step further; unscaled time.
  void stumble(float dt);

  int boosters_ = 0; // the horse's booster count last seen
  bool crashed_ = false;
  bool placed_ = false;
  bool results_ = false;
  Handle<SceneObject> ring_; // the ring of the running boost
  // Rings made by prepare, set aside, latest last; a copy of the component starts without.
  struct Spares {
    Spares() = default;
    Spares(const Spares&) {}
    Spares& operator=(const Spares&) { return *this; }
    std::vector<std::unique_ptr<SceneObject>> rings;
  };
  Spares spares_;
  float baseFieldOfView_ = 0.0f;
  float stumbleT_ = -1.0f; // seconds into the stumble; negative: none
  Quat stumbleFrom_{1, 0, 0, 0};
  Vec3 stumbleAt_{0.0f};
  float confettiLeft_ = 0.0f; // unscaled seconds of confetti left
};

} // namespace gallop::game
