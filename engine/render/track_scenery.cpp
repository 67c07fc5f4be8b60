/*
 * Builds the static surroundings of a race track on the CPU as one vertex list cut into chunks.
 * buildTrackScenery puts the environment's bounds in order in a Track, then lets the ground,
 * fence, gate and prop builders draw into a grid of 160 m cells, and flattens the cells into the
 * output last. Distant mesas and peaks go into a second grid so that their chunks can be flagged
 * as landmarks. Colour, glow and haze are state that stays on a cell's MeshBuilder between calls,
 * so a helper sets what it needs before adding shapes. One seeded generator runs through all the
 * props.
 */
#include "engine/render/track_scenery.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

namespace gallop::render {

namespace {

constexpr float Pi = std::numbers::pi_v<float>;
constexpr float Tau = 2.0f * Pi;
constexpr float ChunkSize = 160.0f; // metres per chunk side

// Scenery is cut into square chunks by where each piece stands.
class Chunks {
public:
  // Returns the builder of the cell holding (x, z), creating it on first use, with colour, tint,
  // glow and transform reset. Haze is not reset, so code that sets it has to put it back. Map
  // nodes do not move, so a returned reference survives later calls, but a call for the same cell
  // resets that very builder.
  MeshBuilder& at(float x, float z, const Vec3& color) {
    // floor keeps the cells equally wide across zero: x = -1 falls in cell -1, where a plain cast
    // would put it in cell 0 together with x = 1.
    long cx = static_cast<long>(std::floor(x / ChunkSize));
    long cz = static_cast<long>(std::floor(z / ChunkSize));
    MeshBuilder& m = cells_[{cx, cz}];
    m.color = color;
    m.tint = 0;
    m.glow = 0;
    m.transform = Mat4(1.0f);
    return m;
  }
  // Appends the non-empty cells to `out` without clearing it, so several grids can share one mesh.
  // `first` has to be read before the insert, while the vertex count still marks where this chunk
  // begins.
  void flatten(SceneryMesh& out, bool landmark) {
    for (auto& [key, m] : cells_) {
      if (m.vertices.empty()) continue;
      SceneryChunk c;
      c.landmark = landmark;
      c.first = out.vertices.size();
      c.count = m.vertices.size();
      c.bounds = m.bounds();
      out.vertices.insert(out.vertices.end(), m.vertices.begin(), m.vertices.end());
      out.chunks.push_back(c);
    }
  }

private:
  std::map<std::pair<long, long>, MeshBuilder> cells_;
};

// A repeatable pseudo-random value from 0 to 1 that depends on the position alone, so neighbouring
// cells that ask about the same corner agree. Subtracting the floor keeps negative products in
// range too: -2.25 gives 0.75.
float hash2(float x, float z) {
  float h = std::sin(x * 127.1f + z * 311.7f) * 43758.5453f;
  return h - std::floor(h);
}

// Smooth value noise, 0..1, features about `scale` metres across.
float noise(float x, float z, float scale) {
  x /= scale;
  z /= scale;
  float ix = std::floor(x), iz = std::floor(z);
  float fx = x - ix, fz = z - iz;
  // Smoothstep weights have zero slope at both ends, so no creases show along the lattice lines;
  // 0.25 becomes 0.0625 * 2.5, about 0.156.
  fx = fx * fx * (3 - 2 * fx);
  fz = fz * fz * (3 - 2 * fz);
  float a = hash2(ix, iz), b = hash2(ix + 1, iz), c = hash2(ix, iz + 1), d = hash2(ix + 1, iz + 1);
  return (a * (1 - fx) + b * fx) * (1 - fz) + (c * (1 - fx) + d * fx) * fz;
}

// Scales the three channels by one random factor, so the colour gets lighter or darker without
// changing hue, unless the clamp cuts a channel. An amount of 0.1 gives factors from 0.9 to 1.1.
Vec3 vary(const Vec3& c, float amount, ContentRandom& r) {
  float k = 1.0f + r.range(-amount, amount);
  return glm::clamp(c * k, Vec3(0.0f), Vec3(1.0f));
}

// --- a 5×7 block font for the gate banners ----------------------------------------------
const char* glyphRows(char ch) {
  // A glyph is one 35-character string, its seven rows of five joined by literal concatenation,
  // top row first; row r, column c is at r * 5 + c. There are shapes just for the letters of START
  // and FINISH, and other characters come out blank, so a new banner word may need new cases.
  switch (ch) {
  case 'F':
    return "11111"
           "10000"
           "10000"
           "11110"
           "10000"
           "10000"
           "10000";
  case 'I':
    return "11111"
           "00100"
           "00100"
           "00100"
           "00100"
           "00100"
           "11111";
  case 'N':
    return "10001"
           "11001"
           "10101"
           "10101"
           "10011"
           "10001"
           "10001";
  case 'S':
    return "01111"
           "10000"
           "10000"
           "01110"
           "00001"
           "00001"
           "11110";
  case 'H':
    return "10001"
           "10001"
           "10001"
           "11111"
           "10001"
           "10001"
           "10001";
  case 'T':
    return "11111"
           "00100"
           "00100"
           "00100"
           "00100"
           "00100"
           "00100";
  case 'A':
    return "01110"
           "10001"
           "10001"
           "11111"
           "10001"
           "10001"
           "10001";
  case 'R':
    return "11110"
           "10001"
           "10001"
           "11110"
           "10100"
           "10010"
           "10001";
  default:
    return "00000"
           "00000"
           "00000"
           "00000"
           "00000"
           "00000"
           "00000";
  }
}

// Block letters on a face at z = faceZ, readable from +z (a viewer facing -z, for whom
// screen right is world -x). Letters are centred on cx with their bottom at y0.
void blockText(MeshBuilder& m, const char* text, float cx, float y0, float faceZ, float pixel) {
  const size_t n = std::char_traits<char>::length(text);
  const float advance = 6.0f * pixel;
  // The last letter needs no gap after it, hence the one pixel less. START at pixel 0.22 has an
  // advance of 1.32 and a width of 6.6 - 0.22 = 6.38 m.
  const float width = advance * static_cast<float>(n) - pixel;
  const float left = cx + width * 0.5f; // the reader's left is +x
  for (size_t i = 0; i < n; ++i) {
    const char* rows = glyphRows(text[i]);
    for (int r = 0; r < 7; ++r)
      for (int c = 0; c < 5; ++c) {
        if (rows[r * 5 + c] != '1') continue;
        // Both letters and columns step toward -x, because the reader's left is +x. x1 is the
        // pixel's larger x, so the box extends from it by one pixel the other way.
        float x1 = left - static_cast<float>(i) * advance - static_cast<float>(c) * pixel;
        // Row 0 is the top of the glyph, so it lands six pixels above y0 and row 6 lands on y0.
        float y1 = y0 + static_cast<float>(6 - r) * pixel;
        m.box({x1 - pixel, y1, faceZ}, {x1, y1 + pixel, faceZ + 0.08f});
      }
  }
}

// A chequered strip of squares from x0 to x1 on a face at faceZ.
void chequerStrip(MeshBuilder& m, float x0, float x1, float y0, float rows, float size, float faceZ,
                  const Vec3& a, const Vec3& b) {
  // Glow stays at 120 and the colour at that of the last square after the call, so the caller has
  // to set both again before drawing anything else on this builder.
  m.glow = 120;
  // Just whole squares are laid, starting from x0: a span of 17.2 m with 0.5 m squares gives 34 of
  // them. `rows` is cut to a whole number in the same way.
  int cols = static_cast<int>((x1 - x0) / size);
  for (int r = 0; r < static_cast<int>(rows); ++r)
    for (int c = 0; c < cols; ++c) {
      // The square at x0 in the bottom row takes b and its neighbour a; swapping the two arguments
      // gives the opposite pattern.
      m.color = ((r + c) % 2) ? a : b;
      float x = x0 + static_cast<float>(c) * size;
      float y = y0 + static_cast<float>(r) * size;
      m.box({x, y, faceZ}, {x + size, y + size, faceZ + 0.06f});
    }
}

// The lane in world coordinates with its bounds sorted: minX is below maxX, and farZ is below
// nearZ because the track runs toward -z. The builders step from the smaller value to the larger
// and rely on that order.
struct Track {
  float minX, maxX, startZ, finishZ, runZ, nearZ, farZ;
  float midX() const { return (minX + maxX) * 0.5f; }
};

// The track surface's shade at a point: mottling, and darker hoof-churned strips along
// the six racing lines. Sampled at every corner, so it blends smoothly across the cells.
float trackShade(const Track& t, float x, float z) {
  // noise is 0 to 1, so the fine mottling shifts the shade by at most 0.08 and the coarse one by
  // at most 0.05 either way.
  float k = 1.0f + 0.16f * (noise(x, z, 9.0f) - 0.5f) + 0.1f * (noise(x, z, 37.0f) - 0.5f);
  const float width = t.maxX - t.minX;
  for (int line = 0; line < 6; ++line) {
    // The lines sit in the middle of six equal strips: in a 12 m lane at 1, 3, 5, 7, 9 and 11 m.
    // Each darkens by 0.09 at its centre and fades out 1.6 m away, so in such a lane neighbours
    // overlap and their darkening adds up.
    const float lx = t.minX + width * (static_cast<float>(line) + 0.5f) / 6.0f;
    k -= 0.09f * std::max(0.0f, 1.0f - std::abs(x - lx) / 1.6f);
  }
  return k;
}

void buildGround(Chunks& chunks, const Track& t, const ThemePalette& pal, bool hasTrack) {
  // Columns: coarse far out, fine across the lane (furrows and churned strips need them).
  std::vector<float> xs, laneXs, zs, laneZs;
  // Distances outward from the lane bounds. The left side uses them in this order and the right
  // side in reverse, so xs always ascends; the quads below need x0 < x1 to face up.
  const float spans[] = {900, 520, 280, 150, 80, 40, 18, 6};
  for (float s : spans)
    xs.push_back(t.minX - s);
  // Both bounds are columns themselves, so the lane is exactly one column of the ground grid and
  // can be left out as a whole.
  xs.push_back(t.minX);
  xs.push_back(t.maxX);
  for (int i = 7; i >= 0; --i)
    xs.push_back(t.maxX + spans[i]);
  // Rows: 10 m along the track, coarser beyond; the lane gets 5 m rows.
  for (float z = t.farZ - 900; z < t.farZ; z += 90)
    zs.push_back(z);
  // The rows restart at farZ and at nearZ, so no ground cell straddles an end of the lane. The
  // last cell before nearZ may be shorter than 10 m.
  for (float z = t.farZ; z < t.nearZ; z += 10)
    zs.push_back(z);
  for (float z = t.nearZ; z < t.nearZ + 600; z += 90)
    zs.push_back(z);
  // Steps of 90 m do not divide 600, so the loop ends at 540 m and this row closes the grid.
  zs.push_back(t.nearZ + 600);
  if (hasTrack) {
    const float inner0 = t.minX + 1.2f, inner1 = t.maxX - 1.2f;
    // Aims at columns about 2.4 m wide between the two 1.2 m edge strips: a 12 m lane has 9.6 m
    // inside and gets 4 of them.
    const int columns = std::max(1, static_cast<int>(std::round((inner1 - inner0) / 2.4f)));
    laneXs.push_back(t.minX);
    for (int i = 0; i <= columns; ++i)
      laneXs.push_back(inner0 +
                       (inner1 - inner0) * static_cast<float>(i) / static_cast<float>(columns));
    laneXs.push_back(t.maxX);
    for (float z = t.farZ; z < t.nearZ; z += 5)
      laneZs.push_back(z);
    laneZs.push_back(t.nearZ);
    // Extra rows at the borders of the 0.7 m start line and the 2 m finish line let the cells end
    // exactly there, as the colour is chosen per cell.
    for (float z : {t.startZ - 0.35f, t.startZ + 0.35f, t.finishZ - 1.0f, t.finishZ + 1.0f})
      laneZs.push_back(z);
    std::sort(laneZs.begin(), laneZs.end());
    // Rows closer than 5 cm to the last kept one are dropped, so an extra row beside a regular one
    // leaves no sliver. The subtraction without abs needs the sort above.
    laneZs.erase(
        std::unique(laneZs.begin(), laneZs.end(), [](float a, float b) { return b - a < 0.05f; }),
        laneZs.end());
  }

  // The ground around (and, beyond the track's ends, across) the lane.
  for (size_t j = 0; j + 1 < zs.size(); ++j) {
    const float z0 = zs[j], z1 = zs[j + 1];
    const float zc = (z0 + z1) * 0.5f;
    // The cell's centre decides, not its corners, which lie exactly on the bounds and would make
    // the comparison ambiguous.
    const bool onTrack = hasTrack && zc > t.farZ && zc < t.nearZ;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
      const float x0 = xs[i], x1 = xs[i + 1];
      const float xc = (x0 + x1) * 0.5f;
      if (onTrack && xc > t.minX && xc < t.maxX) continue; // the lane is built below
      // The weights 0.7 and 0.3 add up to 1, so n stays in 0..1 as a mix factor. Both noises are
      // sampled at the centre, which gives the cell one flat colour.
      const float n = noise(xc, zc, 70.0f) * 0.7f + noise(xc, zc, 23.0f) * 0.3f;
      MeshBuilder& m = chunks.at(xc, zc, glm::mix(pal.ground, pal.groundAlt, n));
      // The corners go along +z and then +x, counterclockwise seen from above, so the face points
      // up. The lane quads below keep the same order.
      m.quad({x0, 0, z0}, {x0, 0, z1}, {x1, 0, z1}, {x1, 0, z0});
    }
  }
  if (!hasTrack) return;

