#include "art/track_scenery.h"

#include "art/scenery_parts.h"
#include "engine/core/log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace gallop::art {

namespace scenery {

MeshBuilder& Chunks::at(float x, float z, const Vec3& color, Shown shown) {
  long cx = static_cast<long>(std::floor(x / ChunkSize));
  long cz = static_cast<long>(std::floor(z / ChunkSize));
  std::deque<Piece>& cell = cells_[{cx, cz}];
  auto it =
      std::find_if(cell.begin(), cell.end(), [&](const Piece& p) { return p.shown == shown; });
  MeshBuilder& m = it != cell.end() ? it->mesh : cell.emplace_back(Piece{shown, {}}).mesh;
  m.color = color;
  m.tint = 0;
  m.glow = 0;
  m.transform = Mat4(1.0f);
  return m;
}

namespace {

// True when a camera of `view` can see the front of triangle a b c. Every race camera
// looks straight down the track and is pitched down far less than its field of view allows
// for seeing behind it, so it only sees what lies ahead of it: the cameras that matter
// stand behind the triangle's nearest corner. Among them, the one furthest along the
// face's normal must be in front of its plane. Scenery is drawn with back faces culled, so
// a triangle that fails this is never seen.
bool facesRegion(const Vec3& a, const Vec3& b, const Vec3& c, const ViewRegion& view) {
  Bounds region = view.box;
  if (view.towardMinusZ)
    region.min.z = std::max(region.min.z, std::min({a.z, b.z, c.z}));
  else
    region.max.z = std::min(region.max.z, std::max({a.z, b.z, c.z}));
  if (region.min.z >= region.max.z) return false;
  const Vec3 n = glm::cross(b - a, c - a);
  const Vec3 corner{n.x >= 0 ? region.max.x : region.min.x, n.y >= 0 ? region.max.y : region.min.y,
                    n.z >= 0 ? region.max.z : region.min.z};
  return glm::dot(n, corner - a) > 0.0f;
}

// Removes the triangles wholly under the flat ground (the buried halves of rocks and
// hills) and those that face away from every place the camera can be, which would only be
// drawn to be hidden.
void dropHidden(MeshBuilder& m, const ViewRegion& view) {
  std::vector<Vertex>& v = m.vertices;
  size_t kept = 0;
  for (size_t i = 0; i + 2 < v.size(); i += 3) {
    const Vec3 &a = v[i].position, &b = v[i + 1].position, &c = v[i + 2].position;
    if (std::max({a.y, b.y, c.y}) < -0.01f) continue;
    if (!view.box.empty() && !facesRegion(a, b, c, view)) continue;
    if (kept != i)
      std::copy(v.begin() + static_cast<long>(i), v.begin() + static_cast<long>(i + 3),
                v.begin() + static_cast<long>(kept));
    kept += 3;
  }
  v.resize(kept);
}

// Puts the triangles that stand up from the ground (props, hills, rails) before the flat
// ground of the same piece, so that the ground under them fails the depth test rather than
// being drawn and then covered.
void standingFirst(MeshBuilder& m) {
  std::vector<Vertex>& v = m.vertices;
  std::vector<Vertex> flat;
  size_t kept = 0;
  for (size_t i = 0; i + 2 < v.size(); i += 3) {
    const bool ground =
        std::abs(v[i].position.y) + std::abs(v[i + 1].position.y) + std::abs(v[i + 2].position.y) <
        1e-4f;
    if (ground) {
      flat.insert(flat.end(), v.begin() + static_cast<long>(i),
                  v.begin() + static_cast<long>(i + 3));
      continue;
    }
    if (kept != i)
      std::copy(v.begin() + static_cast<long>(i), v.begin() + static_cast<long>(i + 3),
                v.begin() + static_cast<long>(kept));
    kept += 3;
  }
  std::copy(flat.begin(), flat.end(), v.begin() + static_cast<long>(kept));
}

} // namespace

size_t Chunks::cull(const ViewRegion& view) {
  size_t count = 0;
  for (auto& [key, cell] : cells_)
    for (Piece& piece : cell) {
      if (!piece.culled) {
        dropHidden(piece.mesh, view);
        standingFirst(piece.mesh);
      }
      piece.culled = true;
      count += piece.mesh.vertices.size();
    }
  return count;
}

void Chunks::flatten(ModelMesh& out, bool distant, const ViewRegion& view) {
  cull(view);
  for (auto& [key, cell] : cells_)
    for (Piece& piece : cell) {
      if (piece.mesh.vertices.empty()) continue;
      ModelPart& part = out.addPart(piece.mesh, -1, distant);
      part.shownFrom = piece.shown.from;
      part.shownUntil = piece.shown.until;
      // Each piece's copy goes as soon as the mesh has it.
      std::vector<Vertex>().swap(piece.mesh.vertices);
    }
}

ViewRegion viewRegion(const Track& t) {
  // The cameras follow the horse straight from behind, so they stay over the lane (the
  // horse steers at most a step past its bounds); the results camera trails it closer and
  // lower, down to the run target.
  ViewRegion v;
  v.towardMinusZ = t.runZ <= t.startZ;
  v.box.add({t.minX - 0.5f, 1.0f, v.towardMinusZ ? t.runZ - 8.0f : t.farZ - 5.0f});
  v.box.add({t.maxX + 0.5f, 60.0f, v.towardMinusZ ? t.nearZ + 5.0f : t.runZ + 8.0f});
  return v;
}

namespace {

float hash2(float x, float z) {
  float h = std::sin(x * 127.1f + z * 311.7f) * 43758.5453f;
  return h - std::floor(h);
}

} // namespace

// Smooth value noise, 0..1, features about `scale` metres across.
float noise(float x, float z, float scale) {
  x /= scale;
  z /= scale;
  float ix = std::floor(x), iz = std::floor(z);
  float fx = x - ix, fz = z - iz;
  fx = fx * fx * (3 - 2 * fx);
  fz = fz * fz * (3 - 2 * fz);
  float a = hash2(ix, iz), b = hash2(ix + 1, iz), c = hash2(ix, iz + 1), d = hash2(ix + 1, iz + 1);
  return (a * (1 - fx) + b * fx) * (1 - fz) + (c * (1 - fx) + d * fx) * fz;
}

Vec3 vary(const Vec3& c, float amount, ContentRandom& r) {
  float k = 1.0f + r.range(-amount, amount);
  return glm::clamp(c * k, Vec3(0.0f), Vec3(1.0f));
}

namespace {

// The track surface's shade at a point: mottling, and darker hoof-churned strips along
// the six racing lines. Sampled at every corner, so it blends smoothly across the cells.
float trackShade(const Track& t, float x, float z) {
  float k = 1.0f + 0.16f * (noise(x, z, 9.0f) - 0.5f) + 0.1f * (noise(x, z, 37.0f) - 0.5f);
  const float width = t.maxX - t.minX;
  for (int line = 0; line < 6; ++line) {
    const float lx = t.minX + width * (static_cast<float>(line) + 0.5f) / 6.0f;
    k -= 0.09f * std::max(0.0f, 1.0f - std::abs(x - lx) / 1.6f);
  }
  return k;
}

// The grid lines of the land (xs, zs) and of the lane: coarse far out, finer toward the
// lane, 10 m rows along the track and 90 m rows beyond its ends. The lane has a row per 10 m
// band, with extra rows at the start and finish lines, and columns only where the churned
// strips bend the shade, which draws the strips exactly; its plain copy, drawn far from the
// camera, has the edge strips and one cell between them.
struct GroundGrid {
  std::vector<float> xs, zs, laneXs, plainXs, laneZs;
  GroundGrid(const Track& t, bool hasTrack) {
    const float spans[] = {900, 520, 280, 150, 80, 40, 18, 6};
    for (float s : spans)
      xs.push_back(t.minX - s);
    xs.push_back(t.minX);
    xs.push_back(t.maxX);
    for (int i = 7; i >= 0; --i)
      xs.push_back(t.maxX + spans[i]);
    for (float z = t.farZ - 900; z < t.farZ; z += 90)
      zs.push_back(z);
    for (float z = t.farZ; z < t.nearZ; z += 20)
      zs.push_back(z);
    for (float z = t.nearZ; z < t.nearZ + 600; z += 90)
      zs.push_back(z);
    zs.push_back(t.nearZ + 600);
    if (hasTrack) addLane(t);
  }
  void addLane(const Track& t) {
    const float inner0 = t.minX + 1.2f, inner1 = t.maxX - 1.2f;
    plainXs = {t.minX, inner0, inner1, t.maxX};
    laneXs = plainXs;
    for (int line = 0; line < 6; ++line) {
      const float lx = lineX(t, line);
      for (float x : {lx - StripHalfWidth, lx, lx + StripHalfWidth})
        laneXs.push_back(std::clamp(x, inner0, inner1));
    }
    sortUnique(laneXs, 0.3f);
    for (float z = t.farZ; z < t.nearZ; z += 10)
      laneZs.push_back(z);
    laneZs.push_back(t.nearZ);
    for (float z : {t.startZ - 0.35f, t.startZ + 0.35f, t.finishZ - 1.0f, t.finishZ + 1.0f})
      laneZs.push_back(z);
    sortUnique(laneZs, 0.05f);
  }
  static void sortUnique(std::vector<float>& v, float gap) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end(), [gap](float a, float b) { return b - a < gap; }),
            v.end());
  }
  // The centre of racing line `line` (0..5) across the lane.
  static float lineX(const Track& t, int line) {
    return t.minX + (t.maxX - t.minX) * (static_cast<float>(line) + 0.5f) / 6.0f;
  }
  static constexpr float StripHalfWidth = 1.6f; // metres either side of a line it darkens
};

