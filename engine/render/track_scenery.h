#pragma once
// Track scenery: everything static that the renderer adds around a track from the scene's
// Environment — ground, the track band with its start and finish lines, lane fences, the
// start gate, the finish arch with its banner, and the themed props outside the lane
// ("desert", "mountain", "snow"). Built once per scene and cut into a few chunks, each with
// its bounds for culling. Pure CPU code: no GL.

#include "engine/core/scene.h"
#include "engine/render/mesh_builder.h"

#include <vector>

namespace gallop::render {

// A piece of the scenery mesh that is culled as a whole.
struct SceneryChunk {
  size_t first = 0; // first vertex
  size_t count = 0; // vertices
  Bounds bounds;
  bool landmark = false; // distant peaks and mesas, drawn beyond the camera's far plane
};

// The whole scenery of a track: one vertex array cut into chunks.
struct SceneryMesh {
  std::vector<Vertex> vertices;     // every chunk's triangles, chunk after chunk
  std::vector<SceneryChunk> chunks; // the pieces, in no particular order
  // Empties both lists.
  void clear() {
    vertices.clear();
    chunks.clear();
  }
};

// Colours of a theme's ground and track surface.
struct ThemePalette {
  Vec3 ground;    // the land around the track
  Vec3 groundAlt; // patches in it
  Vec3 track;     // the racing surface
  Vec3 trackEdge; // the strips along both lane bounds
};
// The palette of a theme (a green default for unknown ones).
ThemePalette themePalette(const std::string& theme);

// The start gantry stands this far behind the start line, so that the chase camera,
// high behind the horses, sees them under it rather than through its banner.
inline constexpr float StartGateBehind = 10.0f; // metres

// Props never come closer than this to a lane bound (metres), so nothing hides an
// obstacle or a horse.
inline constexpr float SceneryClearance = 9.0f;

// Tracks wider or longer than this are not dressed (only a plain ground is drawn), so a
// mistyped bound cannot make the scenery endless.
inline constexpr float MaxLaneWidth = 400.0f;    // metres
inline constexpr float MaxTrackLength = 6000.0f; // metres

// True when a track environment can be dressed; otherwise false with the reason (a
// non-finite bound, a lane narrower than 1 m or too wide, a track too long). An
// environment without a track is always usable.
bool sceneryTrackUsable(const Environment& env, std::string* reason);

// Builds the scenery for a track environment into `out` (cleared first). Without a track
// (env.hasTrack false), or with one that is not usable, only a plain ground is built.
void buildTrackScenery(const Environment& env, SceneryMesh& out);

} // namespace gallop::render
