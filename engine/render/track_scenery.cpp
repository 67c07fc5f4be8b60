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
  MeshBuilder& at(float x, float z, const Vec3& color) {
    long cx = static_cast<long>(std::floor(x / ChunkSize));
    long cz = static_cast<long>(std::floor(z / ChunkSize));
    MeshBuilder& m = cells_[{cx, cz}];
    m.color = color;
    m.tint = 0;
    m.glow = 0;
    m.transform = Mat4(1.0f);
    return m;
  }
  void flatten(SceneryMesh& out) {
    for (auto& [key, m] : cells_) {
      if (m.vertices.empty()) continue;
      SceneryChunk c;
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
  fx = fx * fx * (3 - 2 * fx);
  fz = fz * fz * (3 - 2 * fz);
  float a = hash2(ix, iz), b = hash2(ix + 1, iz), c = hash2(ix, iz + 1), d = hash2(ix + 1, iz + 1);
  return (a * (1 - fx) + b * fx) * (1 - fz) + (c * (1 - fx) + d * fx) * fz;
}

Vec3 vary(const Vec3& c, float amount, ContentRandom& r) {
  float k = 1.0f + r.range(-amount, amount);
  return glm::clamp(c * k, Vec3(0.0f), Vec3(1.0f));
}

// --- a 5×7 block font for the gate banners ----------------------------------------------
const char* glyphRows(char ch) {
  switch (ch) {
  case 'F': return "11111" "10000" "10000" "11110" "10000" "10000" "10000";
  case 'I': return "11111" "00100" "00100" "00100" "00100" "00100" "11111";
  case 'N': return "10001" "11001" "10101" "10101" "10011" "10001" "10001";
  case 'S': return "01111" "10000" "10000" "01110" "00001" "00001" "11110";
  case 'H': return "10001" "10001" "10001" "11111" "10001" "10001" "10001";
  case 'T': return "11111" "00100" "00100" "00100" "00100" "00100" "00100";
  case 'A': return "01110" "10001" "10001" "11111" "10001" "10001" "10001";
  case 'R': return "11110" "10001" "10001" "11110" "10100" "10010" "10001";
  default: return "00000" "00000" "00000" "00000" "00000" "00000" "00000";
  }
}

// Block letters on a face at z = faceZ, readable from +z (a viewer facing -z, for whom
// screen right is world -x). Letters are centred on cx with their bottom at y0.
void blockText(MeshBuilder& m, const char* text, float cx, float y0, float faceZ, float pixel) {
  const size_t n = std::char_traits<char>::length(text);
  const float advance = 6.0f * pixel;
  const float width = advance * static_cast<float>(n) - pixel;
  const float left = cx + width * 0.5f; // the reader's left is +x
  for (size_t i = 0; i < n; ++i) {
    const char* rows = glyphRows(text[i]);
    for (int r = 0; r < 7; ++r)
      for (int c = 0; c < 5; ++c) {
        if (rows[r * 5 + c] != '1') continue;
        float x1 = left - static_cast<float>(i) * advance - static_cast<float>(c) * pixel;
        float y1 = y0 + static_cast<float>(6 - r) * pixel;
        m.box({x1 - pixel, y1, faceZ}, {x1, y1 + pixel, faceZ + 0.08f});
      }
  }
}

// A chequered strip of squares from x0 to x1 on a face at faceZ.
void chequerStrip(MeshBuilder& m, float x0, float x1, float y0, float rows, float size,
                  float faceZ, const Vec3& a, const Vec3& b) {
  int cols = static_cast<int>((x1 - x0) / size);
  for (int r = 0; r < static_cast<int>(rows); ++r)
    for (int c = 0; c < cols; ++c) {
      m.color = ((r + c) % 2) ? a : b;
      float x = x0 + static_cast<float>(c) * size;
      float y = y0 + static_cast<float>(r) * size;
      m.box({x, y, faceZ}, {x + size, y + size, faceZ + 0.06f});
    }
}

struct Track {
  float minX, maxX, startZ, finishZ, runZ, nearZ, farZ;
  float midX() const { return (minX + maxX) * 0.5f; }
};

void buildGround(Chunks& chunks, const Track& t, const ThemePalette& pal, bool hasTrack) {
  std::vector<float> xs, zs;
  const float spans[] = {900, 520, 280, 150, 80, 40, 18, 6};
  for (float s : spans) xs.push_back(t.minX - s);
  xs.push_back(t.minX);
  if (hasTrack) {
    xs.push_back(t.minX + 1.2f);
    xs.push_back(t.maxX - 1.2f);
  }
  xs.push_back(t.maxX);
  for (int i = 7; i >= 0; --i) xs.push_back(t.maxX + spans[i]);
  // Rows: 10 m along the track for the mowing stripes, coarser beyond.
  for (float z = t.farZ - 900; z < t.farZ; z += 90) zs.push_back(z);
  for (float z = t.farZ; z < t.nearZ; z += 10) zs.push_back(z);
  for (float z = t.nearZ; z < t.nearZ + 600; z += 90) zs.push_back(z);
  zs.push_back(t.nearZ + 600);
  if (hasTrack)
    for (float z : {t.startZ - 0.35f, t.startZ + 0.35f, t.finishZ - 1.0f, t.finishZ + 1.0f})
      zs.push_back(z);
  std::sort(zs.begin(), zs.end());
  zs.erase(std::unique(zs.begin(), zs.end(), [](float a, float b) { return b - a < 0.05f; }),
           zs.end());

  for (size_t j = 0; j + 1 < zs.size(); ++j) {
    const float z0 = zs[j], z1 = zs[j + 1];
    const float zc = (z0 + z1) * 0.5f;
    const bool onTrack = hasTrack && zc > t.farZ && zc < t.nearZ;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
      const float x0 = xs[i], x1 = xs[i + 1];
      const float xc = (x0 + x1) * 0.5f;
      const bool inLane = xc > t.minX && xc < t.maxX;
      Vec3 color;
      if (inLane && onTrack) {
        const bool edge = xc < t.minX + 1.2f || xc > t.maxX - 1.2f;
        const int stripe = static_cast<int>(std::floor((zc - t.farZ) / 10.0f));
        color = edge ? pal.trackEdge : pal.track * (stripe % 2 ? 1.035f : 0.975f);
        if (std::abs(zc - t.startZ) < 0.4f) color = Vec3(0.97f);
        if (std::abs(zc - t.finishZ) < 1.05f && !edge) {
          // The finish line: two rows of one-metre squares.
          MeshBuilder& m = chunks.at(xc, zc, color);
          const int row = zc < t.finishZ ? 0 : 1;
          for (float x = x0; x < x1 - 0.01f; x += 1.0f) {
            const float xe = std::min(x1, x + 1.0f);
            const int col = static_cast<int>(std::floor(x - x0));
            m.color = ((col + row) % 2) ? Vec3(0.08f) : Vec3(0.97f);
            m.quad({x, 0, z0}, {x, 0, z1}, {xe, 0, z1}, {xe, 0, z0});
          }
          continue;
        }
      } else {
        const float n = noise(xc, zc, 70.0f) * 0.7f + noise(xc, zc, 23.0f) * 0.3f;
        color = glm::mix(pal.ground, pal.groundAlt, n);
      }
      MeshBuilder& m = chunks.at(xc, zc, color);
      m.quad({x0, 0, z0}, {x0, 0, z1}, {x1, 0, z1}, {x1, 0, z0});
    }
  }
}

