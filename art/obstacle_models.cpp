#include "art/obstacle_models.h"

#include "engine/core/log.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>

namespace gallop::art {

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

// Painted wood and bright trims, so that obstacles stand out on sand, turf and snow.
const Vec3 Wood = rgb(212, 64, 48);
const Vec3 WoodDark = rgb(140, 44, 34);
const Vec3 WoodLight = rgb(250, 232, 190);
const Vec3 Iron = rgb(70, 70, 76);
const Vec3 Bark = rgb(140, 98, 62);
const Vec3 BarkDark = rgb(104, 72, 46);
const Vec3 Leaf = rgb(78, 150, 58);
const Vec3 LeafDark = rgb(56, 118, 46);
const Vec3 Straw = rgb(226, 190, 96);
const Vec3 StrawDark = rgb(190, 150, 70);
const Vec3 Stone = rgb(236, 232, 220);
const Vec3 StoneDark = rgb(170, 160, 142);
const Vec3 Rock = rgb(104, 106, 120);
const Vec3 Clay = rgb(236, 120, 44);
const Vec3 ClayDark = rgb(150, 74, 44);
const Vec3 Cloth = rgb(40, 110, 220);
const Vec3 Sack = rgb(206, 184, 140);

// How finely a model is built: the coarse and far meshes have fewer facets on round shapes
// and leave out the trims too small to see from where they are shown. From the far mesh's
// distance a pixel spans about 0.3 m, so the parts only a fraction of that across go.
struct Detail {
  bool coarse = false; // from RigidDetailFrom[0]
  bool far = false;    // from RigidDetailFrom[1]
  // Facets for a round shape of `n` facets.
  int sides(int n) const {
    return far ? std::max(3, (n + 2) / 3) : coarse ? std::max(4, (n * 3 + 4) / 5) : n;
  }
  // Subdivisions of a ball of `s`.
  int subdiv(int s) const { return coarse ? 0 : s; }
};

void paint(MeshBuilder& m, const Vec3& c, uint8_t glow = 0) {
  m.color = c;
  m.tint = 0;
  m.glow = glow;
}

// A wheel standing in the xy plane (axle along z, rolling along x) centred at c.
void wheel(MeshBuilder& m, const Vec3& c, float r, float width, const Detail& d) {
  const Mat4 saved = m.transform;
  m.transform =
      saved * glm::translate(Mat4(1.0f), c) * glm::rotate(Mat4(1.0f), Pi * 0.5f, Vec3(1, 0, 0));
  paint(m, WoodDark);
  // The coarse wheel stands on a corner, so it still touches the ground.
  m.cylinder({0, -width * 0.5f, 0}, r, r, width, d.sides(10), true, d.coarse ? Pi * 0.5f : 0.0f);
  if (!d.coarse) {
    paint(m, Iron);
    m.cylinder({0, -width * 0.5f - 0.02f, 0}, r * 0.25f, r * 0.25f, width + 0.04f, 6);
  }
  m.transform = saved;
}

// A plank (box) from a to b along its length, `w` wide and `t` thick.
void plank(MeshBuilder& m, const Vec3& a, const Vec3& b, float w, float t) {
  m.beam(a, b, w * 0.5f, t * 0.5f);
}

void crate(MeshBuilder& m, const Vec3& base, const Vec3& half, const Detail& d) {
  paint(m, WoodLight);
  m.box(base + Vec3(-half.x, 0, -half.z), base + Vec3(half.x, half.y * 2.0f, half.z));
  // Dark edges as a frame on the front and back faces.
  paint(m, WoodDark);
  if (d.far) return;
  if (d.coarse) {
    // Only the top rails: the rest of the frame is a pixel thin from where this is shown.
    m.box(base + Vec3(-half.x, half.y * 2.0f - 0.08f, -half.z - 0.02f),
          base + Vec3(half.x, half.y * 2.0f, half.z + 0.02f), FaceMinZ | FaceMaxZ | FaceMaxY);
    return;
  }
  for (float s : {-1.0f, 1.0f}) {
    float z = base.z + s * (half.z + 0.01f);
    m.box(base + Vec3(-half.x, 0, 0) + Vec3(0, 0, z - base.z - 0.01f),
          base + Vec3(half.x, 0.08f, 0) + Vec3(0, 0, z - base.z + 0.01f));
    m.box(base + Vec3(-half.x, half.y * 2.0f - 0.08f, 0) + Vec3(0, 0, z - base.z - 0.01f),
          base + Vec3(half.x, half.y * 2.0f, 0) + Vec3(0, 0, z - base.z + 0.01f));
    plank(m, base + Vec3(-half.x + 0.05f, 0.05f, z - base.z),
          base + Vec3(half.x - 0.05f, half.y * 2.0f - 0.05f, z - base.z), 0.08f, 0.03f);
  }
}

void buildTree(MeshBuilder& m, const Detail& d) {
  // A fallen trunk across the lane with its root plate at one end.
  paint(m, Bark);
  m.cylinderBetween({-7.2f, 0.62f, 0.05f}, {7.4f, 0.5f, -0.1f}, 0.62f, 0.46f, d.sides(9));
  paint(m, BarkDark);
  m.sphere({-7.6f, 0.8f, 0.05f}, {0.45f, 0.62f, 0.85f}, d.subdiv(1), 0.12f, 3);
  for (int i = 0; i < (d.coarse ? 0 : 6); ++i) {
    float a = static_cast<float>(i) * Pi / 3.0f;
    Vec3 root{-7.7f, 0.7f + 0.5f * std::sin(a), 0.05f + 0.7f * std::cos(a)};
    m.cylinderBetween({-7.4f, 0.7f, 0.05f}, root + Vec3(-0.5f, 0, 0), 0.14f, 0.03f, 4);
  }
  paint(m, rgb(206, 170, 120)); // the broken end shows bare wood
  m.cylinderBetween({7.35f, 0.5f, -0.1f}, {7.45f, 0.5f, -0.1f}, 0.44f, 0.44f, d.sides(9));
  // Branches with leaf clumps.
  struct Branch {
    Vec3 from, to;
  };
  const Branch branches[] = {{{-3.0f, 1.0f, 0.1f}, {-2.2f, 1.25f, 0.6f}},
                             {{1.0f, 0.95f, 0.0f}, {2.2f, 1.22f, -0.6f}},
                             {{3.8f, 0.85f, -0.1f}, {4.8f, 1.18f, 0.55f}},
                             {{-5.2f, 1.05f, 0.0f}, {-4.6f, 1.25f, -0.6f}},
                             {{5.8f, 0.8f, -0.1f}, {6.6f, 1.05f, -0.65f}}};
  int k = 0;
  for (const Branch& b : branches) {
    paint(m, Bark);
    m.cylinderBetween(b.from, b.to, 0.12f, 0.06f, d.coarse ? 3 : 5);
    paint(m, (k++ % 2) ? Leaf : LeafDark);
    m.sphere(b.to, {0.48f, 0.26f, 0.42f}, d.subdiv(1), 0.15f, static_cast<unsigned>(k));
    if (!d.far)
      m.sphere(b.to + Vec3(0.4f, -0.1f, 0.1f), {0.32f, 0.22f, 0.3f}, 0, 0.15f,
               static_cast<unsigned>(k + 7));
  }
}

// A hand-cart `len` long across x, centred at cx.
void handCart(MeshBuilder& m, float cx, float len, bool sacks, const Detail& d) {
  const float h0 = 0.55f, h1 = 0.7f;
  paint(m, Wood);
  m.box({cx - len * 0.5f, h0, -0.75f}, {cx + len * 0.5f, h1, 0.75f});
  paint(m, WoodLight);
  for (float z : {-0.75f, 0.75f}) {
    m.box({cx - len * 0.5f, h1, z - 0.05f}, {cx + len * 0.5f, h1 + 0.55f, z + 0.05f});
    paint(m, WoodDark);
    m.box({cx - len * 0.5f, h1 + 0.22f, z - 0.07f}, {cx + len * 0.5f, h1 + 0.3f, z + 0.07f});
    paint(m, WoodLight);
  }
  for (float s : {-1.0f, 1.0f})
    m.box({cx + s * len * 0.5f - 0.05f, h1, -0.75f},
          {cx + s * len * 0.5f + 0.05f, h1 + 0.55f, 0.75f});
  // Two wheels under the middle and the shafts sticking out.
  wheel(m, {cx - len * 0.25f, 0.52f, 0.85f}, 0.52f, 0.12f, d);
  wheel(m, {cx - len * 0.25f, 0.52f, -0.85f}, 0.52f, 0.12f, d);
  wheel(m, {cx + len * 0.25f, 0.52f, 0.85f}, 0.52f, 0.12f, d);
  wheel(m, {cx + len * 0.25f, 0.52f, -0.85f}, 0.52f, 0.12f, d);
  if (sacks) {
    paint(m, Sack);
    for (int i = 0; i < 3; ++i)
      m.sphere({cx - len * 0.3f + static_cast<float>(i) * len * 0.3f, 1.2f, 0.1f},
               {0.5f, 0.32f, 0.45f}, d.subdiv(1), 0.08f, static_cast<unsigned>(i + 2));
  }
}

void buildCart1(MeshBuilder& m, const Detail& d) {
  handCart(m, -4.1f, 7.0f, true, d);
  handCart(m, 4.1f, 7.0f, false, d);
  // Sacks in the second cart, a shaft between the two.
  paint(m, Cloth);
  m.box({2.0f, 0.7f, -0.5f}, {6.2f, 1.45f, 0.5f});
  paint(m, WoodDark);
  plank(m, {-0.8f, 0.7f, 0.3f}, {0.8f, 0.35f, 0.3f}, 0.1f, 0.1f);
  plank(m, {-0.8f, 0.7f, -0.3f}, {0.8f, 0.35f, -0.3f}, 0.1f, 0.1f);
}

void barrel(MeshBuilder& m, const Vec3& base, float r, float h, const Detail& d) {
  paint(m, Wood);
  const Ring rings[] = {{base, r * 0.85f, r * 0.85f, Pi * 0.5f},
                        {base + Vec3(0, h * 0.5f, 0), r, r, Pi * 0.5f},
                        {base + Vec3(0, h, 0), r * 0.85f, r * 0.85f, Pi * 0.5f}};
  m.loft(rings, 3, d.sides(10), false, true);
  paint(m, Iron);
  for (float f : {0.18f, 0.82f}) {
    if (d.far) break;
    const float rr = r * (f < 0.5f ? 0.9f : 0.9f) + 0.015f;
    m.cylinder(base + Vec3(0, h * f - 0.04f, 0), rr, rr, 0.08f, d.sides(10), false);
  }
}

void buildCart2(MeshBuilder& m, const Detail& d) {
  handCart(m, 0.0f, 5.5f, true, d);
  // A plank fence on barrels and trestles either side of the cart.
  barrel(m, {-6.9f, 0, 0}, 0.48f, 1.05f, d);
  barrel(m, {6.9f, 0, 0}, 0.48f, 1.05f, d);
  barrel(m, {-4.1f, 0, 0.25f}, 0.45f, 1.0f, d);
  barrel(m, {4.1f, 0, -0.25f}, 0.45f, 1.0f, d);
  for (float side : {-1.0f, 1.0f}) {
    const float a = side * 2.85f, b = side * 8.0f;
    paint(m, WoodLight);
    plank(m, {a, 1.12f, 0.05f}, {b, 1.1f, 0.1f}, 0.36f, 0.09f);
    paint(m, Wood);
    plank(m, {a, 0.78f, 0.32f}, {b, 0.76f, 0.36f}, 0.34f, 0.08f);
    paint(m, WoodDark);
    plank(m, {a, 0.42f, 0.34f}, {b, 0.4f, 0.38f}, 0.32f, 0.08f);
    // Uprights holding the boards.
    for (float x : {side * 3.3f, side * 5.5f, side * 7.6f}) {
      paint(m, WoodDark);
      m.box({x - 0.07f, 0.0f, 0.42f}, {x + 0.07f, 1.25f, 0.54f});
    }
  }
}

void wheelbarrow(MeshBuilder& m, float cx, float turn, const Detail& d) {
  const Mat4 saved = m.transform;
  m.transform =
      saved * glm::translate(Mat4(1.0f), {cx, 0, 0}) * glm::rotate(Mat4(1.0f), turn, Vec3(0, 1, 0));
  // Tray: a wedge-shaped tub.
  paint(m, rgb(64, 122, 170));
  const Vec2 outline[] = {{-0.8f, 0.95f}, {-0.55f, 0.45f}, {0.55f, 0.45f}, {0.8f, 0.95f}};
  m.extrude(outline, 4, -0.45f, 0.45f);
  paint(m, rgb(120, 86, 56));
  m.box({-0.7f, 0.9f, -0.38f}, {0.7f, 0.96f, 0.38f}); // load of earth
  wheel(m, {0.95f, 0.3f, 0.0f}, 0.3f, 0.12f, d);
  paint(m, WoodDark);
  for (float z : {-0.3f, 0.3f}) {
    if (d.far) break;
    plank(m, {0.95f, 0.32f, z * 0.4f}, {-1.45f, 0.72f, z}, 0.06f, 0.06f);
    plank(m, {-0.5f, 0.45f, z}, {-0.5f, 0.0f, z}, 0.06f, 0.06f);
  }
  m.transform = saved;
}

void buildBorrow(MeshBuilder& m, const Detail& d) {
  const float xs[] = {-6.3f, -2.1f, 2.1f, 6.3f};
  for (int i = 0; i < 4; ++i)
    wheelbarrow(m, xs[i], (i % 2 ? 0.15f : -0.12f), d);
  // Planks laid across the barrows, and boards stood up between them.
  paint(m, WoodLight);
  plank(m, {-8.0f, 1.02f, 0.25f}, {8.0f, 1.08f, 0.2f}, 0.3f, 0.07f);
  paint(m, Wood);
  plank(m, {-7.8f, 1.12f, -0.25f}, {7.9f, 1.16f, -0.2f}, 0.28f, 0.07f);
  plank(m, {-3.5f, 1.22f, 0.0f}, {3.8f, 1.28f, 0.05f}, 0.3f, 0.07f);
  for (int i = 0; i < 3; ++i) {
    const float x = (xs[i] + xs[i + 1]) * 0.5f;
    paint(m, i % 2 ? WoodLight : Wood);
    m.box({x - 1.2f, 0.0f, -0.55f}, {x + 1.2f, 0.95f, -0.45f});
    paint(m, WoodDark);
    m.box({x - 1.25f, 0.35f, -0.58f}, {x + 1.25f, 0.45f, -0.42f});
  }
  // Spare bricks on the ground at the ends.
  paint(m, rgb(176, 84, 60));
  for (float x : {-7.9f, 7.9f})
    m.box({x - 0.4f, 0.0f, -0.4f}, {x + 0.4f, 0.55f, 0.4f});
}

void bale(MeshBuilder& m, const Vec3& c, const Vec3& half, int seed, const Detail& d) {
  paint(m, (seed % 3 == 0) ? StrawDark : Straw);
  m.box(c - half, c + half);
  paint(m, rgb(120, 90, 50));
  for (float f : {-0.45f, 0.45f}) {
    if (d.far) break;
    Vec3 o{c.x + f * half.x, c.y, c.z};
    // The twine's ends are a few centimetres square: the coarse bale shows only its bands.
    m.box(o - Vec3(0.03f, half.y + 0.012f, half.z + 0.012f),
          o + Vec3(0.03f, half.y + 0.012f, half.z + 0.012f),
          d.coarse ? (FaceMaxY | FaceMinZ | FaceMaxZ) : AllFaces);
  }
}

void buildHay(MeshBuilder& m, const Detail& d) {
  const Vec3 half{1.1f, 0.38f, 0.6f};
  for (int i = 0; i < 7; ++i) {
    float x = -6.9f + static_cast<float>(i) * 2.3f;
    bale(m, {x, half.y, (i % 2) ? 0.08f : -0.06f}, half, i, d);
  }
  for (int i = 0; i < 5; ++i) {
    float x = -4.6f + static_cast<float>(i) * 2.3f;
    bale(m, {x, half.y * 3.0f + 0.01f, (i % 2) ? -0.05f : 0.06f}, half * Vec3(1, 1, 0.95f), i + 1,
         d);
  }
}

void buildWagon(MeshBuilder& m, const Detail& d) {
  // A long flat wagon with crates, a crate at each end of it on the ground.
  paint(m, Wood);
  m.box({-5.6f, 0.55f, -1.0f}, {5.6f, 0.75f, 1.0f});
  paint(m, WoodDark);
  m.box({-5.6f, 0.45f, -0.9f}, {5.6f, 0.55f, -0.75f});
  m.box({-5.6f, 0.45f, 0.75f}, {5.6f, 0.55f, 0.9f});
  for (float x : {-4.2f, 4.2f})
    for (float z : {-1.05f, 1.05f})
      wheel(m, {x, 0.42f, z}, 0.42f, 0.14f, d);
  crate(m, {-4.2f, 0.75f, 0.0f}, {0.75f, 0.4f, 0.7f}, d);
  crate(m, {-2.4f, 0.75f, 0.1f}, {0.6f, 0.35f, 0.6f}, d);
  paint(m, Cloth);
  m.box({-1.4f, 0.75f, -0.7f}, {1.4f, 1.35f, 0.7f});
  crate(m, {2.3f, 0.75f, -0.1f}, {0.7f, 0.38f, 0.7f}, d);
  crate(m, {4.3f, 0.75f, 0.0f}, {0.65f, 0.3f, 0.65f}, d);
  crate(m, {-7.0f, 0.0f, 0.1f}, {0.8f, 0.7f, 0.75f}, d);
  crate(m, {7.0f, 0.0f, -0.1f}, {0.8f, 0.65f, 0.75f}, d);
}

void buildPiller(MeshBuilder& m, const Detail& d) {
  // A fluted column lying across two blocks, its capital at one end and a broken drum
  // beside it.
  paint(m, StoneDark);
  m.box({-4.6f, 0.0f, -0.7f}, {-3.2f, 0.45f, 0.7f});
  m.box({2.2f, 0.0f, -0.7f}, {3.6f, 0.45f, 0.7f});
  paint(m, Stone);
  m.cylinderBetween({-6.8f, 0.97f, 0.0f}, {4.8f, 0.97f, 0.0f}, 0.52f, 0.5f, d.sides(12));
  paint(m, StoneDark);
  m.box({-7.6f, 0.25f, -0.72f}, {-6.7f, 1.6f, 0.72f}); // capital
  paint(m, Stone);
  m.box({-7.8f, 1.45f, -0.8f}, {-6.5f, 1.6f, 0.8f});
  const Mat4 saved = m.transform;
  m.transform = saved * glm::translate(Mat4(1.0f), {6.6f, 0.0f, 0.2f}) *
                glm::rotate(Mat4(1.0f), 0.5f, Vec3(0, 1, 0));
  paint(m, Stone);
  m.cylinderBetween({-1.2f, 0.5f, 0.0f}, {1.1f, 0.5f, 0.0f}, 0.5f, 0.5f, d.sides(12));
  m.transform = saved;
  paint(m, StoneDark);
  m.sphere({5.2f, 0.2f, -0.7f}, {0.35f, 0.22f, 0.3f}, 0, 0.25f, 5);
  m.sphere({-2.0f, 0.15f, 0.8f}, {0.3f, 0.18f, 0.28f}, 0, 0.25f, 9);
}

void buildRock(MeshBuilder& m, const Detail& d) {
  const float xs[] = {-7.0f, -4.9f, -2.7f, -0.5f, 1.8f, 4.0f, 6.3f};
  for (int i = 0; i < 7; ++i) {
    float s = 0.85f + 0.1f * static_cast<float>((i * 5) % 3);
    paint(m, (i % 2) ? Rock : rgb(146, 140, 132));
    m.sphere({xs[i], 0.55f * s, static_cast<float>(i % 3 - 1) * 0.15f},
             {1.15f * s, 0.78f * s, 0.8f}, d.subdiv(1), 0.18f, static_cast<unsigned>(i * 13 + 1));
  }
  paint(m, rgb(112, 108, 104));
  m.sphere({-3.8f, 0.35f, 0.7f}, {0.5f, 0.38f, 0.45f}, 0, 0.2f, 77);
  m.sphere({3.0f, 0.3f, -0.75f}, {0.45f, 0.32f, 0.42f}, 0, 0.2f, 78);
}

void jar(MeshBuilder& m, const Vec3& base, float scale, bool dark, const Detail& d) {
  paint(m, dark ? ClayDark : Clay);
  const float s = scale;
  const Ring rings[] = {{base + Vec3(0, 0.0f, 0), 0.25f * s, 0.25f * s, Pi * 0.5f},
                        {base + Vec3(0, 0.35f * s, 0), 0.55f * s, 0.55f * s, Pi * 0.5f},
                        {base + Vec3(0, 0.75f * s, 0), 0.6f * s, 0.6f * s, Pi * 0.5f},
                        {base + Vec3(0, 1.1f * s, 0), 0.38f * s, 0.38f * s, Pi * 0.5f},
                        {base + Vec3(0, 1.25f * s, 0), 0.24f * s, 0.24f * s, Pi * 0.5f},
                        {base + Vec3(0, 1.38f * s, 0), 0.3f * s, 0.3f * s, Pi * 0.5f}};
  if (d.far) {
    // Foot, belly and lip, four facets round.
    const Ring far[] = {rings[0], rings[2], rings[5]};
    m.loft(far, std::size(far), 4, false, true);
  } else if (d.coarse) {
    // Foot, belly, neck and lip, five facets round.
    const Ring coarse[] = {rings[0], rings[2], rings[4], rings[5]};
    m.loft(coarse, std::size(coarse), 5, false, true);
  } else {
    m.loft(rings, std::size(rings), 8, false, true);
  }
  if (d.far) return;
  paint(m, dark ? Clay : ClayDark);
  m.cylinder(base + Vec3(0, 0.72f * s, 0), 0.61f * s, 0.61f * s, 0.08f * s, d.coarse ? 5 : 8,
             false);
}

void buildJar(MeshBuilder& m, const Detail& d) {
  // Two staggered rows of big jars, the front row the taller.
  for (int i = 0; i < 10; ++i) {
    const float x = -7.4f + static_cast<float>(i) * 1.65f;
    jar(m, {x, 0.0f, -0.35f}, (i % 3 == 1) ? 1.0f : 1.12f, i % 2 == 0, d);
  }
  for (int i = 0; i < 9; ++i) {
    const float x = -6.6f + static_cast<float>(i) * 1.65f;
    jar(m, {x, 0.0f, 0.55f}, 0.82f, i % 2 == 1, d);
  }
}

void buildBooster(MeshBuilder& m, const Detail& d) {
  // A token standing on edge: a blue disc rimmed in gold with a lightning bolt on its
  // face. It is drawn turned to face the camera (+z), which always looks down on it, so
  // its back and the underside of its rim are left out.
  const Mat4 saved = m.transform;
  const size_t discs = m.vertices.size();
  m.transform = saved * glm::rotate(Mat4(1.0f), Pi * 0.5f, Vec3(1, 0, 0));
  paint(m, rgb(255, 200, 40), 200);
  m.cylinder({0, -0.09f, 0}, 0.62f, 0.62f, 0.18f, d.sides(14));
  paint(m, rgb(40, 110, 255), 170);
  m.cylinder({0, -0.11f, 0}, 0.5f, 0.5f, 0.22f, d.sides(14));
  m.transform = saved;
  // The far token is a few pixels across: the discs' faces show, their rims do not.
  if (d.far) m.dropFacing({0, 0, -1}, -0.5f, discs);
  paint(m, rgb(255, 240, 90), 255);
  const Vec2 upper[] = {{0.12f, 0.42f}, {-0.24f, -0.02f}, {0.02f, -0.02f}, {0.2f, 0.42f}};
  const Vec2 lower[] = {{-0.02f, 0.06f}, {0.24f, 0.06f}, {-0.12f, -0.42f}, {-0.2f, -0.42f}};
  m.extrude(upper, 4, -0.14f, 0.14f);
  m.extrude(lower, 4, -0.14f, 0.14f);
  m.dropFacing({0, 0, -1}, 0.2f);
  m.dropFacing({0, -1, 0}, 0.2f);
}

// The faces within this cone (pointing away from the camera and down) are never seen,
// however the lane's width and the draw scale stretch the model.
const Vec3 ObstacleBack{0.0f, -0.423f, -0.906f};
constexpr float ObstacleBackCone = 0.9f;

constexpr std::array<std::string_view, 10> Names = {
    "tree", "cart1", "cart2", "borrow", "hay", "wagon", "piller", "rock", "jar", "booster"};

} // namespace