// The white start line across the lane, edge strips included, and the chequered finish
// line between them, drawn at every distance.
void buildLines(Chunks& chunks, const Track& t, const std::vector<float>& xs,
                const std::vector<float>& zs) {
  for (size_t j = 0; j + 1 < zs.size(); ++j) {
    const float z0 = zs[j], z1 = zs[j + 1];
    const float zc = (z0 + z1) * 0.5f;
    const bool start = std::abs(zc - t.startZ) < 0.4f;
    const bool finish = std::abs(zc - t.finishZ) < 1.05f;
    if (!start && !finish) continue;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
      const float x0 = xs[i], x1 = xs[i + 1];
      const bool edge = i == 0 || i + 2 == xs.size();
      if (finish && edge) continue; // the lane's edge strips run through the finish line
      MeshBuilder& m = chunks.at((x0 + x1) * 0.5f, zc, Vec3(0.97f), Always);
      if (finish) {
        // Two rows of one-metre squares.
        const int row = zc < t.finishZ ? 0 : 1;
        for (float x = x0; x < x1 - 0.01f; x += 1.0f) {
          const float xe = std::min(x1, x + 1.0f);
          const int col = static_cast<int>(std::floor(x - t.minX));
          m.color = ((col + row) % 2) ? Vec3(0.08f) : Vec3(0.97f);
          m.quad({x, 0, z0}, {x, 0, z1}, {xe, 0, z1}, {xe, 0, z0});
        }
        continue;
      }
      m.quad({x0, 0, z0}, {x0, 0, z1}, {x1, 0, z1}, {x1, 0, z0});
    }
  }
}

