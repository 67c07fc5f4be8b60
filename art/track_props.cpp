// The props around a track: near props beside the lane, groves, hills and dunes in the
// middle distance, mesas and mountain ranges on the horizon, all as the theme's table says.

#include "art/scenery_parts.h"
#include "art/track_scenery.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace gallop::art::scenery {

namespace {

// The near props come in three builds from the same draws of the random source: the full
// one near the camera, a coarse one (fewer facets, no rounded tips) that stands in further
// out, where a prop is a few pixels across, and a bare silhouette for the far distance.
enum class Build { Full, Coarse, Tiny };

void cactus(MeshBuilder& m, const Vec3& p, ContentRandom& r, Build build) {
  const bool coarse = build != Build::Full;
  const Vec3 green = vary(rgb(78, 138, 70), 0.12f, r);
  m.color = green;
  const float h = r.range(3.0f, 6.5f);
  const float rad = r.range(0.28f, 0.42f);
  // Far out the arms and the top are under a pixel across: the bare trunk stands in.
  m.cylinder(p, rad, rad * 0.85f, h, coarse ? 4 : 7, build == Build::Coarse);
  if (!coarse) m.sphere(p + Vec3(0, h, 0), Vec3(rad * 0.85f, rad * 0.6f, rad * 0.85f), 0);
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
    if (build == Build::Tiny) continue;
    if (coarse) {
      m.cylinderBetween(a, b + dir * ar * 0.5f, ar, ar, 3, false);
      m.cylinder(b - Vec3(0, ar, 0), ar, ar * 0.85f, up + ar, 3, true);
      continue;
    }
    m.cylinderBetween(a, b + dir * ar * 0.5f, ar, ar, 6);
    m.cylinder(b - Vec3(0, ar, 0), ar, ar * 0.85f, up + ar, 6);
    m.sphere(b + Vec3(0, up, 0), Vec3(ar * 0.85f, ar * 0.6f, ar * 0.85f), 0);
  }
}

// A rock: a jittered ellipsoid, less finely cut in the coarse builds.
void rock(MeshBuilder& m, const Vec3& p, float size, const Vec3& color, ContentRandom& r,
          Build build) {
  m.color = vary(color, 0.1f, r);
  const Vec3 radii{size * r.range(0.8f, 1.3f), size * r.range(0.5f, 0.9f),
                   size * r.range(0.8f, 1.2f)};
  const int subdiv = r.next() < 0.3f ? 1 : 0;
  m.sphere(p + Vec3(0, size * 0.3f, 0), radii, build == Build::Full ? subdiv : 0, 0.3f,
           static_cast<unsigned>(r.next() * 1000.0f));
}

// A shrub: a low blob; in the coarse builds a low four-sided mound.
void shrub(MeshBuilder& m, const Vec3& p, const Vec3& color, ContentRandom& r, Build build) {
  m.color = vary(color, 0.15f, r);
  const float s = r.range(0.5f, 1.1f);
  const unsigned seed = static_cast<unsigned>(r.next() * 1000.0f);
  if (build != Build::Full) {
    m.cylinder(p, s, 0.0f, s * 0.75f, 4, false);
    return;
  }
  m.sphere(p + Vec3(0, s * 0.35f, 0), Vec3(s, s * 0.6f, s), 0, 0.3f, seed);
}

void pine(MeshBuilder& m, const Vec3& p, bool snowy, ContentRandom& r, Build build) {
  const float h = r.range(6.0f, 12.0f);
  const float w = h * r.range(0.26f, 0.34f);
  m.color = rgb(96, 66, 44);
  // Far out the trunk below the lowest tier is under two pixels wide: the coarse builds
  // have none.
  if (build == Build::Full) m.cylinder(p, 0.22f * h / 8.0f, 0.16f * h / 8.0f, h * 0.3f, 5, false);
  const Vec3 green = vary(snowy ? rgb(40, 92, 66) : rgb(44, 112, 58), 0.12f, r);
  const int tiers = 3;
  const int sides = build == Build::Full ? 7 : 5;
  for (int i = 0; i < tiers; ++i) {
    const float f = static_cast<float>(i) / static_cast<float>(tiers);
    const float base = h * (0.22f + 0.24f * f);
    const float tierH = h * (0.42f - 0.06f * f);
    const float rad = w * (1.0f - 0.28f * f);
    const float start = r.range(0.0f, 1.0f);
    if (build == Build::Tiny) {
      // In the far distance two four-sided tiers (the upper one up to the tip) and a cap of
      // snow outline the tree.
      if (i == 2) continue;
      m.color = green * (1.0f - 0.06f * f);
      m.cylinder(p + Vec3(0, base, 0), rad, 0.0f, i == 0 ? tierH : h - base, 4, false, start);
      if (snowy && i == 1) {
        m.color = Vec3(0.96f, 0.97f, 1.0f);
        m.cylinder(p + Vec3(0, h * 0.75f, 0), rad * 0.36f, 0.0f, h * 0.25f + 0.02f, 4, false,
                   start);
      }
      continue;
    }
    m.color = green * (1.0f - 0.06f * f);
    // No caps: the underside of a tier is never seen from above the ground.
    m.cylinder(p + Vec3(0, base, 0), rad, 0.0f, tierH, sides, false, start);
    if (snowy) {
      m.color = Vec3(0.96f, 0.97f, 1.0f);
      m.cylinder(p + Vec3(0, base + tierH * 0.55f, 0), rad * 0.47f, 0.0f, tierH * 0.45f + 0.02f,
                 sides, false, start);
    }
  }
}