void buildFences(Chunks& chunks, const Track& t) {
  const Vec3 white{0.96f, 0.96f, 0.95f};
  const Vec3 post{0.86f, 0.86f, 0.84f};
  for (float side : {-1.0f, 1.0f}) {
    const float x = side < 0 ? t.minX - 1.0f : t.maxX + 1.0f;
    for (float z = t.farZ; z <= t.nearZ; z += 4.0f) {
      MeshBuilder& m = chunks.at(x, z, post);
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

// A gantry across the lane: two striped pillars and a banner beam facing +z.
void buildGate(Chunks& chunks, const Track& t, float z, const char* word, bool finish) {
  const float pad = finish ? 2.6f : 2.2f;
  const float x0 = t.minX - pad, x1 = t.maxX + pad;
  const float height = finish ? 9.0f : 7.6f;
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
    m.box({x - w - 0.15f, height, z - w - 0.15f}, {x + w + 0.15f, height + 0.35f, z + w + 0.15f});
  }
  MeshBuilder& m = chunks.at(t.midX(), z, bannerColor);
  m.box({x0, beam0, z - 0.25f}, {x1, height, z + 0.25f});
  const float face = z + 0.25f;
  if (finish) {
    chequerStrip(m, x0, x1, beam0 - 0.05f, 1, 0.5f, face, dark, white);
    chequerStrip(m, x0, x1, height - 0.5f, 1, 0.5f, face, white, dark);
    // The back face gets a chequer band too, for the view from the stands.
    m.color = white;
    chequerStrip(m, x0, x1, beam0 + 1.0f, 1, 0.5f, z - 0.31f, dark, white);
  } else {
    m.color = white;
    m.box({x0, beam0 - 0.12f, z - 0.3f}, {x1, beam0, z + 0.3f});
    m.box({x0, height, z - 0.3f}, {x1, height + 0.12f, z + 0.3f});
  }
  m.color = white;
  const float pixel = finish ? 0.28f : 0.22f;
  const float textY = beam0 + ((height - beam0) - 7.0f * pixel) * 0.5f;
  blockText(m, word, t.midX(), textY, face, pixel);
  // Flags on top of the towers.
  for (float x : {x0, x1}) {
    MeshBuilder& f = chunks.at(x, z, Vec3(0.9f));
    f.cylinder({x, height + 0.35f, z}, 0.05f, 0.05f, 2.2f, 5);
    f.color = finish ? Vec3(1.0f, 0.85f, 0.1f) : red;
    f.glow = 60;
    f.quad({x, height + 1.7f, z}, {x, height + 2.5f, z}, {x, height + 2.5f, z + 1.3f},
           {x, height + 2.1f, z + 1.2f});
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
  m.cylinder(p, rad, rad * 0.85f, h, 7);
  m.sphere(p + Vec3(0, h, 0), Vec3(rad * 0.85f, rad * 0.6f, rad * 0.85f), 0);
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
    m.cylinderBetween(a, b + dir * ar * 0.5f, ar, ar, 6);
    m.cylinder(b - Vec3(0, ar, 0), ar, ar * 0.85f, up + ar, 6);
    m.sphere(b + Vec3(0, up, 0), Vec3(ar * 0.85f, ar * 0.6f, ar * 0.85f), 0);
  }
}

void rock(MeshBuilder& m, const Vec3& p, float size, const Vec3& color, ContentRandom& r) {
  m.color = vary(color, 0.1f, r);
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
  const float w = h * r.range(0.26f, 0.34f);
  m.color = rgb(96, 66, 44);
  m.cylinder(p, 0.22f * h / 8.0f, 0.16f * h / 8.0f, h * 0.3f, 5);
  const Vec3 green = vary(snowy ? rgb(40, 92, 66) : rgb(44, 112, 58), 0.12f, r);
  const int tiers = 3;
  for (int i = 0; i < tiers; ++i) {
    const float f = static_cast<float>(i) / static_cast<float>(tiers);
    const float base = h * (0.22f + 0.24f * f);
    const float tierH = h * (0.42f - 0.06f * f);
    const float rad = w * (1.0f - 0.28f * f);
    const float start = r.range(0.0f, 1.0f);
    m.color = green * (1.0f - 0.06f * f);
    m.cylinder(p + Vec3(0, base, 0), rad, 0.0f, tierH, 7, true, start);
    if (snowy) {
      m.color = Vec3(0.96f, 0.97f, 1.0f);
      m.cylinder(p + Vec3(0, base + tierH * 0.55f, 0), rad * 0.47f, 0.0f, tierH * 0.45f + 0.02f,
                 7, true, start);
    }
  }
}

// A dune, hill or snow drift: a wide, low, faceted dome.
void dome(MeshBuilder& m, const Vec3& p, const Vec3& radii, const Vec3& color, ContentRandom& r) {
  m.color = vary(color, 0.04f, r);
  m.sphere(p - Vec3(0, radii.y * 0.35f, 0), radii, 1, 0.12f,
           static_cast<unsigned>(r.next() * 1000.0f));
}

void peak(MeshBuilder& m, const Vec3& p, float radius, float height, const Vec3& rockColor,
          const Vec3& snowColor, ContentRandom& r) {
  const int sides = 6 + static_cast<int>(r.next() * 3.0f);
  const float start = r.range(0.0f, Tau);
  m.color = vary(rockColor, 0.06f, r);
  m.cylinder(p, radius, radius * 0.36f, height * 0.64f, sides, false, start);
  m.color = snowColor;
  m.cylinder(p + Vec3(0, height * 0.64f, 0), radius * 0.36f, 0.0f, height * 0.36f, sides, false,
             start);
}

void mesa(MeshBuilder& m, const Vec3& p, float radius, float height, ContentRandom& r) {
  Vec2 outline[9];
  for (int i = 0; i < 9; ++i) {
    const float a = Tau * static_cast<float>(i) / 9.0f;
    const float rr = radius * r.range(0.75f, 1.1f);
    outline[i] = {std::cos(a) * rr, std::sin(a) * rr};
  }
  const Mat4 saved = m.transform;
  // Extrude along y: build in xy and turn the extrusion axis up.
  m.transform = glm::translate(Mat4(1.0f), p) *
                glm::rotate(Mat4(1.0f), -Pi * 0.5f, Vec3(1, 0, 0));
  m.color = vary(rgb(196, 118, 78), 0.06f, r);
  m.extrude(outline, 9, 0.0f, height * 0.55f);
  for (Vec2& v : outline) v *= 0.86f;
  m.color = vary(rgb(214, 146, 96), 0.05f, r);
  m.extrude(outline, 9, height * 0.55f, height);
  m.transform = saved;
}

// Distance from the lane for a prop: most stand close, a few far out.
float sideDistance(ContentRandom& r, float nearest, float farthest) {
  const float u = r.next();
  return nearest + (farthest - nearest) * u * u;
}

void buildProps(Chunks& chunks, const Environment& env, const Track& t) {
  ContentRandom r(env.scenerySeed == 0 ? 1u : env.scenerySeed);
  const std::string& theme = env.theme;
  const bool desert = theme == "desert";
  const bool mountain = theme == "mountain";
  const bool snow = theme == "snow";
  if (!desert && !mountain && !snow) return;
  const float zMin = t.farZ - 260.0f, zMax = t.nearZ + 120.0f;
  auto place = [&](float nearest, float farthest, Vec3& p) {
    const bool left = r.next() < 0.5f;
    const float d = sideDistance(r, nearest, farthest);
    p = {left ? t.minX - d : t.maxX + d, 0.0f, r.range(zMin, zMax)};
    return d;
  };
  Vec3 p;
  // Near props along both sides.
  const int nearCount = 260;
  for (int i = 0; i < nearCount; ++i) {
    place(SceneryClearance, 160.0f, p);
    const float pick = r.next();
    if (desert) {
      if (pick < 0.45f)
        cactus(chunks.at(p.x, p.z, Vec3(1)), p, r);
      else if (pick < 0.75f)
        rock(chunks.at(p.x, p.z, Vec3(1)), p, r.range(0.5f, 1.8f), rgb(186, 124, 84), r);
      else
        shrub(chunks.at(p.x, p.z, Vec3(1)), p, rgb(150, 140, 80), r);
    } else if (mountain) {
      if (pick < 0.6f)
        pine(chunks.at(p.x, p.z, Vec3(1)), p, false, r);
      else if (pick < 0.85f)
        rock(chunks.at(p.x, p.z, Vec3(1)), p, r.range(0.6f, 2.2f), rgb(128, 130, 134), r);
      else
        shrub(chunks.at(p.x, p.z, Vec3(1)), p, rgb(70, 130, 56), r);
    } else {
      if (pick < 0.65f)
        pine(chunks.at(p.x, p.z, Vec3(1)), p, true, r);
      else
        rock(chunks.at(p.x, p.z, Vec3(1)), p, r.range(0.6f, 2.0f), rgb(170, 206, 232), r);
    }
  }
  // Groves of trees a little further out on the mountain and snow tracks.
  if (mountain || snow) {
    for (int g = 0; g < 26; ++g) {
      Vec3 c;
      place(30.0f, 260.0f, c);
      const int n = 5 + static_cast<int>(r.next() * 8.0f);
      for (int i = 0; i < n; ++i) {
        Vec3 q = c + Vec3(r.range(-14.0f, 14.0f), 0, r.range(-14.0f, 14.0f));
        if (q.x > t.minX - SceneryClearance && q.x < t.maxX + SceneryClearance) continue;
        pine(chunks.at(q.x, q.z, Vec3(1)), q, snow, r);
      }
    }
  }
  // Dunes, hills and drifts in the middle distance.
  for (int i = 0; i < 34; ++i) {
    const float d = place(40.0f, 420.0f, p);
    const float size = 1.0f + d / 200.0f;
    Vec3 radii{r.range(25.0f, 45.0f) * size, r.range(5.0f, 11.0f) * size,
               r.range(18.0f, 34.0f) * size};
    // Keep the dome's near edge away from the lane.
    const float edge = p.x < t.minX ? t.minX - SceneryClearance - radii.x
                                    : t.maxX + SceneryClearance + radii.x;
    p.x = p.x < t.minX ? std::min(p.x, edge) : std::max(p.x, edge);
    const Vec3 color = desert ? rgb(232, 196, 132) : mountain ? rgb(96, 150, 70) : rgb(240, 244, 250);
    dome(chunks.at(p.x, p.z, color), p, radii, color, r);
  }
  // The horizon: mesas in the desert, peaks elsewhere, on both sides and ahead.
  const int far = desert ? 16 : 22;
  for (int i = 0; i < far; ++i) {
    Vec3 q;
    if (i < far / 4) {
      q = {t.midX() + r.range(-500.0f, 500.0f), 0.0f, t.farZ - r.range(280.0f, 520.0f)};
    } else {
      place(280.0f, 600.0f, q);
    }
    if (desert) {
      mesa(chunks.at(q.x, q.z, Vec3(1)), q, r.range(35.0f, 80.0f), r.range(35.0f, 80.0f), r);
    } else {
      const Vec3 rockColor = mountain ? rgb(118, 124, 140) : rgb(150, 164, 188);
      const float h = r.range(140.0f, 280.0f);
      peak(chunks.at(q.x, q.z, Vec3(1)), q, h * r.range(0.7f, 1.0f), h, rockColor,
           Vec3(0.97f, 0.98f, 1.0f), r);
    }
  }
}

} // namespace

ThemePalette themePalette(const std::string& theme) {
  if (theme == "desert")
    return {rgb(240, 210, 150), rgb(226, 190, 128), rgb(206, 142, 92), rgb(168, 110, 70)};
  if (theme == "mountain")
    return {rgb(112, 170, 78), rgb(92, 148, 66), rgb(176, 142, 104), rgb(140, 110, 82)};
  if (theme == "snow")
    return {rgb(246, 248, 252), rgb(226, 234, 246), rgb(212, 198, 186), rgb(160, 140, 124)};
  return {rgb(120, 170, 90), rgb(110, 160, 84), rgb(190, 160, 120), rgb(150, 120, 90)};
}

void buildTrackScenery(const Environment& env, SceneryMesh& out) {
  out.clear();
  Chunks chunks;
  Track t{};
  if (env.hasTrack) {
    t.minX = std::min(env.laneMinX, env.laneMaxX);
    t.maxX = std::max(env.laneMinX, env.laneMaxX);
    t.startZ = env.startZ;
    t.finishZ = env.finishZ;
    t.runZ = env.runTargetZ;
    // The track runs toward -z; guard against a scene that set the ends the other way.
    const float hi = std::max({env.startZ, env.finishZ, env.runTargetZ});
    const float lo = std::min({env.startZ, env.finishZ, env.runTargetZ});
    t.nearZ = hi + 40.0f;
    t.farZ = lo - 60.0f;
  } else {
    t = {-10.0f, 10.0f, 0.0f, 0.0f, 0.0f, 100.0f, -100.0f};
  }
  const ThemePalette pal = themePalette(env.theme);
  buildGround(chunks, t, pal, env.hasTrack);
  if (env.hasTrack) {
    buildFences(chunks, t);
    buildGate(chunks, t, t.startZ - 3.0f, "START", false);
    buildGate(chunks, t, t.finishZ, "FINISH", true);
    buildProps(chunks, env, t);
  }
  chunks.flatten(out);
}

} // namespace gallop::render