// The track surface on a grid, but for the two lines: its edge strips, 10 m bands and the
// mottled shade, shaded at every corner so that it blends smoothly across the cells.
// Only the edge strips run through the finish line. With `merge`, the plain cells of each
// chunk are one row, in the bands' mean shade: the copy for far from the camera, where a
// band is a pixel or two high. Both copies put a row in the chunk at the lane's middle, so
// that each chunk's two copies cover the same land and take turns without a gap.
void buildLane(Chunks& chunks, const Track& t, const ThemePalette& pal,
               const std::vector<float>& xs, const std::vector<float>& zs, Shown shown,
               bool merge = false) {
  auto chunkOf = [](float z) { return static_cast<long>(std::floor(z / ChunkSize)); };
  for (size_t j = 0; j + 1 < zs.size();) {
    float z0 = zs[j], z1 = zs[j + 1];
    float zc = (z0 + z1) * 0.5f;
    if (std::abs(zc - t.startZ) < 0.4f) {
      ++j;
      continue;
    }
    const bool finish = std::abs(zc - t.finishZ) < 1.05f;
    // Bands 10 m long give a sense of speed; the shade varies within them.
    const int band = static_cast<int>(std::floor((zc - t.farZ) / 10.0f));
    float shade = band % 2 ? 1.03f : 0.975f;
    size_t next = j + 1;
    if (merge && !finish) {
      // The following plain cells whose centres lie in the same chunk join this one.
      while (next + 1 < zs.size()) {
        const float c = (zs[next] + zs[next + 1]) * 0.5f;
        if (chunkOf(c) != chunkOf(zc) || std::abs(c - t.startZ) < 0.4f ||
            std::abs(c - t.finishZ) < 1.05f)
          break;
        ++next;
      }
      if (next > j + 1) shade = (1.03f + 0.975f) * 0.5f;
      z1 = zs[next];
    }
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
      const float x0 = xs[i], x1 = xs[i + 1];
      const bool edge = i == 0 || i + 2 == xs.size();
      if (finish && !edge) continue;
      const Vec3 base = edge ? pal.trackEdge : pal.track * shade;
      // A row of either copy goes to the chunk of the lane's middle, whatever its columns.
      MeshBuilder& m = chunks.at(t.midX(), zc, base, shown);
      auto at = [&](float x, float z) {
        const float k = edge ? 1.0f + 0.05f * (noise(x, z, 12.0f) - 0.5f) : trackShade(t, x, z);
        return glm::clamp(base * k, Vec3(0.0f), Vec3(1.0f));
      };
      const Vec3 corners[4] = {at(x0, z0), at(x0, z1), at(x1, z1), at(x1, z0)};
      m.quad({x0, 0, z0}, {x0, 0, z1}, {x1, 0, z1}, {x1, 0, z0}, corners);
    }
    j = next;
  }
}

