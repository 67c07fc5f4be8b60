#pragma once
// MeshBuilder: flat-shaded, vertex-coloured triangle soups built from primitives (boxes,
// cylinders and cones, low-poly spheres, lofts through rings, extruded outlines). Every
// triangle carries its own three vertices and its face normal, which gives the faceted
// look. Closed primitives orient their faces outward by themselves, so a transform that
// mirrors never turns a mesh inside out. Pure CPU code: no GL.

#include "engine/core/math.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace gallop {

using Mat3 = glm::mat3; // rotation and scale part of a transform

// One vertex as the GPU reads it (24 bytes). The normal is kept in signed bytes: a faceted
// mesh lights each face by one normal, and a hundred-and-twenty-seventh is far finer than any
// shade a player can tell apart, while the driver's copy of every mesh shrinks by a quarter.
struct Vertex {
  Vec3 position;      // metres
  int8_t normal[4]{}; // x, y, z of the unit normal in 127ths; the fourth byte is padding
  uint8_t color[4];   // RGBA
  uint8_t tint = 0;   // 0: colour as is; 1: times the renderer's colour; 2: its colour2
  uint8_t glow = 0;   // 0: lit by the sun and the sky; 255: self-lit (emissive)
  uint8_t haze = 0;   // 0: full distance fog; 255: none (far landmarks stay visible)
  // Which matrix places the vertex on the GPU: 0 the model's, n its pose channel n - 1. The
  // renderer sets it from the model's parts when it uploads them; builders leave it 0.
  uint8_t pose = 0;

  // The normal as a vector (unit length to within a byte's step).
  Vec3 unitNormal() const { return Vec3(normal[0], normal[1], normal[2]) * (1.0f / 127.0f); }
  // Stores a unit normal.
  void setNormal(const Vec3& n) {
    for (int i = 0; i < 3; ++i)
      normal[i] = static_cast<int8_t>(std::lround(std::clamp(n[i], -1.0f, 1.0f) * 127.0f));
  }
};
static_assert(sizeof(Vertex) == 24);

// An axis-aligned box.
struct Bounds {
  Vec3 min{1e30f};  // smallest corner (empty: larger than max)
  Vec3 max{-1e30f}; // largest corner
  // True before anything was added.
  bool empty() const { return min.x > max.x; }
  // Grows the box to hold a point or another box.
  void add(const Vec3& p) {
    min = glm::min(min, p);
    max = glm::max(max, p);
  }
  void add(const Bounds& b) {
    if (b.empty()) return;
    add(b.min);
    add(b.max);
  }
  // Centre and size of the box.
  Vec3 center() const { return (min + max) * 0.5f; }
  Vec3 size() const { return max - min; }
};

// One cross-section of a loft: an ellipse around `center`, tilted about the x axis.
struct Ring {
  Vec3 center{0.0f};
  float rx = 0.1f;   // half-width (x), metres
  float ry = 0.1f;   // half-height, metres
  float tilt = 0.0f; // radians about x: 0 keeps the ring in the xy plane (path along z)
};

// Colour from 0..255 components.
inline Vec3 rgb(int r, int g, int b) {
  return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
          static_cast<float>(b) / 255.0f};
}

// Faces of a box, as bits: a box that stands on the ground or against another part can leave
// out the faces nobody sees. For a beam, x is across, y up and z along it.
enum BoxFaces : unsigned {
  FaceMinX = 1,
  FaceMaxX = 2,
  FaceMinY = 4,
  FaceMaxY = 8,
  FaceMinZ = 16,
  FaceMaxZ = 32,
  AllFaces = 63,
};

class MeshBuilder {
public:
  std::vector<Vertex> vertices; // three per triangle

  // State applied to every primitive added from now on.
  Mat4 transform{1.0f}; // model transform of the primitives
  Vec3 color{1.0f};     // RGB 0..1
  uint8_t tint = 0;     // see Vertex::tint
  uint8_t glow = 0;     // see Vertex::glow
  uint8_t haze = 0;     // see Vertex::haze

  // Triangles added so far.
  size_t triangles() const { return vertices.size() / 3; }
  // Bounds of every vertex.
  Bounds bounds() const;
  // Removes every vertex and resets the state.
  void clear();

  // A triangle whose front is the side from which a, b, c run counter-clockwise
  // (normal = (b - a) × (c - a)).
  void triangle(const Vec3& a, const Vec3& b, const Vec3& c);
  // A triangle turned so that its normal points away from `inside` (all in local space).
  void triangleOutward(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& inside);
  // A quad (two triangles) turned away from `inside`.
  void quadOutward(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Vec3& inside);
  // A one-sided quad a b c d, counter-clockwise from the front.
  void quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d);
  // The same with a colour per corner, blended across the faces (ground mottling).
  void quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Vec3 colors[4]);

  // An axis-aligned box from min to max (local space), with the faces in `faces` (BoxFaces).
  void box(const Vec3& min, const Vec3& max, unsigned faces = AllFaces);
  // A box around a centre with half-extents.
  void boxCentered(const Vec3& center, const Vec3& half) { box(center - half, center + half); }
  // A box from a to b with a square-ish cross-section of half-width hw and half-height hh
  // (a beam; its up is kept near local up).
  void beam(const Vec3& a, const Vec3& b, float hw, float hh, unsigned faces = AllFaces);
  // A cylinder or cone along local +y from `base`, `sides` facets (3 or more).
  void cylinder(const Vec3& base, float radiusBottom, float radiusTop, float height, int sides,
                bool caps = true, float startAngle = 0.0f);
  // A cylinder or cone between two points.
  void cylinderBetween(const Vec3& a, const Vec3& b, float radiusA, float radiusB, int sides,
                       bool caps = true);
  // A low-poly ellipsoid (icosahedron, subdivided `subdiv` times), each corner moved
  // outward or inward by up to `jitter` of its radius (rocks) from `seed`.
  void sphere(const Vec3& center, const Vec3& radii, int subdiv = 0, float jitter = 0.0f,
              unsigned seed = 1);
  // A tube through rings along a path, with `sides` facets; caps close the ends.
  void loft(const Ring* rings, size_t count, int sides, bool capStart = true, bool capEnd = true,
            float startAngle = 0.0f);
  // A convex outline in the xy plane extruded from z0 to z1.
  void extrude(const Vec2* outline, size_t count, float z0, float z1);
  // A flat disc facing +y at height y (n facets).
  void disc(const Vec3& center, float radius, int sides);

  // Appends another mesh's triangles through `transform` (its colours and flags kept).
  void append(const MeshBuilder& other);
  // Removes the triangles added since vertex `first` whose normal points within the cone of
  // `direction` (dot product at least `minDot`): the faces a model never shows, such as the
  // undersides of things seen only from above. Returns the triangles removed.
  size_t dropFacing(const Vec3& direction, float minDot, size_t first = 0);

private:
  void emit(const Vec3& a, const Vec3& b, const Vec3& c);
};

// A small deterministic random source for procedural content (the game's Random is for
// the game; the renderer's content must look the same on every run).
class ContentRandom {
public:
  explicit ContentRandom(unsigned seed) : state_(seed * 2654435761u + 12345u) {
    if (state_ == 0) state_ = 1;
  }
  // Uniform in [0, 1).
  float next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_ & 0xffffff) / 16777216.0f;
  }
  // Uniform in [a, b).
  float range(float a, float b) { return a + (b - a) * next(); }

private:
  uint32_t state_;
};

} // namespace gallop