// A hill or snow drift: a wide, low, faceted dome.
void dome(MeshBuilder& m, const Vec3& p, const Vec3& radii, const Vec3& color, ContentRandom& r) {
  m.color = vary(color, 0.04f, r);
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
    const float lift = std::sin(Pi * t) * r.range(0.85f, 1.1f);
    const float x = (t - 0.5f) * length;
    const float zShift = bow * (1.0f - (2.0f * t - 1.0f) * (2.0f * t - 1.0f));
    for (int k = 0; k < Profile; ++k) {
      const float y = (k == 0 || k == Profile - 1) ? 0.0f : py[k] * height * lift;
      pts[i][k] = p + Vec3(x, y - 0.05f, zShift + pz[k] * width * (0.35f + 0.65f * lift));
    }
  }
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
  const int sides = 7 + static_cast<int>(r.next() * 3.0f);
  const float heights[Rings] = {0.0f, 0.38f, 0.7f, 0.9f};
  const float radii[Rings] = {1.0f, 0.6f, 0.3f, 0.1f};
  Vec3 ring[Rings][10];
  const float start = r.range(0.0f, Tau);
  for (int k = 0; k < Rings; ++k)
    for (int i = 0; i < sides; ++i) {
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
  m.haze = 110;
  auto face = [&](const Vec3& a, const Vec3& b, const Vec3& c) {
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
  const Mat4 saved = m.transform;
  // Extrude along y: build in xy and turn the extrusion axis up.
  m.transform = glm::translate(Mat4(1.0f), p) * glm::rotate(Mat4(1.0f), -Pi * 0.5f, Vec3(1, 0, 0));
  m.haze = 150;
  m.color = vary(rgb(196, 118, 78), 0.06f, r);
  m.extrude(outline, 9, 0.0f, height * 0.55f);
  for (Vec2& v : outline)
    v *= 0.86f;
  m.color = vary(rgb(214, 146, 96), 0.05f, r);
  m.extrude(outline, 9, height * 0.55f, height);
  m.transform = saved;
  m.haze = 0;
}

// Distance from the lane for a prop: most stand close, a few far out.
float sideDistance(ContentRandom& r, float nearest, float farthest) {
  const float u = r.next();
  return nearest + (farthest - nearest) * u * u;
}

// Near-prop reach: how far a prop may spread from where it stands (metres), so that it is
// kept clear of the lane by that much more.
float reachOf(PropKind kind) {
  switch (kind) {
  case PropKind::Cactus: return 2.2f;
  case PropKind::Rock: return 2.5f;
  case PropKind::Shrub: return 1.2f;
  case PropKind::Pine:
  case PropKind::SnowyPine: return 4.2f;
  }
  return 2.5f;
}

const NearProp& pickNear(const PropTable& props, float pick) {
  for (const NearProp& n : props.near)
    if (pick < n.upTo) return n;
  return props.near.back();
}

// Places props by drawing from one seeded source, in a fixed order, so that a track looks
// the same on every run.
class Placer {
public:
  Placer(const Track& t, unsigned seed)
      : r(seed == 0 ? 1u : seed), t_(t), zMin_(t.farZ - 260.0f), zMax_(t.nearZ + 120.0f) {}
  // A spot beside the lane between nearest and farthest metres out; returns the distance.
  float place(float nearest, float farthest, Vec3& p) {
    const bool left = r.next() < 0.5f;
    const float d = sideDistance(r, nearest, farthest);
    p = {left ? t_.minX - d : t_.maxX + d, 0.0f, r.range(zMin_, zMax_)};
    return d;
  }
  ContentRandom r;
  // The track the props stand around.
  const Track& track() const { return t_; }

private:
  const Track& t_;
  float zMin_, zMax_;
};

// Builds a near prop of kind `n` at p into m in the given build.
void buildProp(MeshBuilder& m, const NearProp& n, const Vec3& p, ContentRandom& r, Build build) {
  switch (n.kind) {
  case PropKind::Cactus: cactus(m, p, r, build); break;
  case PropKind::Rock: rock(m, p, r.range(n.sizeMin, n.sizeMax), n.color, r, build); break;
  case PropKind::Shrub: shrub(m, p, n.color, r, build); break;
  case PropKind::Pine: pine(m, p, false, r, build); break;
  case PropKind::SnowyPine: pine(m, p, true, r, build); break;
  }
}

// Small props (rocks, shrubs) are not drawn past SmallPropDistance.
bool smallProp(PropKind kind) { return kind == PropKind::Rock || kind == PropKind::Shrub; }

// One near prop in its builds, each from the same draws (so the source moves on the same for
// any): the full one near the camera, the coarse one further out and the bare one in the far
// distance (small props have none: they are not drawn there). A prop further from the lane
// than the detail distance is never that close to the camera (which stays over the lane): it
// has no full build.
void nearProp(Chunks& chunks, const NearProp& n, const Vec3& p, ContentRandom& r, const Track& t) {
  const bool small = smallProp(n.kind);
  const bool farOut = p.x < t.minX - DetailDistance || p.x > t.maxX + DetailDistance;
  const Shown coarse{farOut ? 0.0f : DetailDistance, small ? SmallPropDistance : PropFarDistance};
  const ContentRandom start = r;
  buildProp(chunks.at(p.x, p.z, Vec3(1), coarse), n, p, r, Build::Coarse);
  if (!small) {
    ContentRandom draw = start;
    buildProp(chunks.at(p.x, p.z, Vec3(1), {PropFarDistance, 1e30f}), n, p, draw, Build::Tiny);
  }
  if (!farOut) {
    ContentRandom draw = start;
    buildProp(chunks.at(p.x, p.z, Vec3(1), NearOnly), n, p, draw, Build::Full);
  }
}

void nearProps(Chunks& chunks, const PropTable& props, Placer& pl) {
  ContentRandom& r = pl.r;
  Vec3 p;
  for (int i = 0; i < props.nearCount; ++i) {
    const NearProp& n = pickNear(props, r.next());
    pl.place(SceneryClearance + reachOf(n.kind), 160.0f, p);
    nearProp(chunks, n, p, r, pl.track());
  }
}

void groves(Chunks& chunks, const PropTable& props, Placer& pl, const Track& t) {
  ContentRandom& r = pl.r;
  const float keep = SceneryClearance + reachOf(PropKind::Pine);
  const NearProp tree{props.snowyGroves ? PropKind::SnowyPine : PropKind::Pine};
  for (int g = 0; g < props.groves; ++g) {
    Vec3 c;
    pl.place(30.0f, 260.0f, c);
    const int n = 5 + static_cast<int>(r.next() * 8.0f);
    for (int i = 0; i < n; ++i) {
      Vec3 q = c + Vec3(r.range(-14.0f, 14.0f), 0, r.range(-14.0f, 14.0f));
      if (q.x > t.minX - keep && q.x < t.maxX + keep) continue;
      nearProp(chunks, tree, q, r, t);
    }
  }
}

void hills(Chunks& chunks, const PropTable& props, Placer& pl, const Track& t) {
  ContentRandom& r = pl.r;
  Vec3 p;
  for (int i = 0; i < props.hills; ++i) {
    const float d = pl.place(40.0f, 420.0f, p);
    const float size = 1.0f + d / 200.0f;
    Vec3 radii{r.range(25.0f, 45.0f) * size, r.range(5.0f, 11.0f) * size,
               r.range(18.0f, 34.0f) * size};
    // Keep the near edge (the corners may stand out by the jitter) away from the lane.
    const float reach = radii.x * 1.15f;
    const float edge =
        p.x < t.minX ? t.minX - SceneryClearance - reach : t.maxX + SceneryClearance + reach;
    p.x = p.x < t.minX ? std::min(p.x, edge) : std::max(p.x, edge);
    if (props.hill == HillKind::Dune) {
      dune(chunks.at(p.x, p.z, Vec3(1)), p, radii.x * 2.0f, radii.z, radii.y * 0.9f,
           props.hillColor, r);
      continue;
    }
    dome(chunks.at(p.x, p.z, props.hillColor), p, radii, props.hillColor, r);
  }
}

// A range: a main summit with lower shoulders beside it.
void range(Chunks& landmarks, const PropTable& props, ContentRandom& r, const Track& t,
           const Vec3& q) {
  const Vec3 snowColor{0.97f, 0.98f, 1.0f};
  const float h = r.range(150.0f, 260.0f);
  const float line = r.range(props.snowLineMin, props.snowLineMax);
  peak(landmarks.at(q.x, q.z, Vec3(1)), q, h * r.range(0.85f, 1.1f), h, props.rockColor, snowColor,
       line, r);
  for (int k = 0; k < 2; ++k) {
    const float side = k == 0 ? -1.0f : 1.0f;
    Vec3 s2 = q + Vec3(side * h * r.range(0.6f, 0.9f), 0.0f, r.range(-0.4f, 0.4f) * h);
    const float h2 = h * r.range(0.45f, 0.7f);
    const float radius2 = h2 * r.range(0.9f, 1.2f);
    // A shoulder never reaches toward the lane: its foot stays well out.
    const float keep = radius2 * 1.2f + 60.0f;
    if (s2.x > t.minX - keep && s2.x < t.maxX + keep) continue;
    peak(landmarks.at(s2.x, s2.z, Vec3(1)), s2, radius2, h2, props.rockColor, snowColor, line, r);
  }
}

// The horizon on both sides and ahead.
void horizon(Chunks& landmarks, const PropTable& props, Placer& pl, const Track& t) {
  ContentRandom& r = pl.r;
  const int far = props.horizon;
  for (int i = 0; i < far; ++i) {
    Vec3 q;
    if (i < far / 3) {
      q = {t.midX() + r.range(-700.0f, 700.0f), 0.0f, t.farZ - r.range(450.0f, 800.0f)};
    } else {
      pl.place(430.0f, 800.0f, q);
    }
    if (props.horizonKind == HorizonKind::Mesa) {
      mesa(landmarks.at(q.x, q.z, Vec3(1)), q, r.range(50.0f, 110.0f), r.range(45.0f, 100.0f), r);
      continue;
    }
    range(landmarks, props, r, t, q);
  }
}

// A cloud: a flat cluster of puffs, self-lit so the sun's side never turns it grey, and
// kept mostly clear of the fog. `fine` gets the puffs finely cut, `coarse` the same puffs
// with a quarter of the facets for the far sky, where a puff is a few dozen pixels across.
void cloud(MeshBuilder& fine, MeshBuilder& coarse, const Vec3& c, float size, const Vec3& color,
           ContentRandom& r) {
  for (MeshBuilder* m : {&fine, &coarse}) {
    m->color = color;
    m->glow = 170;
    m->haze = 200;
  }
  const int puffs = 4 + static_cast<int>(r.next() * 3.0f);
  for (int i = 0; i < puffs; ++i) {
    const Vec3 at = c + Vec3(r.range(-1.2f, 1.2f) * size, r.range(-0.1f, 0.25f) * size,
                             r.range(-0.5f, 0.5f) * size);
    const float rad = size * r.range(0.45f, 0.8f);
    const unsigned seed = static_cast<unsigned>(r.next() * 1000.0f);
    const Vec3 radii{rad, rad * 0.45f, rad * 0.8f};
    fine.sphere(at, radii, 1, 0.08f, seed);
    coarse.sphere(at, radii, 0, 0.08f, seed);
  }
  for (MeshBuilder* m : {&fine, &coarse}) {
    m->glow = 0;
    m->haze = 0;
  }
}

// Clouds over the horizon ahead and to both sides.
void clouds(Chunks& landmarks, const PropTable& props, ContentRandom& r, const Track& t) {
  for (int i = 0; i < props.clouds; ++i) {
    const Vec3 c{t.midX() + r.range(-900.0f, 900.0f), r.range(160.0f, 300.0f),
                 t.farZ - r.range(-200.0f, 900.0f)};
    const float size = r.range(40.0f, 80.0f);
    cloud(landmarks.at(c.x, c.z, props.cloudColor, {0.0f, CloudDetailDistance}),
          landmarks.at(c.x, c.z, props.cloudColor, {CloudDetailDistance, 1e30f}), c, size,
          props.cloudColor, r);
  }
}

} // namespace

void buildProps(Chunks& chunks, Chunks& landmarks, const PropTable& props, unsigned seed,
                const Track& t) {
  Placer pl(t, seed);
  nearProps(chunks, props, pl);
  groves(chunks, props, pl, t);
  hills(chunks, props, pl, t);
  horizon(landmarks, props, pl, t);
  // Clouds draw from a source of their own, so that adding them moved nothing else.
  ContentRandom sky(seed * 31u + 7u);
  clouds(landmarks, props, sky, t);
}

} // namespace gallop::art::scenery