// How many of the 20 m rows along the track one cell of the land from x0 to x1 spans. Seen
// from over the lane, a row far out to the side is a thin sliver across the screen, deep in
// the fog, and each sliver costs the rasteriser nearly as much as a large triangle: there one
// cell spans several rows. Every count is even, so that the ends of the cells fall on the
// ends of the pairs of rows that the coarse copy beside the lane is cut into.
size_t rowsPerCell(const Track& t, float x0, float x1) {
  const float out = std::max(t.minX - x1, x0 - t.maxX); // of the column's edge nearer the lane
  return out < 40.0f ? 1 : out < 150.0f ? 4 : 8;
}

// A flat cell of land from x0 to x1 whose edge at xIn (x0 or x1, the one toward the lane)
// has a corner at each of inner's z, and the edge at xOut one at each end: its corners meet
// those of the finer cells beside it, so no crack opens between them. Fanned from the two
// outer corners.
void landCell(MeshBuilder& m, float xIn, float xOut, const std::vector<float>& inner) {
  const Vec3 below{(xIn + xOut) * 0.5f, -1.0f, (inner.front() + inner.back()) * 0.5f};
  const Vec3 outStart{xOut, 0.0f, inner.front()}, outEnd{xOut, 0.0f, inner.back()};
  const size_t segments = inner.size() - 1, half = (segments + 1) / 2;
  for (size_t i = 0; i < segments; ++i)
    m.triangleOutward(i < half ? outStart : outEnd, {xIn, 0.0f, inner[i]},
                      {xIn, 0.0f, inner[i + 1]}, below);
  m.triangleOutward(outStart, {xIn, 0.0f, inner[half]}, outEnd, below);
}

// The colour of the land in the cell around (x, z).
Vec3 landColor(const ThemePalette& pal, float x, float z) {
  const float n = noise(x, z, 70.0f) * 0.7f + noise(x, z, 23.0f) * 0.3f;
  return glm::mix(pal.ground, pal.groundAlt, n);
}

} // namespace