std::span<const std::string_view> modelNames() { return Names; }

bool buildModel(std::string_view name, MeshBuilder& out, RigidDetail detail) {
  out.clear();
  const Detail d{detail != RigidDetail::Near, detail == RigidDetail::Far};
  if (name == "tree")
    buildTree(out, d);
  else if (name == "cart1")
    buildCart1(out, d);
  else if (name == "cart2")
    buildCart2(out, d);
  else if (name == "borrow")
    buildBorrow(out, d);
  else if (name == "hay")
    buildHay(out, d);
  else if (name == "wagon")
    buildWagon(out, d);
  else if (name == "piller")
    buildPiller(out, d);
  else if (name == "rock")
    buildRock(out, d);
  else if (name == "jar")
    buildJar(out, d);
  else if (name == "booster")
    buildBooster(out, d);
  else
    return false;
  out.transform = Mat4(1.0f);
  // Everything here stands on the ground well below the race camera, which never sees a
  // face from underneath.
  out.dropFacing({0, -1, 0}, 0.95f);
  // Nor from behind: the camera follows the horses, which run towards -z, and sees an
  // obstacle from 12 to 75 degrees above and up to 60 to the side until it has passed it.
  if (name != "booster") out.dropFacing(ObstacleBack, ObstacleBackCone);
  return true;
}

ModelHandle rigidModel(std::string_view name) {
  const auto known = std::find(Names.begin(), Names.end(), name);
  if (known == Names.end()) {
    Log::warning("models: no model named '" + std::string(name) + "'");
    return 0;
  }
  ModelDesc d;
  d.build = [known = *known](ModelMesh& out) {
    out.addLevels(RigidDetailFrom, [&known](int level, MeshBuilder& m) {
      buildModel(known, m, static_cast<RigidDetail>(level));
    });
  };
  return ModelLibrary::shared().add("rigid|" + std::string(name), std::move(d));
}

} // namespace gallop::art
