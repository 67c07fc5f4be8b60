#pragma once
// Pieces shared by the track scenery's builders: the chunk grid the scenery is cut into,
// the track's extent, value noise and colour variation. Internal to art/.

#include "art/track_themes.h"
#include "engine/mesh/mesh_builder.h"
#include "engine/mesh/model_library.h"

#include <deque>
#include <map>
#include <numbers>
#include <utility>

namespace gallop::art::scenery {

inline constexpr float Pi = std::numbers::pi_v<float>;
inline constexpr float Tau = 2.0f * Pi;
inline constexpr float ChunkSize = 40.0f; // metres per chunk side
// A chunk whose nearest point is closer to the camera than this shows its detailed pieces;
// further out, their coarse copies stand in (metres). Past it a prop's facets are a few
// pixels wide, so the coarse copy reads the same, and the detailed copies, the most
// triangles of the scenery, are drawn for only the few chunks nearest the camera.
inline constexpr float DetailDistance = 50.0f;
// Past this the track surface drops its churned strips and its 10 m bands, and the land
// beside the lane its 20 m rows: a few pixels wide and faint in the fog by then, and each
// row a sliver across the screen that costs the rasteriser as much as a large triangle
// (metres).
inline constexpr float LaneDetailDistance = 150.0f;
// Past this small props (rocks, shrubs) are a few pixels across and are not drawn (metres).
inline constexpr float SmallPropDistance = 170.0f;
// Past this the other props (cacti, pines) are drawn as bare silhouettes (metres).
inline constexpr float PropFarDistance = 250.0f;

// Past this clouds are drawn with fewer facets (metres).
inline constexpr float CloudDetailDistance = 500.0f;

// The distances from the camera to a chunk's nearest point at which a piece is drawn:
// from `from` up to (not including) `until`, metres.
struct Shown {
  float from = 0.0f;
  float until = 1e30f;
  bool operator==(const Shown&) const = default;
};
inline constexpr Shown Always{};
inline constexpr Shown NearOnly{0.0f, DetailDistance};
inline constexpr Shown FarOnly{DetailDistance, 1e30f};
// The ground's fine cut near the camera and its coarse copy further out.
inline constexpr Shown NearGround{0.0f, LaneDetailDistance};
inline constexpr Shown FarGround{LaneDetailDistance, 1e30f};

// Where the race's cameras can stand over a dressed track, and which way they look.
struct ViewRegion {
  Bounds box; // around the lane, from behind the start to the run target, above the ground
  bool towardMinusZ = true; // the cameras look down the track toward -z (else toward +z)
};

// Scenery is cut into square chunks by where each piece stands. A chunk holds one mesh per
// distance range its pieces are drawn at: pieces drawn at every distance, pieces drawn only
// near the camera and their coarse copies drawn only far from it, and so on.
class Chunks {
public:
  // The chunk mesh that holds (x, z) for pieces drawn at `shown`, with its state reset and
  // its colour set.
  MeshBuilder& at(float x, float z, const Vec3& color, Shown shown = Always);
  // Leaves out the triangles that no camera of `view` can see from their front (backs,
  // undersides) and the buried halves (an empty region leaves out only those), and puts
  // each mesh's standing triangles before its flat ground; returns the vertices left in all
  // the chunk meshes.
  size_t cull(const ViewRegion& view);
  // Appends every non-empty chunk mesh to `out` as one part, shown at its distances, culled
  // as cull does, and frees the chunk meshes.
  void flatten(ModelMesh& out, bool distant, const ViewRegion& view);

private:
  struct Piece {
    Shown shown;
    MeshBuilder mesh;
    bool culled = false; // its hidden triangles are out
  };
  // A deque, so that a mesh handed out stays where it is as more are added to its cell.
  std::map<std::pair<long, long>, std::deque<Piece>> cells_;
};

// The extent of a dressed track (metres; the track runs toward -z).
struct Track {
  float minX, maxX, startZ, finishZ, runZ, nearZ, farZ;
  // The lane's centre line.
  float midX() const { return (minX + maxX) * 0.5f; }
};

// The cameras' region and direction over a dressed track.
ViewRegion viewRegion(const Track& t);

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