void buildGround(Chunks& chunks, const Track& t, const ThemePalette& pal, bool hasTrack) {
  const GroundGrid grid(t, hasTrack);
  const std::vector<float>&xs = grid.xs, &zs = grid.zs;
  // The rows from the far end of the track to its near end (the land beside the lane), which
  // the columns far from the lane merge.
  size_t first = zs.size(), end = zs.size();
  for (size_t j = 0; j < zs.size(); ++j) {
    if (first == zs.size() && zs[j] >= t.farZ - 0.01f) first = j;
    if (end == zs.size() && zs[j] >= t.nearZ - 0.01f) end = j;
  }
  std::vector<float> inner;
  // A fan cell from zs[j] to zs[top] whose inner edge has a corner every `step` rows.
  auto fan = [&](MeshBuilder& m, bool left, float x0, float x1, size_t j, size_t top, size_t step) {
    inner.clear();
    for (size_t r = j; r < top; r += step)
      inner.push_back(zs[r]);
    inner.push_back(zs[top]);
    landCell(m, left ? x1 : x0, left ? x0 : x1, inner);
  };
  // The ground around (and, beyond the track's ends, across) the lane.
  for (size_t i = 0; i + 1 < xs.size(); ++i) {
    const float x0 = xs[i], x1 = xs[i + 1];
    const float xc = (x0 + x1) * 0.5f;
    const bool left = xc < t.minX;
    // Rows merged in this column and in the one beside it toward the lane.
    const size_t k = hasTrack ? rowsPerCell(t, x0, x1) : 1;
    // (A merged column stands 40 m or more from the lane, so it has neighbours both ways.)
    const size_t kIn = k == 1 ? 1
                       : left ? rowsPerCell(t, x1, xs[i + 2])
                              : rowsPerCell(t, xs[i - 1], x0);
    for (size_t j = 0; j + 1 < zs.size();) {
      const bool beside = hasTrack && j >= first && j < end; // the rows along the track
      const bool merged = k > 1 && beside;
      // Beside the lane the land is cut in pairs of rows: each row near the camera, the pair
      // as one cell further out.
      const size_t top = merged ? std::min(j + k, end) : beside ? std::min(j + 2, end) : j + 1;
      const float z0 = zs[j], z1 = zs[top];
      const float zc = (z0 + z1) * 0.5f;
      const bool onTrack = hasTrack && zc > t.farZ && zc < t.nearZ;
      if (onTrack && xc > t.minX && xc < t.maxX) { // the lane is built below
        j = top;
        continue;
      }
      if (!beside) {
        chunks.at(xc, zc, landColor(pal, xc, zc))
            .quad({x0, 0, z0}, {x0, 0, z1}, {x1, 0, z1}, {x1, 0, z0});
      } else if (!merged) {
        // Both copies in the chunk of the pair, so that they take turns as one.
        for (size_t r = j; r < top; ++r) {
          const float a = zs[r], b = zs[r + 1];
          chunks.at(xc, zc, landColor(pal, xc, (a + b) * 0.5f), NearGround)
              .quad({x0, 0, a}, {x0, 0, b}, {x1, 0, b}, {x1, 0, a});
        }
        chunks.at(xc, zc, landColor(pal, xc, zc), FarGround)
            .quad({x0, 0, z0}, {x0, 0, z1}, {x1, 0, z1}, {x1, 0, z0});
      } else if (kIn == 1) {
        // Beside the cut pairs: a corner on each row near the camera, on each pair further.
        const Vec3 color = landColor(pal, xc, zc);
        fan(chunks.at(xc, zc, color, NearGround), left, x0, x1, j, top, 1);
        fan(chunks.at(xc, zc, color, FarGround), left, x0, x1, j, top, 2);
      } else {
        fan(chunks.at(xc, zc, landColor(pal, xc, zc)), left, x0, x1, j, top, kIn);
      }
      j = top;
    }
  }
  if (!hasTrack) return;
  buildLines(chunks, t, grid.plainXs, grid.laneZs);
  buildLane(chunks, t, pal, grid.laneXs, grid.laneZs, NearGround);
  buildLane(chunks, t, pal, grid.plainXs, grid.laneZs, FarGround, true);
}

void buildFences(Chunks& chunks, const Track& t) {
  const Vec3 white{0.96f, 0.96f, 0.95f};
  const Vec3 post{0.86f, 0.86f, 0.84f};
  for (float side : {-1.0f, 1.0f}) {
    const float x = side < 0 ? t.minX - 1.0f : t.maxX + 1.0f;
    // Away from the camera a post is about a pixel wide: only every third one is kept, and
    // past the lane's detail distance none (the rails still draw the fence's line).
    int n = 0;
    for (float z = t.farZ; z <= t.nearZ; z += 4.0f, ++n) {
      MeshBuilder& m =
          chunks.at(x, z, post, n % 3 == 0 ? Shown{0.0f, LaneDetailDistance} : NearOnly);
      m.box({x - 0.07f, 0.0f, z - 0.07f}, {x + 0.07f, 1.12f, z + 0.07f});
    }
    for (float z = t.farZ; z < t.nearZ; z += 40.0f) {
      const float z1 = std::min(t.nearZ, z + 40.0f);
      MeshBuilder& m = chunks.at(x, (z + z1) * 0.5f, white);
      for (float y : {0.52f, 0.98f})
        m.box({x - 0.04f - side * 0.05f, y - 0.06f, z}, {x + 0.04f - side * 0.05f, y + 0.06f, z1});
    }
  }
}

} // namespace scenery

