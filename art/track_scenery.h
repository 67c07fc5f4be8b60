#pragma once
// Track scenery: everything static around a track — ground, the track band with its start
// and finish lines, lane fences, the start gate, the finish arch with its banner, and the
// theme's props outside the lane. Built once per track into one model cut into chunks,
// each culled on its own; far landmarks are distant parts. Pure CPU code: no GL.

#include "art/track_themes.h"
#include "engine/mesh/model_library.h"

#include <string>

namespace gallop::art {

// Where a track lies. The track runs toward -z between the two lane bounds.
struct TrackLayout {
  float laneMinX = 0.0f;   // lane bound with the smaller x
  float laneMaxX = 0.0f;   // lane bound with the larger x
  float startZ = 0.0f;     // where the racers start
  float finishZ = 0.0f;    // the finish line
  float runTargetZ = 0.0f; // where the racers stop
  unsigned seed = 1;       // seed for the placement of the props
};

// The start gantry stands this far behind the start line, so that the chase camera,
// high behind the racers, sees them under it rather than through its banner.
inline constexpr float StartGateBehind = 10.0f; // metres

// Props never come closer than this to a lane bound (metres), so nothing hides an
// obstacle or a racer.
inline constexpr float SceneryClearance = 9.0f;

// Tracks wider or longer than this are not dressed (only a plain ground is built), so a
// mistyped bound cannot make the scenery endless.
inline constexpr float MaxLaneWidth = 400.0f;    // metres
inline constexpr float MaxTrackLength = 6000.0f; // metres

// True when a layout can be dressed; otherwise false with the reason (a non-finite bound,
// a lane narrower than 1 m or too wide, a track too long).
bool trackUsable(const TrackLayout& layout, std::string* reason);

// Builds the scenery of a track into `out` (cleared first): one part per chunk. A layout
// that is not usable gets only a plain ground (and a logged warning).
void buildTrackScenery(const TrackTheme& theme, const TrackLayout& layout, ModelMesh& out);

// Registers the scenery of a track in the shared model library (built on first draw).
ModelHandle trackSceneryModel(const TrackTheme& theme, const TrackLayout& layout);

} // namespace gallop::art