  // The track surface, its edge strips, the start line and the chequered finish line.
  for (size_t j = 0; j + 1 < laneZs.size(); ++j) {
    const float z0 = laneZs[j], z1 = laneZs[j + 1];
    const float zc = (z0 + z1) * 0.5f;
    for (size_t i = 0; i + 1 < laneXs.size(); ++i) {
      const float x0 = laneXs[i], x1 = laneXs[i + 1];
      const float xc = (x0 + x1) * 0.5f;
      // The first and the last column are the edge strips; with n column borders there are n - 1
      // cells, so the last one has index n - 2.
      const bool edge = i == 0 || i + 2 == laneXs.size();
      // Bands 10 m long give a sense of speed; the shade varies within them.
      const int band = static_cast<int>(std::floor((zc - t.farZ) / 10.0f));
      const Vec3 base = edge ? pal.trackEdge : pal.track * (band % 2 ? 1.03f : 0.975f);
      Vec3 color = base;
      // The start line runs across the edge strips too, while the finish squares below leave them
      // in their own colour.
      const bool line = std::abs(zc - t.startZ) < 0.4f;
      if (line) color = Vec3(0.97f);
      MeshBuilder& m = chunks.at(xc, zc, color);
      if (std::abs(zc - t.finishZ) < 1.05f && !edge) {
        // The finish line: two rows of one-metre squares.
        const int row = zc < t.finishZ ? 0 : 1;
        // Squares are cut at the column's border, so a 2.4 m column gets pieces of 1, 1 and 0.4 m.
        // The 0.01 m margin stops rounding from adding a hair-thin extra piece.
        for (float x = x0; x < x1 - 0.01f; x += 1.0f) {
          const float xe = std::min(x1, x + 1.0f);
          // The colour follows the distance from the lane bound, not the grid column, so the
          // pattern carries on across borders: pieces starting 3.2 m and 3.6 m in both have col 3
          // and join up in one colour.
          const int col = static_cast<int>(std::floor(x - t.minX));
          m.color = ((col + row) % 2) ? Vec3(0.08f) : Vec3(0.97f);
          m.quad({x, 0, z0}, {x, 0, z1}, {xe, 0, z1}, {xe, 0, z0});
        }
        continue;
      }
      if (!line) {
        // The shade depends on the position alone, so two cells of the same band compute identical
        // colours at a shared corner and no seam shows between them.
        auto at = [&](float x, float z) {
          const float k = edge ? 1.0f + 0.05f * (noise(x, z, 12.0f) - 0.5f) : trackShade(t, x, z);
          return glm::clamp(base * k, Vec3(0.0f), Vec3(1.0f));
        };
        const Vec3 corners[4] = {at(x0, z0), at(x0, z1), at(x1, z1), at(x1, z0)};
        m.quad({x0, 0, z0}, {x0, 0, z1}, {x1, 0, z1}, {x1, 0, z0}, corners);
        continue;
      }
      m.quad({x0, 0, z0}, {x0, 0, z1}, {x1, 0, z1}, {x1, 0, z0});
    }
  }
}

void buildFences(Chunks& chunks, const Track& t) {
  const Vec3 white{0.96f, 0.96f, 0.95f};
  const Vec3 post{0.86f, 0.86f, 0.84f};
  for (float side : {-1.0f, 1.0f}) {
    // The fence stands 1 m outside the lane bound; the gate pillars are placed beyond it.
    const float x = side < 0 ? t.minX - 1.0f : t.maxX + 1.0f;
    for (float z = t.farZ; z <= t.nearZ; z += 4.0f) {
      MeshBuilder& m = chunks.at(x, z, post);
      m.box({x - 0.07f, 0.0f, z - 0.07f}, {x + 0.07f, 1.12f, z + 0.07f});
    }
    // Rails are cut into 40 m pieces so that each goes into the chunk at its own middle. One rail
    // for the whole track would stretch a single chunk's bounds along all of it and defeat the
    // culling.
    for (float z = t.farZ; z < t.nearZ; z += 40.0f) {
      const float z1 = std::min(t.nearZ, z + 40.0f);
      // The rails are shifted by side * 0.05 toward the lane, so they sit on the inner side of the
      // posts.
      MeshBuilder& m = chunks.at(x, (z + z1) * 0.5f, white);
      for (float y : {0.52f, 0.98f})
        m.box({x - 0.04f - side * 0.05f, y - 0.06f, z}, {x + 0.04f - side * 0.05f, y + 0.06f, z1});
    }
  }
}

// A gantry across the lane: two striped pillars and a banner beam facing +z.
void buildGate(Chunks& chunks, const Track& t, float z, const char* word, bool finish) {
  // The pad keeps the pillars clear of lane and fence: at the finish the inner faces stand 2.6 -
  // 0.7 = 1.9 m outside the bound, at the start 2.2 - 0.5 = 1.7 m, and the fence is at 1 m.
  const float pad = finish ? 2.6f : 2.2f;
  const float x0 = t.minX - pad, x1 = t.maxX + pad;
  const float height = finish ? 9.0f : 7.6f;
  // Underside of the banner beam, the free height over the lane: 6 m at the finish and 5.4 m at
  // the start.
  const float beam0 = height - (finish ? 3.0f : 2.2f);
  const Vec3 red{0.86f, 0.16f, 0.14f};
  const Vec3 blue{0.12f, 0.26f, 0.7f};
  const Vec3 white{0.97f, 0.97f, 0.97f};
  const Vec3 dark{0.08f, 0.08f, 0.09f};
  const Vec3 bannerColor = finish ? red : blue;
  for (float x : {x0, x1}) {
    MeshBuilder& m = chunks.at(x, z, white);
    const float w = finish ? 0.7f : 0.5f;
    const int bands = finish ? 12 : 8;
    for (int i = 0; i < bands; ++i) {
      const float y = height * static_cast<float>(i) / static_cast<float>(bands);
      const float y1 = height * static_cast<float>(i + 1) / static_cast<float>(bands);
      if (finish) {
        // Chequered towers: two squares per band, swapped on each band.
        for (int k = 0; k < 2; ++k) {
          m.color = ((i + k) % 2) ? dark : white;
          const float xa = x - w + static_cast<float>(k) * w;
          m.box({xa, y, z - w}, {xa + w, y1, z + w});
        }
      } else {
        m.color = (i % 2) ? red : white;
        m.box({x - w, y, z - w}, {x + w, y1, z + w});
      }
    }
    m.color = finish ? red : blue;
    // A cap slab 0.35 m thick that overhangs the pillar by 0.15 m; the flagpoles below start at
    // its top, so the two heights go together.
    m.box({x - w - 0.15f, height, z - w - 0.15f}, {x + w + 0.15f, height + 0.35f, z + w + 0.15f});
  }
  // Fetched after the pillars are done, because a pillar may lie in the same cell and the call
  // resets its builder. The whole banner goes into the chunk at mid-lane, even where it reaches
  // over the cell's border.
  MeshBuilder& m = chunks.at(t.midX(), z, bannerColor);
  // The banner glows a little so that it reads whichever way the sun falls.
  m.glow = 120;
  m.box({x0, beam0, z - 0.25f}, {x1, height, z + 0.25f});
  const float face = z + 0.25f;
  if (finish) {
    chequerStrip(m, x0, x1, beam0 - 0.05f, 1, 0.5f, face, dark, white);
    // Colours swapped against the lower strip, so the two borders are in opposite phase.
    chequerStrip(m, x0, x1, height - 0.5f, 1, 0.5f, face, white, dark);
    // The back face gets a chequer band too, for the view from the stands.
    m.color = white;
    // The strip is 0.06 m deep, so starting at z - 0.31 makes it end on the beam's back face at z
    // - 0.25.
    chequerStrip(m, x0, x1, beam0 + 1.0f, 1, 0.5f, z - 0.31f, dark, white);
  } else {
    m.color = white;
    m.box({x0, beam0 - 0.12f, z - 0.3f}, {x1, beam0, z + 0.3f});
    m.box({x0, height, z - 0.3f}, {x1, height + 0.12f, z + 0.3f});
  }
  // chequerStrip has left its own colour and glow behind, so both are set again for the letters.
  m.color = white;
  m.glow = 230;
  const float pixel = finish ? 0.28f : 0.22f;
  // Centres the seven pixel rows in the beam. At the finish the text is 1.96 m high in a 3 m beam
  // and spans 6.52 to 8.48 m, between the chequer strips, which end at 6.45 m and start at 8.5 m.
  const float textY = beam0 + ((height - beam0) - 7.0f * pixel) * 0.5f;
  blockText(m, word, t.midX(), textY, face, pixel);
  m.glow = 0;
  // Flags on top of the towers.
  for (float x : {x0, x1}) {
    MeshBuilder& f = chunks.at(x, z, Vec3(0.9f));
    f.cylinder({x, height + 0.35f, z}, 0.05f, 0.05f, 2.2f, 5);
    f.color = finish ? Vec3(1.0f, 0.85f, 0.1f) : red;
    f.glow = 60;
    f.quad({x, height + 1.7f, z}, {x, height + 2.5f, z}, {x, height + 2.5f, z + 1.3f},
           {x, height + 2.1f, z + 1.2f});
    // The same four corners in reverse order, so the flag has a face on either side.
    f.quad({x, height + 1.7f, z}, {x, height + 2.1f, z + 1.2f}, {x, height + 2.5f, z + 1.3f},
           {x, height + 2.5f, z});
  }
}

// --- props ----------------------------------------------------------------------------
void cactus(MeshBuilder& m, const Vec3& p, ContentRandom& r) {
  const Vec3 green = vary(rgb(78, 138, 70), 0.12f, r);
  m.color = green;
  const float h = r.range(3.0f, 6.5f);
  const float rad = r.range(0.28f, 0.42f);
  m.cylinder(p, rad, rad * 0.85f, h, 7, false);
  m.sphere(p + Vec3(0, h, 0), Vec3(rad * 0.85f, rad * 0.6f, rad * 0.85f), 0);
  // The cast drops the fraction: a draw of 0.3 gives one arm, 0.7 gives two.
  const int arms = 1 + static_cast<int>(r.next() * 2.0f);
  for (int i = 0; i < arms; ++i) {
    const float side = (i == 0) == (r.next() < 0.5f) ? 1.0f : -1.0f;
    const float ang = r.range(-0.5f, 0.5f);
    const Vec3 dir{std::cos(ang) * side, 0.0f, std::sin(ang)};
    const float y = h * r.range(0.35f, 0.6f);
    const float out = r.range(0.7f, 1.1f);
    const float up = r.range(1.0f, 2.0f);
    const float ar = rad * 0.6f;
    const Vec3 a = p + Vec3(0, y, 0);
    const Vec3 b = a + dir * out;
    // The horizontal piece runs half a radius past the elbow and the upright starts one radius
    // below it, so the two overlap and leave no gap at the bend.
    m.cylinderBetween(a, b + dir * ar * 0.5f, ar, ar, 6);
    m.cylinder(b - Vec3(0, ar, 0), ar, ar * 0.85f, up + ar, 6);
    m.sphere(b + Vec3(0, up, 0), Vec3(ar * 0.85f, ar * 0.6f, ar * 0.85f), 0);
  }
}

void rock(MeshBuilder& m, const Vec3& p, float size, const Vec3& color, ContentRandom& r) {
  m.color = vary(color, 0.1f, r);
  // The centre is raised by 0.3 of the size while the vertical radius is at least 0.5 of it, so
  // the rock is partly sunk and does not appear to balance on the ground.
  m.sphere(p + Vec3(0, size * 0.3f, 0),
           Vec3(size * r.range(0.8f, 1.3f), size * r.range(0.5f, 0.9f), size * r.range(0.8f, 1.2f)),
           r.next() < 0.3f ? 1 : 0, 0.3f, static_cast<unsigned>(r.next() * 1000.0f));
}

void shrub(MeshBuilder& m, const Vec3& p, const Vec3& color, ContentRandom& r) {
  m.color = vary(color, 0.15f, r);
  const float s = r.range(0.5f, 1.1f);
  m.sphere(p + Vec3(0, s * 0.35f, 0), Vec3(s, s * 0.6f, s), 0, 0.3f,
           static_cast<unsigned>(r.next() * 1000.0f));
}

void pine(MeshBuilder& m, const Vec3& p, bool snowy, ContentRandom& r) {
  const float h = r.range(6.0f, 12.0f);
  // Radius of the lowest and widest tier, at most 12 * 0.34 = 4.08 m. PineReach in buildProps is
  // 4.2 m to cover it, so change the two together.
  const float w = h * r.range(0.26f, 0.34f);
  m.color = rgb(96, 66, 44);
  // The trunk ends at 0.3 h, inside the lowest tier, which starts at 0.22 h and hides its open
  // top.
  m.cylinder(p, 0.22f * h / 8.0f, 0.16f * h / 8.0f, h * 0.3f, 5, false);
  const Vec3 green = vary(snowy ? rgb(40, 92, 66) : rgb(44, 112, 58), 0.12f, r);
  const int tiers = 3;
  for (int i = 0; i < tiers; ++i) {
    const float f = static_cast<float>(i) / static_cast<float>(tiers);
    // Tiers overlap: they span 0.22 to 0.64 h, 0.30 to 0.70 h and 0.38 to 0.76 h, so the tree is
    // about three quarters of h tall.
    const float base = h * (0.22f + 0.24f * f);
    const float tierH = h * (0.42f - 0.06f * f);
    const float rad = w * (1.0f - 0.28f * f);
    // Shared by the tier and its snow, so that the facets of both cones line up.
    const float start = r.range(0.0f, 1.0f);
    m.color = green * (1.0f - 0.06f * f);
    // No caps: the underside of a tier is never seen from above the ground.
    m.cylinder(p + Vec3(0, base, 0), rad, 0.0f, tierH, 7, false, start);
    if (snowy) {
      m.color = Vec3(0.96f, 0.97f, 1.0f);
      // At 55% of its height the green cone has 0.45 of its radius left. The snow uses 0.47 and is
      // 2 cm taller, so it lies just outside the green and the surfaces do not coincide.
      m.cylinder(p + Vec3(0, base + tierH * 0.55f, 0), rad * 0.47f, 0.0f, tierH * 0.45f + 0.02f, 7,
                 false, start);
    }
  }
}

// A hill or snow drift: a wide, low, faceted dome.
void dome(MeshBuilder& m, const Vec3& p, const Vec3& radii, const Vec3& color, ContentRandom& r) {
  m.color = vary(color, 0.04f, r);
  // Sinking the centre by 0.35 of the height radius leaves about 0.65 of it in view: a radius of
  // 10 m makes a hill some 6.5 m high.
  m.sphere(p - Vec3(0, radii.y * 0.35f, 0), radii, 1, 0.12f,
           static_cast<unsigned>(r.next() * 1000.0f));
}

// A sand dune: a long ridge with a gentle windward side and a steep slip face, its crest
// bowed into a crescent, tapering to nothing at both ends.
void dune(MeshBuilder& m, const Vec3& p, float length, float width, float height, const Vec3& color,
          ContentRandom& r) {
  constexpr int Sections = 7;
  constexpr int Profile = 5;
  // Cross-section in (z across, y up) as fractions: windward foot, windward flank, crest,
  // slip face, lee foot.
  const float pz[Profile] = {-1.0f, -0.45f, 0.25f, 0.55f, 0.8f};
  const float py[Profile] = {0.0f, 0.55f, 1.0f, 0.35f, 0.0f};
  const float bow = r.range(-0.35f, 0.35f) * width;
  Vec3 pts[Sections][Profile];
  for (int i = 0; i < Sections; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(Sections - 1);
    // Zero at both ends and largest in the middle, with a random wobble per section that makes the
    // crest uneven.
    const float lift = std::sin(Pi * t) * r.range(0.85f, 1.1f);
    const float x = (t - 0.5f) * length;
    // A parabola that is 0 at the ends and the full bow in the middle; at t = 0.25 it is already
    // 0.75 of it.
    const float zShift = bow * (1.0f - (2.0f * t - 1.0f) * (2.0f * t - 1.0f));
    for (int k = 0; k < Profile; ++k) {
      const float y = (k == 0 || k == Profile - 1) ? 0.0f : py[k] * height * lift;
      // Everything is lowered by 5 cm, so the feet end under the ground plane instead of lying in
      // it. The width shrinks to 35% at the ends, where the lift is zero.
      pts[i][k] = p + Vec3(x, y - 0.05f, zShift + pz[k] * width * (0.35f + 0.65f * lift));
    }
  }
  // A point below the ridge that tells quadOutward which side is in, so the faces need no fixed
  // winding.
  const Vec3 inside = p + Vec3(0, -height, 0);
  for (int i = 0; i + 1 < Sections; ++i)
    for (int k = 0; k + 1 < Profile; ++k) {
      m.color = vary(color, 0.035f, r);
      m.quadOutward(pts[i][k], pts[i + 1][k], pts[i + 1][k + 1], pts[i][k + 1], inside);
    }
}

// A mountain: rings of jittered corners narrowing to a summit; faces above the snow line
// are snow. Far landmarks keep part of their colour through the fog (haze).
void peak(MeshBuilder& m, const Vec3& p, float radius, float height, const Vec3& rockColor,
          const Vec3& snowColor, float snowLine, ContentRandom& r) {
  constexpr int Rings = 4;
  // Gives 7 to 9 sides for draws below 1. The ring array has room for 10 corners, so enlarge it
  // before raising this.
  const int sides = 7 + static_cast<int>(r.next() * 3.0f);
  const float heights[Rings] = {0.0f, 0.38f, 0.7f, 0.9f};
  const float radii[Rings] = {1.0f, 0.6f, 0.3f, 0.1f};
  Vec3 ring[Rings][10];
  const float start = r.range(0.0f, Tau);
  for (int k = 0; k < Rings; ++k)
    for (int i = 0; i < sides; ++i) {
      // Corners move by at most a quarter of a step, so neighbours stay at least half a step apart
      // and never swap places, which would fold the faces.
      const float a = start + Tau * (static_cast<float>(i) + r.range(-0.25f, 0.25f)) /
                                  static_cast<float>(sides);
      const float rr = radius * radii[k] * r.range(0.8f, 1.15f);
      ring[k][i] =
          p + Vec3(std::cos(a) * rr, height * heights[k] * r.range(0.92f, 1.08f), std::sin(a) * rr);
      if (k == 0) ring[k][i].y = p.y;
    }
  const Vec3 apex =
      p + Vec3(r.range(-0.05f, 0.05f) * radius, height, r.range(-0.05f, 0.05f) * radius);
  const Vec3 inside = p + Vec3(0, height * 0.3f, 0);
  // Set for this peak alone and cleared at the end, because Chunks::at does not reset haze and the
  // cell may be used again.
  m.haze = 110;
  auto face = [&](const Vec3& a, const Vec3& b, const Vec3& c) {
    // Mean height of the three corners above the foot. With a height of 200 m and a snow line of
    // 0.65, faces averaging over 130 m are snow; the others get a slightly varied rock colour.
    const float y = (a.y + b.y + c.y) / 3.0f - p.y;
    m.color = y > height * snowLine ? snowColor : vary(rockColor, 0.07f, r);
    m.triangleOutward(a, b, c, inside);
  };
  for (int k = 0; k + 1 < Rings; ++k)
    for (int i = 0; i < sides; ++i) {
      const int j = (i + 1) % sides;
      face(ring[k][i], ring[k][j], ring[k + 1][j]);
      face(ring[k][i], ring[k + 1][j], ring[k + 1][i]);
    }
  for (int i = 0; i < sides; ++i)
    face(ring[Rings - 1][i], ring[Rings - 1][(i + 1) % sides], apex);
  m.haze = 0;
}

void mesa(MeshBuilder& m, const Vec3& p, float radius, float height, ContentRandom& r) {
  Vec2 outline[9];
  for (int i = 0; i < 9; ++i) {
    const float a = Tau * static_cast<float>(i) / 9.0f;
    const float rr = radius * r.range(0.75f, 1.1f);
    outline[i] = {std::cos(a) * rr, std::sin(a) * rr};
  }
  // The extrusion runs along z, and turning by -90 degrees about x maps z to up. The former
  // transform is put back at the end, so later shapes in this cell are not tilted.
  const Mat4 saved = m.transform;
  // Extrude along y: build in xy and turn the extrusion axis up.
  m.transform = glm::translate(Mat4(1.0f), p) * glm::rotate(Mat4(1.0f), -Pi * 0.5f, Vec3(1, 0, 0));
  m.haze = 150;
  m.color = vary(rgb(196, 118, 78), 0.06f, r);
  m.extrude(outline, 9, 0.0f, height * 0.55f);
  // The outline shrinks to 86% for the upper layer, which leaves a ledge at 55% of the height.
  for (Vec2& v : outline)
    v *= 0.86f;
  m.color = vary(rgb(214, 146, 96), 0.05f, r);
  m.extrude(outline, 9, height * 0.55f, height);
  m.transform = saved;
  m.haze = 0;
}

// Distance from the lane for a prop: most stand close, a few far out.
float sideDistance(ContentRandom& r, float nearest, float farthest) {
  // Squaring crowds the props near the lane: u = 0.5 lies just a quarter of the way out, about 48
  // m for a range of 11.2 to 160 m.
  const float u = r.next();
  return nearest + (farthest - nearest) * u * u;
}

void buildProps(Chunks& chunks, Chunks& landmarks, const Environment& env, const Track& t) {
  // The one generator feeds all props in turn, so adding or removing a draw anywhere changes
  // everything placed after it. Seed 0 is replaced by 1.
  ContentRandom r(env.scenerySeed == 0 ? 1u : env.scenerySeed);
  const std::string& theme = env.theme;
  const bool desert = theme == "desert";
  const bool mountain = theme == "mountain";
  const bool snow = theme == "snow";
  // An unknown theme gets no props; the ground, fences and gates are still built.
  if (!desert && !mountain && !snow) return;
  const float zMin = t.farZ - 260.0f, zMax = t.nearZ + 120.0f;
  // Writes a random ground point beside the lane to p and returns its distance from the nearer
  // bound. z reaches 260 m past the far end and 120 m behind the near one.
  auto place = [&](float nearest, float farthest, Vec3& p) {
    const bool left = r.next() < 0.5f;
    const float d = sideDistance(r, nearest, farthest);
    p = {left ? t.minX - d : t.maxX + d, 0.0f, r.range(zMin, zMax)};
    return d;
  };
  Vec3 p;
  // Near props along both sides, each kept clear of the lane by its own reach too.
  constexpr float CactusReach = 2.2f, RockReach = 2.5f, ShrubReach = 1.2f, PineReach = 4.2f;
  const int nearCount = 260;
  for (int i = 0; i < nearCount; ++i) {
    const float pick = r.next();
    if (desert) {
      // The kind is picked before the place because its reach sets the nearest distance: a cactus
      // stands at least 9 + 2.2 = 11.2 m from the bound.
      const float reach = pick < 0.45f ? CactusReach : pick < 0.75f ? RockReach : ShrubReach;
      place(SceneryClearance + reach, 160.0f, p);
      if (pick < 0.45f)
        cactus(chunks.at(p.x, p.z, Vec3(1)), p, r);
      else if (pick < 0.75f)
        rock(chunks.at(p.x, p.z, Vec3(1)), p, r.range(0.5f, 1.8f), rgb(186, 124, 84), r);
      else
        shrub(chunks.at(p.x, p.z, Vec3(1)), p, rgb(150, 140, 80), r);
    } else if (mountain) {
      const float reach = pick < 0.6f ? PineReach : pick < 0.85f ? RockReach : ShrubReach;
      place(SceneryClearance + reach, 160.0f, p);
      if (pick < 0.6f)
        pine(chunks.at(p.x, p.z, Vec3(1)), p, false, r);
      else if (pick < 0.85f)
        rock(chunks.at(p.x, p.z, Vec3(1)), p, r.range(0.6f, 1.9f), rgb(128, 130, 134), r);
      else
        shrub(chunks.at(p.x, p.z, Vec3(1)), p, rgb(70, 130, 56), r);
    } else {
      place(SceneryClearance + (pick < 0.65f ? PineReach : RockReach), 160.0f, p);
      if (pick < 0.65f)
        pine(chunks.at(p.x, p.z, Vec3(1)), p, true, r);
      else
        rock(chunks.at(p.x, p.z, Vec3(1)), p, r.range(0.6f, 1.9f), rgb(170, 206, 232), r);
    }
  }
  // Groves of trees a little further out on the mountain and snow tracks.
  if (mountain || snow) {
    const float keep = SceneryClearance + PineReach;
    for (int g = 0; g < 26; ++g) {
      Vec3 c;
      place(30.0f, 260.0f, c);
      const int n = 5 + static_cast<int>(r.next() * 8.0f);
      for (int i = 0; i < n; ++i) {
        Vec3 q = c + Vec3(r.range(-14.0f, 14.0f), 0, r.range(-14.0f, 14.0f));
        if (q.x > t.minX - keep && q.x < t.maxX + keep) continue;
        pine(chunks.at(q.x, q.z, Vec3(1)), q, snow, r);
      }
    }
  }
  // Dunes, hills and drifts in the middle distance.
  for (int i = 0; i < 34; ++i) {
    const float d = place(40.0f, 420.0f, p);
    // Hills grow with distance, from 1.2 times at 40 m to 3.1 times at 420 m, so far ones still
    // show behind near ones.
    const float size = 1.0f + d / 200.0f;
    Vec3 radii{r.range(25.0f, 45.0f) * size, r.range(5.0f, 11.0f) * size,
               r.range(18.0f, 34.0f) * size};
    // Keep the near edge (the corners may stand out by the jitter) away from the lane.
    const float reach = radii.x * 1.15f;
    const float edge =
        p.x < t.minX ? t.minX - SceneryClearance - reach : t.maxX + SceneryClearance + reach;
    // Moves a hill outward only. On the right, one placed at 40 m with an x radius of 36 m has a
    // reach of 41.4 m, so it goes to 9 + 41.4 = 50.4 m.
    p.x = p.x < t.minX ? std::min(p.x, edge) : std::max(p.x, edge);
    if (desert) {
      dune(chunks.at(p.x, p.z, Vec3(1)), p, radii.x * 2.0f, radii.z, radii.y * 0.9f,
           rgb(234, 198, 134), r);
      continue;
    }
    const Vec3 color = mountain ? rgb(96, 150, 70) : rgb(240, 244, 250);
    dome(chunks.at(p.x, p.z, color), p, radii, color, r);
  }
  // The horizon: mesas in the desert, mountain ranges elsewhere, on both sides and ahead.
  const int far = desert ? 16 : 18;
  for (int i = 0; i < far; ++i) {
    Vec3 q;
    // The first third stands beyond the far end, across the view down the track; the rest lines
    // both sides.
    if (i < far / 3) {
      q = {t.midX() + r.range(-700.0f, 700.0f), 0.0f, t.farZ - r.range(450.0f, 800.0f)};
    } else {
      place(430.0f, 800.0f, q);
    }
    if (desert) {
      mesa(landmarks.at(q.x, q.z, Vec3(1)), q, r.range(50.0f, 110.0f), r.range(45.0f, 100.0f), r);
      continue;
    }
    // A range: a main summit with lower shoulders beside it.
    const Vec3 rockColor = mountain ? rgb(112, 118, 136) : rgb(140, 154, 180);
    const Vec3 snowColor{0.97f, 0.98f, 1.0f};
    const float h = r.range(150.0f, 260.0f);
    const float line = mountain ? r.range(0.62f, 0.72f) : r.range(0.4f, 0.5f);
    peak(landmarks.at(q.x, q.z, Vec3(1)), q, h * r.range(0.85f, 1.1f), h, rockColor, snowColor,
         line, r);
    for (int k = 0; k < 2; ++k) {
      const float side = k == 0 ? -1.0f : 1.0f;
      Vec3 s2 = q + Vec3(side * h * r.range(0.6f, 0.9f), 0.0f, r.range(-0.4f, 0.4f) * h);
      const float h2 = h * r.range(0.45f, 0.7f);
      const float radius2 = h2 * r.range(0.9f, 1.2f);
      // A shoulder never reaches toward the lane: its foot stays well out.
      const float keep = radius2 * 1.2f + 60.0f;
      // Looks at x alone, so a range straight ahead may also lose a shoulder. The factor 1.2
      // covers the foot corners, which peak pushes out to 1.15 of the radius.
      if (s2.x > t.minX - keep && s2.x < t.maxX + keep) continue;
      peak(landmarks.at(s2.x, s2.z, Vec3(1)), s2, radius2, h2, rockColor, snowColor, line, r);
    }
  }
}

} // namespace