bool trackUsable(const TrackLayout& l, std::string* reason) {
  const float values[] = {l.laneMinX, l.laneMaxX, l.startZ, l.finishZ, l.runTargetZ};
  for (float v : values)
    if (!std::isfinite(v)) {
      if (reason) *reason = "a lane bound or track end is not a finite number";
      return false;
    }
  const float width = std::abs(l.laneMaxX - l.laneMinX);
  const float length =
      std::max({l.startZ, l.finishZ, l.runTargetZ}) - std::min({l.startZ, l.finishZ, l.runTargetZ});
  if (width < 1.0f || width > MaxLaneWidth) {
    if (reason)
      *reason = "the lane is " + std::to_string(width) + " m wide (1 to " +
                std::to_string(static_cast<int>(MaxLaneWidth)) + " m is drawn)";
    return false;
  }
  if (length > MaxTrackLength) {
    if (reason)
      *reason = "the track is " + std::to_string(length) + " m long (up to " +
                std::to_string(static_cast<int>(MaxTrackLength)) + " m is drawn)";
    return false;
  }
  return true;
}

void buildTrackScenery(const TrackTheme& theme, const TrackLayout& l, ModelMesh& out) {
  using namespace scenery;
  out = {};
  Chunks chunks, landmarks;
  Track t{};
  std::string reason;
  const bool track = trackUsable(l, &reason);
  if (track) {
    t.minX = std::min(l.laneMinX, l.laneMaxX);
    t.maxX = std::max(l.laneMinX, l.laneMaxX);
    t.startZ = l.startZ;
    t.finishZ = l.finishZ;
    t.runZ = l.runTargetZ;
    // The track runs toward -z; guard against a layout that set the ends the other way.
    const float hi = std::max({l.startZ, l.finishZ, l.runTargetZ});
    const float lo = std::min({l.startZ, l.finishZ, l.runTargetZ});
    t.nearZ = hi + 40.0f;
    t.farZ = lo - 60.0f;
  } else {
    Log::warning("scenery: the track is not dressed (" + reason + ")");
    t = {-10.0f, 10.0f, 0.0f, 0.0f, 0.0f, 100.0f, -100.0f};
  }
  buildGround(chunks, t, theme.palette, track);
  if (track) {
    buildFences(chunks, t);
    buildGate(chunks, t, t.startZ + StartGateBehind, "START", false);
    buildGate(chunks, t, t.finishZ, "FINISH", true);
    buildProps(chunks, landmarks, theme.props, l.seed, t);
  }
  // A plain ground (no track) is seen from anywhere: nothing is left out of it.
  const ViewRegion view = track ? viewRegion(t) : ViewRegion{};
  // The mesh is made at its full size at once: growing it would hold two copies on the way.
  out.vertices.reserve(out.vertices.size() + chunks.cull(view) + landmarks.cull(view));
  chunks.flatten(out, false, view);
  landmarks.flatten(out, true, view);
}

ModelHandle trackSceneryModel(const TrackTheme& theme, const TrackLayout& l) {
  char key[160];
  std::snprintf(key, sizeof key, "scenery|%.*s|%.2f|%.2f|%.2f|%.2f|%.2f|%u",
                static_cast<int>(theme.name.size()), theme.name.data(), l.laneMinX, l.laneMaxX,
                l.startZ, l.finishZ, l.runTargetZ, l.seed);
  ModelDesc d;
  const TrackTheme* themePtr = &theme;
  d.build = [themePtr, l](ModelMesh& out) { buildTrackScenery(*themePtr, l, out); };
  d.scenery = true;
  // The theme's sun and sky light the scene it dresses, and stay as they are.
  d.bakedLight = &theme.look;
  return ModelLibrary::shared().add(key, std::move(d));
}

} // namespace gallop::art
