#pragma once
// Track dressing: what a track scene holds besides the player's horse, the finish trigger,
// the camera and the panels — the candidate points of the obstacle columns, the obstacle
// and booster templates, the two placers, and the five rivals with their markers.
//
// Start places: six lines across the lane at laneMinX + width × (slot + 0.5) / 6. The
// player's horse takes slot PlayerStartSlot; the rivals take the other five.

#include "engine/core/scene.h"

#include <array>
#include <string_view>

namespace gallop::scenes {

// The fixed geometry of one track, as the dressing needs it. The track runs toward -z.
struct TrackGeometry {
  int buildIndex;   // 2 "sand", 3 "mountain", 4 "snow"
  float laneMinX;   // lane bound with the smaller x
  float laneMaxX;   // lane bound with the larger x
  float startZ;     // where the horses start
  float finishZ;    // the finish line (the lead's trigger tagged "Win")
  float runTargetZ; // where every run target stands
};

// The start slot (0..5) left for the player's horse.
inline constexpr int PlayerStartSlot = 3;
// The start slots of rivals 1 to 5.
inline constexpr std::array<int, 5> RivalStartSlots{0, 1, 2, 4, 5};

// Run-up kept free of obstacles after the start, and room kept before the finish (metres).
inline constexpr float ObstacleRunUp = 60.0f;
inline constexpr float ObstacleFinishRoom = 40.0f;
// A rival's apex marker starts this far ahead of it at height 3, its landing marker this
// far at height 0. With these leads a take-off 10 units before an obstacle clears it; the
// landing lead is also where every jump leaves the landing marker, so all jumps look alike.
inline constexpr float RivalApexLead = 8.0f;
inline constexpr float RivalLandingLead = 14.0f;

// Obstacle body: a solid box the width of a lane third, this high and deep (metres).
inline constexpr float ObstacleHeight = 1.5f;
inline constexpr float ObstacleDepth = 2.0f;
// The obstacle models are built this wide; the templates are scaled in x to a lane third.
inline constexpr float ObstacleModelWidth = 16.0f;
inline constexpr float BoosterRadius = 0.8f; // metres

// How much larger than their colliders the racers, obstacles and boosters are drawn, so
// that they read on a phone from the chase camera high behind the player. Heights above
// the ground grow with them, so a jump clears what it clears.
inline constexpr float HorseDrawScale = 3.4f;
inline constexpr Vec3 ObstacleDrawScale{1.0f, 2.4f, 1.6f};
inline constexpr float BoosterDrawScale = 3.2f;

// Names of the rivals' scene objects and points, rival 1 first.
inline constexpr std::array<std::string_view, 5> RivalObjectNames{"Horse1", "Horse2", "Horse3",
                                                                  "Horse4", "Horse5"};
// The apex targets; rival 4's carries a trailing blank, as its pace marker looks it up.
inline constexpr std::array<std::string_view, 5> RivalApexTargets{
    "Point5up", "Point4up", "Point3up", "Point2up ", "Point6up"};

// x of start slot 0..5.
float startSlotX(const TrackGeometry& g, int slot);
// x of obstacle row 1..3 (the centre of that lane third).
float obstacleRowX(const TrackGeometry& g, int row);
// z of obstacle column 1..n, the n columns spread evenly between the run-up and the finish.
float obstacleColumnZ(const TrackGeometry& g, int column, int columns);
// Number of obstacle columns built for a track: 6, 9 or 12 (12 for a scene that is no track).
int obstacleColumns(int buildIndex);

// Adds the dressing to a track scene: candidate points "Point11".."Point<n>3", the inactive
// root "Templates" with the nine obstacle templates and the booster template, the objects
// "ObstaclePlacer" and "BoosterPlacer", and rivals "Horse1".."Horse5" with their run
// targets, apex targets and pace-carried markers. The finish trigger is not added here.
void dressTrack(Scene& scene, const TrackGeometry& g);

} // namespace gallop::scenes
