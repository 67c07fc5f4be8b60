#pragma once
// The shared track builder: everything a track scene holds — the player's horse with its
// markers, the rivals and the track dressing, the finish trigger, the camera, the race
// sounds, the touch controls and the race panels wired to GameManager.

#include "engine/core/scene.h"
#include "scenes/build_list.h"

#include <string>

namespace gallop::scenes {

// The fixed geometry of one track. The track runs toward -z.
struct TrackSpec {
  std::string name;  // scene name: "sand", "mountain", "snow"
  int buildIndex;    // 2, 3, 4
  std::string theme; // look of its place: "desert", "mountain", "snow"
  float laneMinX;    // lane bound with the smaller x
  float laneMaxX;    // lane bound with the larger x
  float startZ;      // where the horses start
  float finishZ;     // the finish line (trigger tagged "Win")
  float runTargetZ;  // where every run target stands
  float length;      // the track length shown on the results board
};

// The three tracks.
const TrackSpec& sandTrack();
const TrackSpec& mountainTrack();
const TrackSpec& snowTrack();

// Start places across the lane: six lines, the player's horse on line PlayerLine.
inline constexpr int PlayerLine = 3;
float lineX(const TrackSpec& t, int line);

// The player's apex marker starts this far ahead at height 3, the landing marker twice as far.
inline constexpr float ApexLead = 6.75f;
inline constexpr float LandingLead = 13.5f;

// Metres between two waypoints of the chain along the track's centre line.
inline constexpr float WaypointSpacing = 5.0f;

// The chase camera's lens and its pitch up from the horse (degrees).
inline constexpr float ChaseFieldOfView = 70.0f;
inline constexpr float ChaseTilt = 25.0f;

// Builds a whole track scene.
void buildTrack(Scene& scene, const TrackSpec& track, const SceneConfig& config);

// Builds the player's horse and its markers only (tests build small fixture races from it).
SceneObject& buildPlayerHorse(Scene& scene, const TrackSpec& track);
// The player's and the rivals' body: a solid box above the legs (metres, horse space).
inline constexpr float BodyBottom = 1.0f;
inline constexpr float BodyTop = 2.8f;

} // namespace gallop::scenes
