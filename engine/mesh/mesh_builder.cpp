/*
 * Builds triangle lists in which three consecutive vertices form one triangle and no vertex is
 * shared. Shapes are described in local space and pass through triangle or triangleOutward, which
 * apply `transform` and settle the winding, then through emit, which adds a flat normal and the
 * current colour, tint, glow and haze. Those settings are shared state, so they must be set before
 * the shape that uses them. append and dropFacing work on finished vertices instead.
 */
#include "engine/mesh/mesh_builder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace gallop {

namespace {

constexpr float Tau = 2.0f * std::numbers::pi_v<float>;

// Adding a half makes the cast round to nearest: 0.5 becomes 127.5 + 0.5 = 128, and 1 stays at
// 255.
uint8_t toByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

Vec3 apply(const Mat4& m, const Vec3& p) { return Vec3(m * Vec4(p, 1.0f)); }

} // namespace

// Stored positions already carry the transform they were built with, so none is applied here.
Bounds MeshBuilder::bounds() const {
  Bounds b;
  for (const Vertex& v : vertices)
    b.add(v.position);
  return b;
}

// Resets the transform and vertex settings too, so a reused builder inherits nothing from its last
// mesh.
void MeshBuilder::clear() {
  vertices.clear();
  transform = Mat4(1.0f);
  color = Vec3(1.0f);
  tint = 0;
  glow = 0;
  haze = 0;
}

// Expects points already transformed and wound. The cross product's length is twice the area, and
// the negated test also rejects NaN. A skipped triangle adds no vertices, so callers cannot assume
// a fixed count.
void MeshBuilder::emit(const Vec3& a, const Vec3& b, const Vec3& c) {
  Vec3 n = glm::cross(b - a, c - a);
  float len = glm::length(n);
  if (!(len > 1e-12f)) return; // degenerate: nothing to see
  n /= len;
  Vertex v{};
  v.setNormal(n);
  v.color[0] = toByte(color.r);
  v.color[1] = toByte(color.g);
  v.color[2] = toByte(color.b);
  v.color[3] = 255;
  v.tint = tint;
  v.glow = glow;
  v.haze = haze;
  v.position = a;
  vertices.push_back(v);
  v.position = b;
  vertices.push_back(v);
  v.position = c;
  vertices.push_back(v);
}

void MeshBuilder::triangle(const Vec3& a, const Vec3& b, const Vec3& c) {
  Vec3 wa = apply(transform, a), wb = apply(transform, b), wc = apply(transform, c);
  // A mirroring transform reverses the winding; undo that so the front stays the front.
  if (glm::determinant(Mat3(transform)) < 0.0f)
    emit(wa, wc, wb);
  else
    emit(wa, wb, wc);
}

// Picks the winding whose normal points away from `inside`, so corner order does not matter. For
// (0,1,0), (1,1,0), (0,1,1) with the origin inside, the normal is (0,-1,0) and its dot product
// with the centroid is -1, so b and c swap. Testing transformed points covers mirroring as well.
void MeshBuilder::triangleOutward(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& inside) {
  Vec3 wa = apply(transform, a), wb = apply(transform, b), wc = apply(transform, c);
  Vec3 wi = apply(transform, inside);
  Vec3 n = glm::cross(wb - wa, wc - wa);
  if (glm::dot(n, (wa + wb + wc) / 3.0f - wi) < 0.0f)
    emit(wa, wc, wb);
  else
    emit(wa, wb, wc);
}

// Corners must run round the edge, because the split is along a to c. Each half chooses its
// winding separately.
void MeshBuilder::quadOutward(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d,
                              const Vec3& inside) {
  triangleOutward(a, b, c, inside);
  triangleOutward(a, c, d, inside);
}

// Unlike quadOutward, the front follows from the caller's corner order.
void MeshBuilder::quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d) {
  triangle(a, b, c);
  triangle(a, c, d);
}

// Builds the quad in the flat colour, then recolours each new vertex from the nearest transformed
// corner. Matching by position is needed because a mirror changes the vertex order.
void MeshBuilder::quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d,
                       const Vec3 colors[4]) {
  const size_t first = vertices.size();
  quad(a, b, c, d);
  if (vertices.size() != first + 6) return; // a degenerate half: keep the flat colour
  // The two triangles are (a b c) and (a c d), possibly wound the other way by a mirror.
  const Vec3 corners[4] = {apply(transform, a), apply(transform, b), apply(transform, c),
                           apply(transform, d)};
  for (size_t i = first; i < vertices.size(); ++i) {
    size_t k = 0;
    float best = 1e30f;
    for (size_t j = 0; j < 4; ++j) {
      const float dist = glm::length(vertices[i].position - corners[j]);
      if (dist < best) {
        best = dist;
        k = j;
      }
    }
    vertices[i].color[0] = toByte(colors[k].r);
    vertices[i].color[1] = toByte(colors[k].g);
    vertices[i].color[2] = toByte(colors[k].b);
  }
}

