// The two gantries across the lane: the start gate and the finish arch with its chequers,
// banner lettering and flags.

#include "art/banner_font.h"
#include "art/scenery_parts.h"

namespace gallop::art::scenery {

namespace {

// A chequered strip of squares from x0 to x1, standing `out` metres proud of a face at
// faceZ (toward +z when out > 0, toward -z when out < 0) and facing that way: one quad of
// colour `b` with the squares of colour `a` a little in front of it. Each square is one
// quad: the few centimetres of its sides never show.
void chequerStrip(MeshBuilder& m, float x0, float x1, float y0, float rows, float size, float faceZ,
                  float out, const Vec3& a, const Vec3& b) {
  m.glow = 120;
  int cols = static_cast<int>((x1 - x0) / size);
  const float z = faceZ + out;
  const float front = z + (out > 0.0f ? 0.02f : -0.02f);
  const Vec3 centre{(x0 + x1) * 0.5f, y0, faceZ - out};
  const float x1Used = x0 + static_cast<float>(cols) * size;
  const float y1 = y0 + rows * size;
  m.color = b;
  m.quadOutward({x0, y0, z}, {x1Used, y0, z}, {x1Used, y1, z}, {x0, y1, z}, centre);
  m.color = a;
  for (int r = 0; r < static_cast<int>(rows); ++r)
    for (int c = 0; c < cols; ++c) {
      if ((r + c) % 2 == 0) continue;
      float x = x0 + static_cast<float>(c) * size;
      float y = y0 + static_cast<float>(r) * size;
      m.quadOutward({x, y, front}, {x + size, y, front}, {x + size, y + size, front},
                    {x, y + size, front}, centre);
    }
}

// The upright sides of the box from lo to hi: a band of a pillar, whose top and bottom are
// hidden by the bands above and below it. A side against a neighbour (toward -x unless
// `low`, toward +x unless `high`) is left out too.
void sides(MeshBuilder& m, const Vec3& lo, const Vec3& hi, bool low = true, bool high = true) {
  const Vec3 c = (lo + hi) * 0.5f;
  m.quadOutward({lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z}, c);
  m.quadOutward({lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, c);
  if (low)
    m.quadOutward({lo.x, lo.y, lo.z}, {lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {lo.x, hi.y, lo.z},
                  c);
  if (high)
    m.quadOutward({hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, hi.y, lo.z},
                  c);
}

} // namespace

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
          sides(m, {xa, y, z - w}, {xa + w, y1, z + w}, k == 0, k == 1);
        }
      } else {
        m.color = (i % 2) ? red : white;
        sides(m, {x - w, y, z - w}, {x + w, y1, z + w});
      }
    }
    m.color = finish ? red : blue;
    m.box({x - w - 0.15f, height, z - w - 0.15f}, {x + w + 0.15f, height + 0.35f, z + w + 0.15f});
  }
  MeshBuilder& m = chunks.at(t.midX(), z, bannerColor);
  // The banner glows a little so that it reads whichever way the sun falls.
  m.glow = 120;
  m.box({x0, beam0, z - 0.25f}, {x1, height, z + 0.25f});
  const float face = z + 0.25f;
  if (finish) {
    // Past the lane's detail distance a chequer is under two pixels: a strip of their mean
    // grey stands in, where the squares would only flicker.
    MeshBuilder& near = chunks.at(t.midX(), z, dark, {0.0f, LaneDetailDistance});
    chequerStrip(near, x0, x1, beam0 - 0.05f, 1, 0.5f, face, 0.06f, dark, white);
    chequerStrip(near, x0, x1, height - 0.5f, 1, 0.5f, face, 0.06f, white, dark);
    MeshBuilder& far = chunks.at(t.midX(), z, (dark + white) * 0.5f, {LaneDetailDistance, 1e30f});
    far.glow = 120;
    for (float y : {beam0 - 0.05f, height - 0.5f})
      far.quad({x1, y, face + 0.06f}, {x1, y + 0.5f, face + 0.06f}, {x0, y + 0.5f, face + 0.06f},
               {x0, y, face + 0.06f});
  } else {
    m.color = white;
    m.box({x0, beam0 - 0.12f, z - 0.3f}, {x1, beam0, z + 0.3f});
    m.box({x0, height, z - 0.3f}, {x1, height + 0.12f, z + 0.3f});
  }
  m.color = white;
  m.glow = 230;
  // The letters' top edges, a few centimetres deep, are under a pixel past the detail
  // distance: only the near copy of the gate has them.
  MeshBuilder& edges = chunks.at(t.midX(), z, white, NearOnly);
  edges.glow = 230;
  const float pixel = finish ? 0.28f : 0.22f;
  const float textY = beam0 + ((height - beam0) - 7.0f * pixel) * 0.5f;
  blockText(m, word, t.midX(), textY, face, pixel, &edges);
  m.glow = 0;
  edges.glow = 0;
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

} // namespace gallop::art::scenery
