#pragma once
// Pieces shared by the track scenery's builders: the chunk grid the scenery is cut into,
// the track's extent, value noise and colour variation. Internal to art/.

#include "art/track_themes.h"
#include "engine/mesh/mesh_builder.h"
#include "engine/mesh/model_library.h"

#include <map>
#include <numbers>
#include <utility>

namespace gallop::art::scenery {

inline constexpr float Pi = std::numbers::pi_v<float>;
inline constexpr float Tau = 2.0f * Pi;
inline constexpr float ChunkSize = 80.0f; // metres per chunk side
// A chunk whose nearest point is closer to the camera than this shows its detailed pieces;
// further out, their coarse copies stand in (metres).
inline constexpr float DetailDistance = 70.0f;

// Scenery is cut into square chunks by where each piece stands. A chunk holds pieces
// drawn at every distance, pieces drawn only near the camera, and their coarse copies
// drawn only far from it.
class Chunks {
public:
  // Which of a chunk's meshes a piece goes into.
  enum class Detail { Always, Near, Far };
  // The chunk mesh that holds (x, z), with its state reset and its colour set.
  MeshBuilder& at(float x, float z, const Vec3& color, Detail detail = Detail::Always);
  // Removes the triangles wholly under the flat ground (the buried halves of rocks and
  // hills), which would only be drawn to be hidden; returns the vertices left.
  size_t dropUnderground();
  // Appends every non-empty chunk mesh to `out` as one part, the near and far ones shown
  // either side of DetailDistance, and frees the chunk meshes.
  void flatten(ModelMesh& out, bool distant);

private:
  struct Cell {
    MeshBuilder always, near, far;
  };
  std::map<std::pair<long, long>, Cell> cells_;
};

// The extent of a dressed track (metres; the track runs toward -z).
struct Track {
  float minX, maxX, startZ, finishZ, runZ, nearZ, farZ;
  // The lane's centre line.
  float midX() const { return (minX + maxX) * 0.5f; }
};

// Smooth value noise, 0..1, features about `scale` metres across.
float noise(float x, float z, float scale);
// The colour scaled by a random factor within ±amount, kept in 0..1.
Vec3 vary(const Vec3& c, float amount, ContentRandom& r);

// The ground around the track, and the track band with its lines (when hasTrack).
void buildGround(Chunks& chunks, const Track& t, const ThemePalette& pal, bool hasTrack);
// The white rails along both lane bounds.
void buildFences(Chunks& chunks, const Track& t);
// A gantry across the lane at z with `word` on its banner: the finish arch or the start gate.
void buildGate(Chunks& chunks, const Track& t, float z, const char* word, bool finish);
// The theme's props outside the lane: near props, groves, hills, the horizon.
void buildProps(Chunks& chunks, Chunks& landmarks, const PropTable& props, unsigned seed,
                const Track& t);

} // namespace gallop::art::scenery