ThemePalette themePalette(const std::string& theme) {
  // The values are positional: ground, groundAlt, track, trackEdge. Keep them in step with the
  // fields of ThemePalette.
  if (theme == "desert")
    return {rgb(240, 210, 150), rgb(226, 190, 128), rgb(206, 142, 92), rgb(168, 110, 70)};
  if (theme == "mountain")
    return {rgb(112, 170, 78), rgb(92, 148, 66), rgb(184, 138, 96), rgb(140, 104, 74)};
  if (theme == "snow")
    return {rgb(246, 248, 252), rgb(226, 234, 246), rgb(196, 168, 136), rgb(146, 116, 92)};
  return {rgb(120, 170, 90), rgb(110, 160, 84), rgb(190, 160, 120), rgb(150, 120, 90)};
}

bool sceneryTrackUsable(const Environment& env, std::string* reason) {
  if (!env.hasTrack) return true;
  const float values[] = {env.laneMinX, env.laneMaxX, env.startZ, env.finishZ, env.runTargetZ};
  // This has to come before the range checks: comparisons with NaN are false, so a NaN width would
  // pass both limits.
  for (float v : values)
    if (!std::isfinite(v)) {
      if (reason) *reason = "a lane bound or track end is not a finite number";
      return false;
    }
  const float width = std::abs(env.laneMaxX - env.laneMinX);
  // Measured between the outermost of the three points, so it does not matter in which direction
  // the track was set.
  const float length = std::max({env.startZ, env.finishZ, env.runTargetZ}) -
                       std::min({env.startZ, env.finishZ, env.runTargetZ});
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

void buildTrackScenery(const Environment& env, SceneryMesh& out) {
  out.clear();
  Chunks chunks, landmarks;
  Track t{};
  // One flag decides between the full scenery and the plain ground; the reason is not needed here,
  // hence the null pointer.
  const bool track = env.hasTrack && sceneryTrackUsable(env, nullptr);
  if (track) {
    t.minX = std::min(env.laneMinX, env.laneMaxX);
    t.maxX = std::max(env.laneMinX, env.laneMaxX);
    t.startZ = env.startZ;
    t.finishZ = env.finishZ;
    t.runZ = env.runTargetZ;
    // The track runs toward -z; guard against a scene that set the ends the other way.
    const float hi = std::max({env.startZ, env.finishZ, env.runTargetZ});
    const float lo = std::min({env.startZ, env.finishZ, env.runTargetZ});
    // Run-up and run-out beyond the outermost points: with the start at 0, the finish at -800 and
    // the run target at -850, the lane spans from 40 to -910.
    t.nearZ = hi + 40.0f;
    t.farZ = lo - 60.0f;
  } else {
    // Without a usable track this just sizes the ground around the origin; buildGround then leaves
    // no gap for a lane.
    t = {-10.0f, 10.0f, 0.0f, 0.0f, 0.0f, 100.0f, -100.0f};
  }
  const ThemePalette pal = themePalette(env.theme);
  buildGround(chunks, t, pal, track);
  if (track) {
    buildFences(chunks, t);
    // Behind the start is +z, as the track runs toward -z.
    buildGate(chunks, t, t.startZ + StartGateBehind, "START", false);
    buildGate(chunks, t, t.finishZ, "FINISH", true);
    buildProps(chunks, landmarks, env, t);
  }
  // Last, when all shapes are in their cells. The landmark flag applies to a whole grid, which is
  // why peaks and mesas are collected apart from the rest.
  chunks.flatten(out, false);
  landmarks.flatten(out, true);
}

} // namespace gallop::render