// Bit i of `faces` keeps sides[i], in the order -x, +x, -y, +y, -z, +z, so 8 gives only the +y
// face. Corner 5 is binary 101: maximum x, minimum y, maximum z. The corner lists are not wound
// alike; the centre passed to quadOutward corrects that.
void MeshBuilder::box(const Vec3& mn, const Vec3& mx, unsigned faces) {
  const Vec3 c = (mn + mx) * 0.5f;
  std::array<Vec3, 8> p;
  for (int i = 0; i < 8; ++i)
    p[static_cast<size_t>(i)] = {(i & 1) ? mx.x : mn.x, (i & 2) ? mx.y : mn.y,
                                 (i & 4) ? mx.z : mn.z};
  // Faces as corner indices (bit 0 x, bit 1 y, bit 2 z).
  static constexpr int sides[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                      {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
  for (size_t i = 0; i < 6; ++i) {
    if (!(faces & (1u << i))) continue;
    const auto& f = sides[i];
    quadOutward(p[static_cast<size_t>(f[0])], p[static_cast<size_t>(f[1])],
                p[static_cast<size_t>(f[2])], p[static_cast<size_t>(f[3])], c);
  }
}

// Draws a box in a frame whose z axis runs from a to b, so face bit 4 is the end at a and bit 5
// the end at b. `hw` and `hh` are half sizes.
void MeshBuilder::beam(const Vec3& a, const Vec3& b, float hw, float hh, unsigned faces) {
  Vec3 d = b - a;
  float len = glm::length(d);
  if (!(len > 1e-6f)) return;
  Vec3 f = d / len;
  Vec3 side = glm::cross(WorldUp, f);
  // A beam along WorldUp has no usable cross product, and normalising it would divide by almost
  // zero.
  if (glm::length(side) < 1e-4f) side = Vec3(1, 0, 0);
  side = glm::normalize(side);
  Vec3 up = glm::cross(f, side);
  Mat4 frame(Vec4(side, 0), Vec4(up, 0), Vec4(f, 0), Vec4(a, 1));
  Mat4 saved = transform;
  // The frame stands on the right so that it acts before the caller's transform, which must be
  // restored afterwards.
  transform = saved * frame;
  box({-hw, -hh, 0.0f}, {hw, hh, len}, faces);
  transform = saved;
}

// Stands on `base` and rises along y, with radius r0 below and r1 above. With 4 sides and start
// angle 0, the corners lie at 0, 90, 180 and 270 degrees.
void MeshBuilder::cylinder(const Vec3& base, float r0, float r1, float height, int sides, bool caps,
                           float startAngle) {
  sides = std::max(sides, 3);
  const Vec3 inside = base + Vec3(0, height * 0.5f, 0);
  const Vec3 top = base + Vec3(0, height, 0);
  for (int i = 0; i < sides; ++i) {
    float a0 = startAngle + Tau * static_cast<float>(i) / static_cast<float>(sides);
    float a1 = startAngle + Tau * static_cast<float>(i + 1) / static_cast<float>(sides);
    Vec3 d0(std::cos(a0), 0, std::sin(a0)), d1(std::cos(a1), 0, std::sin(a1));
    Vec3 b0 = base + d0 * r0, b1 = base + d1 * r0;
    Vec3 t0 = top + d0 * r1, t1 = top + d1 * r1;
    // A radius of nearly zero turns that end into a point, so one triangle per side replaces the
    // quad, whose other half would be degenerate.
    if (r1 > 1e-5f && r0 > 1e-5f)
      quadOutward(b0, b1, t1, t0, inside);
    else if (r1 <= 1e-5f)
      triangleOutward(b0, b1, top, inside);
    else
      triangleOutward(base, t1, t0, inside);
    if (caps) {
      // The centre of the opposite end serves as the inside point, which turns each cap away from
      // the body.
      if (r0 > 1e-5f) triangleOutward(base, b0, b1, top);
      if (r1 > 1e-5f) triangleOutward(top, t0, t1, base);
    }
  }
}

void MeshBuilder::cylinderBetween(const Vec3& a, const Vec3& b, float ra, float rb, int sides,
                                  bool caps) {
  Vec3 d = b - a;
  float len = glm::length(d);
  if (!(len > 1e-6f)) return;
  Vec3 up = d / len;
  Vec3 side = glm::cross(up, Vec3(0, 0, 1));
  // A direction along z makes the first cross product vanish, so x is used as the helper axis.
  if (glm::length(side) < 1e-4f) side = glm::cross(up, Vec3(1, 0, 0));
  side = glm::normalize(side);
  Vec3 fwd = glm::cross(side, up);
  Mat4 frame(Vec4(side, 0), Vec4(up, 0), Vec4(fwd, 0), Vec4(a, 1));
  Mat4 saved = transform;
  transform = saved * frame;
  cylinder(Vec3(0.0f), ra, rb, len, sides, caps);
  transform = saved;
}

// Subdivides an icosahedron on the unit sphere, then scales it by `radii`. The levels give 20, 80,
// 320 or 1280 triangles, and the clamp stops growth there.
void MeshBuilder::sphere(const Vec3& center, const Vec3& radii, int subdiv, float jitter,
                         unsigned seed) {
  // Icosahedron corners.
  const float t = (1.0f + std::sqrt(5.0f)) * 0.5f;
  std::vector<Vec3> pts = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0},
                           {0, -1, t}, {0, 1, t}, {0, -1, -t}, {0, 1, -t},
                           {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
  std::vector<std::array<int, 3>> tris = {
      {0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
      {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
      {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
  for (Vec3& p : pts)
    p = glm::normalize(p);
  subdiv = std::clamp(subdiv, 0, 3);
  for (int s = 0; s < subdiv; ++s) {
    std::vector<std::array<int, 3>> next;
    next.reserve(tris.size() * 4);
    // Returns an index, not a reference, since pts may reallocate as it grows. Neighbouring
    // triangles each add their own copy of a shared midpoint.
    auto mid = [&](int i, int j) {
      pts.push_back(glm::normalize(pts[static_cast<size_t>(i)] + pts[static_cast<size_t>(j)]));
      return static_cast<int>(pts.size() - 1);
    };
    for (auto& tr : tris) {
      int a = mid(tr[0], tr[1]), b = mid(tr[1], tr[2]), c = mid(tr[2], tr[0]);
      next.push_back({tr[0], a, c});
      next.push_back({tr[1], b, a});
      next.push_back({tr[2], c, b});
      next.push_back({a, b, c});
    }
    tris.swap(next);
  }
  // Jitter by direction so shared corners move together (duplicates from subdivision
  // sit at the same spot and get the same offset).
  auto radial = [&](const Vec3& dir) {
    if (jitter <= 0.0f) return 1.0f;
    // Hashes the direction and seed to a fraction h from 0 up to 1, then maps it to 1 - jitter up
    // to 1 + jitter: h 0.75 with jitter 0.1 gives 1.05.
    float h = std::sin(glm::dot(dir, Vec3(12.9898f, 78.233f, 37.719f)) +
                       static_cast<float>(seed) * 0.618f) *
              43758.5453f;
    h -= std::floor(h);
    return 1.0f + jitter * (h * 2.0f - 1.0f);
  };
  for (auto& tr : tris) {
    Vec3 p[3];
    for (int k = 0; k < 3; ++k) {
      const Vec3& d = pts[static_cast<size_t>(tr[static_cast<size_t>(k)])];
      p[k] = center + d * radii * radial(d);
    }
    triangleOutward(p[0], p[1], p[2], center);
  }
}

// Joins neighbouring rings with side faces; fewer than two rings draw nothing. Every ring uses the
// same angles, so corner i of one ring meets corner i of the next.
void MeshBuilder::loft(const Ring* rings, size_t count, int sides, bool capStart, bool capEnd,
                       float startAngle) {
  if (count < 2) return;
  sides = std::max(sides, 3);
  auto point = [&](const Ring& r, int i) {
    float a = startAngle + Tau * static_cast<float>(i) / static_cast<float>(sides);
    // The ellipse lies in the xy plane at tilt 0; tilt, in radians, turns its y axis towards z.
    float x = std::cos(a) * r.rx;
    float y = std::sin(a) * r.ry;
    return r.center + Vec3(x, y * std::cos(r.tilt), y * std::sin(r.tilt));
  };
  for (size_t k = 0; k + 1 < count; ++k) {
    const Ring& r0 = rings[k];
    const Ring& r1 = rings[k + 1];
    Vec3 inside = (r0.center + r1.center) * 0.5f;
    for (int i = 0; i < sides; ++i) {
      Vec3 a = point(r0, i), b = point(r0, i + 1), c = point(r1, i + 1), d = point(r1, i);
      // A ring with either radius near zero counts as its centre point, giving a fan of triangles.
      // Between two such rings nothing is drawn.
      bool thin0 = r0.rx < 1e-5f || r0.ry < 1e-5f;
      bool thin1 = r1.rx < 1e-5f || r1.ry < 1e-5f;
      if (thin0 && !thin1)
        triangleOutward(r0.center, c, d, inside);
      else if (thin1 && !thin0)
        triangleOutward(a, b, r1.center, inside);
      else if (!thin0)
        quadOutward(a, b, c, d, inside);
    }
  }
  auto cap = [&](const Ring& r, const Ring& other) {
    if (r.rx < 1e-5f || r.ry < 1e-5f) return;
    for (int i = 0; i < sides; ++i)
      triangleOutward(r.center, point(r, i), point(r, i + 1), other.center);
  };
  if (capStart) cap(rings[0], rings[1]);
  if (capEnd) cap(rings[count - 1], rings[count - 2]);
}

// Fans both ends from the average of the corners, so every edge must be visible from that point; a
// U shape would be filled across its gap. The outline may run either way round, and the last
// corner joins the first.
void MeshBuilder::extrude(const Vec2* outline, size_t count, float z0, float z1) {
  if (count < 3) return;
  Vec2 c(0.0f);
  for (size_t i = 0; i < count; ++i)
    c += outline[i];
  c /= static_cast<float>(count);
  const Vec3 inside(c.x, c.y, (z0 + z1) * 0.5f);
  for (size_t i = 0; i < count; ++i) {
    const Vec2& p = outline[i];
    const Vec2& q = outline[(i + 1) % count];
    quadOutward({p.x, p.y, z0}, {q.x, q.y, z0}, {q.x, q.y, z1}, {p.x, p.y, z1}, inside);
    triangleOutward({c.x, c.y, z0}, {p.x, p.y, z0}, {q.x, q.y, z0}, inside);
    triangleOutward({c.x, c.y, z1}, {p.x, p.y, z1}, {q.x, q.y, z1}, inside);
  }
}

// One-sided: the reference point below makes it face local +y.
void MeshBuilder::disc(const Vec3& center, float radius, int sides) {
  sides = std::max(sides, 3);
  const Vec3 below = center - Vec3(0, 1, 0);
  for (int i = 0; i < sides; ++i) {
    float a0 = Tau * static_cast<float>(i) / static_cast<float>(sides);
    float a1 = Tau * static_cast<float>(i + 1) / static_cast<float>(sides);
    triangleOutward(center, center + Vec3(std::cos(a0), 0, std::sin(a0)) * radius,
                    center + Vec3(std::cos(a1), 0, std::sin(a1)) * radius, below);
  }
}

// Bakes this builder's transform into copies of the other's vertices, which keep their own colour,
// tint, glow and haze. A mirror swaps two vertices so that the winding still agrees with the
// normal.
void MeshBuilder::append(const MeshBuilder& other) {
  const bool mirror = glm::determinant(Mat3(transform)) < 0.0f;
  // The inverse transpose keeps normals perpendicular under uneven scaling: stretching x by 2
  // turns (1,1,0) into (0.5,1,0) before normalising. The transform must therefore be invertible.
  const Mat3 normalMatrix = glm::transpose(glm::inverse(Mat3(transform)));
  vertices.reserve(vertices.size() + other.vertices.size());
  for (size_t i = 0; i + 2 < other.vertices.size(); i += 3) {
    Vertex v[3] = {other.vertices[i], other.vertices[i + 1], other.vertices[i + 2]};
    for (Vertex& x : v) {
      x.position = apply(transform, x.position);
      x.setNormal(glm::normalize(normalMatrix * x.unitNormal()));
    }
    if (mirror) std::swap(v[1], v[2]);
    vertices.insert(vertices.end(), v, v + 3);
  }
}

// Removes triangles whose normal has a dot product of at least minDot with the direction, and
// returns how many went; 0.9 covers about 26 degrees around it. The direction must not be zero.
// Kept triangles move forward in order, so vertex indices after a removed one change.
size_t MeshBuilder::dropFacing(const Vec3& direction, float minDot, size_t first) {
  const Vec3 dir = glm::normalize(direction);
  // Rounds down to a triangle's start, so 7 becomes 6.
  size_t kept = first - first % 3;
  const size_t start = kept;
  for (size_t i = start; i + 2 < vertices.size(); i += 3) {
    // One vertex is enough to test, because emit gives all three the same normal.
    if (glm::dot(vertices[i].unitNormal(), dir) >= minDot) continue;
    if (kept != i)
      std::copy(vertices.begin() + static_cast<std::ptrdiff_t>(i),
                vertices.begin() + static_cast<std::ptrdiff_t>(i + 3),
                vertices.begin() + static_cast<std::ptrdiff_t>(kept));
    kept += 3;
  }
  const size_t removed = (vertices.size() - kept) / 3;
  vertices.resize(kept);
  return removed;
}

} // namespace gallop
