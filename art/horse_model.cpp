/*
 * Models a horse with its rider as separate faceted parts, each in its own local space, and
 * registers them as one shared model. buildHorseParts picks the look for a variant and fills one
 * MeshBuilder per part, through the build functions at full detail and the lean ones further off.
 * horseModel runs it for three levels and ties the same part of each level to the same pose
 * channel, so one set of matrices moves them all. The builder carries a current colour, tint and
 * glow, so coat, silks or plain must come before the shapes they colour. The horse faces +z, with
 * y up and x across.
 */
#include "art/horse_model.h"
#include "art/horse_rig.h"

#include "engine/anim/animator.h"
#include "engine/core/scene_object.h"

#include <string>

namespace gallop::art {

using namespace rig;

namespace {

// Rings along a straight path from `from` in direction `dir`; each entry is
// (distance along the path, rx, ry), with rx across (x) and ry in the yz plane.
void tube(MeshBuilder& m, const Vec3& from, const Vec3& dir, std::initializer_list<Vec3> sections,
          int sides, float startAngle = Pi / 8.0f, bool capStart = true, bool capEnd = true) {
  // Room for twelve sections; further ones would be dropped and the tube would end early. The
  // longest path here has five.
  Ring rings[12];
  size_t n = 0;
  // The path is straight, so one tilt serves all its rings.
  const float tilt = tiltFor(dir);
  for (const Vec3& s : sections) {
    if (n == 12) break;
    // A distance may be negative, which starts the tube behind `from`. The head begins at -0.1 in
    // this way, so that it overlaps the neck.
    rings[n++] = {from + dir * s.x, s.y, s.z, tilt};
  }
  m.loft(rings, n, sides, capStart, capEnd, startAngle);
}

// The start angle that puts a flat facet on top of a tube of `sides` facets.
float flatTop(int sides) { return Pi * 0.5f - Pi / static_cast<float>(sides); }

// --- looks ----------------------------------------------------------------------------
struct Look {
  Vec3 mane;
  Vec3 tail;
  int face;        // 0 none, 1 star, 2 blaze, 3 wide blaze
  int socks;       // bit per leg (front left, front right, hind left, hind right)
  bool darkPoints; // black lower legs (a bay's points)
  bool sash;       // a white sash across the silks
};

// Indexed by the variant modulo six. In the sock masks bit 0 is leg 0, so 0b1100 whitens both hind
// legs and 0b0011 both front ones.
const Look Looks[6] = {
    {{0.07f, 0.05f, 0.04f}, {0.07f, 0.05f, 0.04f}, 2, 0, false, false},
    {{0.24f, 0.14f, 0.08f}, {0.2f, 0.12f, 0.07f}, 1, 0b1100, false, true},
    {{0.93f, 0.85f, 0.62f}, {0.9f, 0.82f, 0.6f}, 2, 0b1111, false, false},
    {{0.05f, 0.04f, 0.04f}, {0.05f, 0.04f, 0.04f}, 0, 0, true, true},
    {{0.86f, 0.86f, 0.84f}, {0.8f, 0.8f, 0.78f}, 1, 0b0011, false, false},
    {{0.09f, 0.06f, 0.05f}, {0.09f, 0.06f, 0.05f}, 3, 0b0100, false, true},
};

const Vec3 White{0.96f, 0.96f, 0.94f};
const Vec3 Hoof{0.16f, 0.15f, 0.14f};
const Vec3 Dark{0.05f, 0.05f, 0.06f};
const Vec3 Skin{0.94f, 0.75f, 0.6f};
const Vec3 Leather{0.36f, 0.2f, 0.1f};
// Shared by the floating marker and the saddle cloth of a marked horse, so that the two match.
const Vec3 MarkerColor{0.55f, 1.0f, 0.2f};

// The colour is only a grey level here and the tint number says which surface it belongs to: 1 for
// the coat, 2 for the silks. The mesh therefore holds no coat colour of its own. Glow is reset as
// well, so that a glowing cloth does not carry over to the next shape.
void coat(MeshBuilder& m, float shade = 1.0f) {
  m.color = Vec3(shade);
  m.tint = 1;
  m.glow = 0;
}
void silks(MeshBuilder& m, float shade = 1.0f) {
  m.color = Vec3(shade);
  m.tint = 2;
  m.glow = 0;
}
// Clears the tint, since a fixed colour drawn after coat or silks would otherwise keep theirs.
void plain(MeshBuilder& m, const Vec3& c, uint8_t glow = 0) {
  m.color = c;
  m.tint = 0;
  m.glow = glow;
}

// The barrel is lofted along z from rump to chest, with small rings at both ends so that the caps
// stay tiny. With eight facets a start angle of Pi / 8 gives the same flat top as flatTop(8),
// which is 3 Pi / 8, because the two differ by one whole facet.
void buildBody(MeshBuilder& m, bool marked, const Look& look) {
  coat(m);
  const Ring rings[] = {
      {{0, 0.13f, -1.01f}, 0.07f, 0.08f, 0}, {{0, 0.12f, -0.96f}, 0.19f, 0.21f, 0},
      {{0, 0.11f, -0.86f}, 0.28f, 0.30f, 0}, {{0, 0.06f, -0.62f}, 0.33f, 0.35f, 0},
      {{0, 0.00f, -0.20f}, 0.32f, 0.35f, 0}, {{0, 0.02f, 0.25f}, 0.32f, 0.36f, 0},
      {{0, 0.07f, 0.62f}, 0.28f, 0.36f, 0},  {{0, 0.05f, 0.84f}, 0.19f, 0.27f, 0},
      {{0, 0.02f, 0.92f}, 0.08f, 0.12f, 0}};
  m.loft(rings, std::size(rings), 8, true, true, Pi / 8.0f);
  // Saddle cloth over the back and down both flanks, then the saddle on top.
  if (marked)
    plain(m, MarkerColor, 110);
  else
    silks(m, 0.9f);
  m.box({-0.25f, 0.30f, -0.22f}, {0.25f, 0.37f, 0.40f});
  for (float side : {-1.0f, 1.0f}) {
    // x0 is the lower x of the slab on either side: -0.325 to -0.29 on one flank and 0.29 to 0.325
    // on the other, so both outer faces lie 0.325 from the middle.
    const float x0 = side < 0 ? -0.325f : 0.29f;
    m.box({x0, -0.12f, -0.18f}, {x0 + 0.035f, 0.16f, 0.36f});
  }
  plain(m, Leather);
  // The saddle starts at 0.36, one centimetre inside the cloth that ends at 0.37, so no gap shows
  // between them.
  m.box({-0.17f, 0.36f, -0.12f}, {0.17f, 0.42f, 0.32f});
  m.box({-0.15f, 0.40f, -0.16f}, {0.15f, 0.47f, -0.08f}); // cantle
  // Girth strap.
  plain(m, Dark);
  // The strap crosses the flank cloth. Its outer face at 0.33 lies 5 mm beyond the cloth's 0.325,
  // which keeps it visible and stops the two surfaces from coinciding.
  for (float side : {-1.0f, 1.0f})
    m.box({side < 0 ? -0.33f : 0.30f, -0.3f, 0.26f}, {side < 0 ? -0.30f : 0.33f, 0.1f, 0.31f});
  (void)look;
}

void buildNeck(MeshBuilder& m, const Look& look) {
  const Vec3 dir = elevation(NeckAngle);
  coat(m);
  tube(m, Vec3(0, -0.02f, -0.06f), dir,
       {{0.0f, 0.20f, 0.30f}, {0.28f, 0.16f, 0.23f}, {0.52f, 0.13f, 0.18f}, {0.76f, 0.115f, 0.15f}},
       8);
  // The mane: a crest along the top of the neck, in tufts.
  plain(m, look.mane);
  // Offsets along `up` leave the neck's centre line at a right angle, towards the crest.
  const Vec3 up = Vec3(0.0f, std::cos(NeckAngle), -std::sin(NeckAngle)); // across the neck
  for (int i = 0; i < 7; ++i) {
    float s = 0.04f + 0.11f * static_cast<float>(i);
    // Estimates the neck's half-height at s, so that the tufts follow its taper. For the fourth
    // tuft s is 0.37 and ry about 0.217, which puts its centre about 0.237 from the centre line,
    // just outside the surface.
    float ry = mix(0.28f, 0.15f, s / 0.76f);
    Vec3 c = Vec3(0, -0.02f, -0.06f) + dir * s + up * (ry + 0.02f);
    Vec3 tip = c + up * 0.09f - dir * 0.07f + Vec3(0, 0, 0);
    // The beam starts 0.06 back from c and its tip lies 0.07 back, so a tuft stands almost
    // straight up from the crest with a slight lean towards the body.
    m.beam(c - dir * 0.06f, tip, 0.035f, 0.05f);
  }
}

void buildHead(MeshBuilder& m, const Look& look) {
  const Vec3 dir = elevation(HeadAngle);
  const Vec3 face = Vec3(0.0f, std::cos(HeadAngle), -std::sin(HeadAngle)); // top of the face
  coat(m);
  tube(m, Vec3(0.0f), dir,
       {{-0.1f, 0.10f, 0.13f},
        {0.04f, 0.115f, 0.17f},
        {0.24f, 0.085f, 0.12f},
        {0.44f, 0.07f, 0.095f},
        {0.54f, 0.055f, 0.07f}},
       8);
  // Muzzle a shade darker.
  coat(m, 0.7f);
  // Overlaps the end of the head instead of continuing it. It starts a little wider, 0.072 against
  // about 0.067 there, and ends at 0.46 + 0.1 = 0.56, just past the head's own 0.54.
  tube(m, dir * 0.46f - face * 0.005f, dir, {{0.0f, 0.072f, 0.092f}, {0.1f, 0.05f, 0.06f}}, 8);
  // Ears.
  coat(m, 0.9f);
  for (float side : {-1.0f, 1.0f}) {
    Vec3 base = face * 0.12f - dir * 0.05f + Vec3(side * 0.055f, 0, 0);
    // The end radius of zero brings the ear to a point.
    m.cylinderBetween(base, base + face * 0.15f - dir * 0.06f + Vec3(side * 0.02f, 0, 0), 0.035f,
                      0.0f, 4);
  }
  // Eyes and nostrils.
  plain(m, Dark);
  for (float side : {-1.0f, 1.0f}) {
    // The offset of 0.105 and the box's half-width of 0.012 bring the eye's outer face to 0.117,
    // just outside the head, which is about 0.109 wide from the middle here.
    Vec3 eye = dir * 0.08f + face * 0.06f + Vec3(side * 0.105f, 0, 0);
    m.boxCentered(eye, {0.012f, 0.025f, 0.025f});
    Vec3 nostril = dir * 0.53f + face * 0.02f + Vec3(side * 0.045f, 0, 0);
    m.boxCentered(nostril, {0.012f, 0.018f, 0.02f});
  }
  // Forelock.
  plain(m, look.mane);
  m.beam(face * 0.12f - dir * 0.02f, face * 0.1f + dir * 0.12f, 0.04f, 0.025f);
  // White face markings along the top of the face.
  if (look.face > 0) {
    plain(m, White);
    const float start = 0.06f;
    // A star covers 0.06 to 0.14 along the face, a blaze 0.06 to 0.5.
    const float end = look.face == 1 ? 0.14f : 0.5f;
    const float hw = look.face == 3 ? 0.06f : 0.032f;
    const float lift = 0.003f;
    for (float s = start; s < end; s += 0.08f) {
      // Cuts the last piece at the marking's end. A blaze steps 0.06, 0.14, 0.22 and so on, and
      // its final piece runs only from 0.46 to 0.5.
      float s1 = std::min(end, s + 0.08f);
      // Follows the falling profile of the face, from 0.17 near the brow to 0.08 at the nose, so
      // that the white strip lies on the surface. At s = 0.3 this gives about 0.123, and the
      // strip's centre sits at about 0.120 after the scale and lift.
      float ry0 = mix(0.17f, 0.08f, std::clamp((s - 0.04f) / 0.5f, 0.0f, 1.0f));
      float ry1 = mix(0.17f, 0.08f, std::clamp((s1 - 0.04f) / 0.5f, 0.0f, 1.0f));
      m.beam(dir * s + face * (ry0 * 0.95f + lift), dir * s1 + face * (ry1 * 0.95f + lift), hw,
             0.012f);
    }
  }
}

void buildTail(MeshBuilder& m, const Look& look) {
  const Vec3 dir = backward(TailAngle);
  coat(m);
  tube(m, Vec3(0.0f), dir, {{-0.05f, 0.06f, 0.07f}, {0.16f, 0.065f, 0.075f}}, 6);
  plain(m, look.tail);
  // The hair begins at 0.12, inside the coat-coloured root that runs to 0.16, and tapers to a
  // point at 0.12 + 0.82 = 0.94. The lean tails keep that length.
  tube(m, dir * 0.12f, dir,
       {{0.0f, 0.07f, 0.08f}, {0.3f, 0.11f, 0.13f}, {0.62f, 0.08f, 0.1f}, {0.82f, 0.0f, 0.0f}}, 6);
}

// Fills two meshes because the leg bends: the upper one ends at y = -l1 in its own space, and the
// lower one has its own origin and reaches down to y = -l2. The lengths come from the rig, so the
// meshes follow a change made there.
void buildLeg(MeshBuilder& upper, MeshBuilder& lower, int leg, const Look& look) {
  const bool front = isFront(leg);
  const float l1 = upperLength(leg);
  const float l2 = lowerLength(leg);
  const Vec3 down(0, -1, 0);
  // `leg` counts in the order of the mask's bits: front left, front right, hind left, hind right.
  const bool sock = (look.socks >> leg) & 1;
  auto setLower = [&](MeshBuilder& m) {
    if (look.darkPoints)
      plain(m, Dark);
    else
      coat(m);
  };
  coat(upper);
  if (front)
    tube(upper, Vec3(0, 0.14f, 0), down,
         {{0.0f, 0.12f, 0.18f},
          {0.22f, 0.105f, 0.14f},
          {0.45f, 0.072f, 0.088f},
          {l1 + 0.14f, 0.06f, 0.07f}},
         6);
  else
    tube(upper, Vec3(0, 0.24f, 0.04f), down,
         {{0.0f, 0.14f, 0.25f},
          {0.25f, 0.125f, 0.2f},
          {0.52f, 0.08f, 0.11f},
          {l1 + 0.24f, 0.06f, 0.075f}},
         6);
  // Lower leg: cannon, fetlock, pastern, hoof.
  const float hoof = 0.085f;
  // Measured down the lower leg, leaving 0.185 for pastern and hoof together. The sections below
  // are placed from this value, so they move with the leg's length.
  const float fetlock = l2 - hoof - 0.1f;
  setLower(lower);
  tube(lower, Vec3(0, 0.03f, 0), down,
       {{0.0f, 0.06f, 0.065f}, {0.12f, 0.048f, 0.052f}, {fetlock - 0.1f, 0.042f, 0.046f}}, 6);
  // Without a sock the colour set for the cannon simply carries on. With one, white wins even over
  // dark points.
  if (sock) plain(lower, White);
  tube(lower, Vec3(0, 0.03f - (fetlock - 0.1f), 0), down,
       {{0.0f, 0.042f, 0.046f}, {0.1f, 0.052f, 0.058f}, {0.2f - 0.005f, 0.044f, 0.05f}}, 6);
  plain(lower, Hoof);
  lower.cylinder(Vec3(0, -l2, 0.01f), 0.062f, 0.05f, hoof + 0.01f, 6, true, Pi / 6.0f);
}

void buildRider(MeshBuilder& m, const Look& look) {
  const Vec3 hips{0.0f, 0.22f, -0.02f};
  const Vec3 shoulders{0.0f, 0.86f, 0.22f};
  // The torso runs from (0.22, -0.02) to (0.86, 0.22) in y and z, a forward lean of about 20
  // degrees and a length of about 0.68. The sections and the sash or band use these two values, so
  // moving the hips or shoulders carries them along.
  const Vec3 torsoDir = glm::normalize(shoulders - hips);
  const float torsoLen = glm::length(shoulders - hips);
  // Legs: white breeches to the knee, black boots into the stirrups.
  for (float side : {-1.0f, 1.0f}) {
    Vec3 hip = hips + Vec3(side * 0.1f, 0.02f, 0.0f);
    Vec3 knee{side * 0.3f, 0.04f, 0.3f};
    Vec3 foot{side * 0.34f, -0.36f, 0.12f};
    plain(m, White);
    m.cylinderBetween(hip, knee, 0.095f, 0.07f, 6);
    plain(m, Dark);
    // The boot starts at the same knee point where the breeches end, which keeps the bent leg
    // joined.
    m.cylinderBetween(knee, foot, 0.065f, 0.05f, 6);
    m.boxCentered(foot + Vec3(0, -0.03f, 0.05f), {0.05f, 0.035f, 0.1f});
    plain(m, Vec3(0.7f, 0.7f, 0.72f)); // stirrup iron
    m.boxCentered(foot + Vec3(0, -0.07f, 0.04f), {0.055f, 0.012f, 0.06f});
  }
  // Torso in the silks, with a sash or a darker band by look.
  silks(m);
  tube(m, hips, torsoDir,
       {{-0.04f, 0.16f, 0.12f},
        {torsoLen * 0.55f, 0.2f, 0.135f},
        {torsoLen, 0.19f, 0.12f},
        {torsoLen + 0.05f, 0.1f, 0.08f}},
       8);
  if (look.sash) {
    plain(m, White);
    // Runs from one hip to the opposite shoulder, through the torso. Its size of 0.14 is more than
    // the torso's greatest depth of 0.135, so the sash shows on chest and back.
    m.beam(hips + torsoDir * 0.12f + Vec3(0.17f, 0, 0.0f),
           hips + torsoDir * (torsoLen - 0.02f) + Vec3(-0.16f, 0, 0.0f), 0.025f, 0.14f);
  } else {
    silks(m, 0.55f);
    tube(m, hips + torsoDir * 0.08f, torsoDir, {{0.0f, 0.175f, 0.128f}, {0.1f, 0.18f, 0.13f}}, 8);
  }
  // Arms to the reins over the withers.
  for (float side : {-1.0f, 1.0f}) {
    Vec3 shoulder = shoulders + Vec3(side * 0.2f, -0.06f, -0.02f);
    // Upper arm and forearm share this point, so the sleeve stays closed at the bend.
    Vec3 elbow{side * 0.25f, 0.55f, 0.36f};
    Vec3 hand{side * 0.11f, 0.44f, 0.58f};
    silks(m);
    m.cylinderBetween(shoulder, elbow, 0.065f, 0.055f, 6);
    silks(m, 0.85f);
    m.cylinderBetween(elbow, hand, 0.055f, 0.045f, 6);
    plain(m, White);
    m.boxCentered(hand, {0.04f, 0.04f, 0.045f});
  }
  // Reins from the hands toward the bit.
  plain(m, Leather);
  for (float side : {-1.0f, 1.0f})
    m.beam({side * 0.11f, 0.42f, 0.6f}, {side * 0.09f, 0.2f, 1.02f}, 0.012f, 0.012f);
  // Head and cap.
  plain(m, Skin);
  m.cylinder(shoulders + Vec3(0, 0.02f, 0.02f), 0.06f, 0.06f, 0.12f, 6);
  const Vec3 head{0.0f, 1.12f, 0.3f};
  m.sphere(head, {0.145f, 0.16f, 0.15f}, 1);
  silks(m);
  // Wider than the head in x and z and raised by 0.055, so it covers the crown. Its lower edge is
  // at 1.05 and the head's at 0.96, which leaves the face showing.
  m.sphere(head + Vec3(0, 0.055f, -0.01f), {0.158f, 0.125f, 0.163f}, 1);
  silks(m, 0.6f);
  m.boxCentered(head + Vec3(0, 0.045f, 0.16f), {0.11f, 0.014f, 0.07f}); // visor
  plain(m, White);
  m.sphere(head + Vec3(0, 0.18f, -0.01f), Vec3(0.035f), 0); // button on the cap
  plain(m, Dark);
  m.boxCentered(head + Vec3(0, 0.0f, 0.14f), {0.11f, 0.025f, 0.02f}); // goggles
}

// A double pyramid of eight triangles around a square ring, with the lower point longer than the
// upper so that it points down at the horse.
void buildMarker(MeshBuilder& m) {
  plain(m, MarkerColor, 255);
  // Small, since the racers are drawn large: it marks the player without hiding the track.
  const Vec3 top{0, 0.36f, 0}, bottom{0, -0.54f, 0};
  Vec3 ring[4];
  for (int i = 0; i < 4; ++i) {
    float a = Tau * static_cast<float>(i) / 4.0f;
    ring[i] = {std::cos(a) * 0.29f, 0.0f, std::sin(a) * 0.29f};
  }
  for (int i = 0; i < 4; ++i) {
    const Vec3& a = ring[i];
    const Vec3& b = ring[(i + 1) % 4];
    // Only the colour changes here; the full glow and the cleared tint from plain stay.
    // Neighbouring facets get different shades, which keeps the edges readable on a shape that
    // glows evenly.
    m.color = i % 2 ? MarkerColor : MarkerColor * 0.8f;
    // The centre is given as the point to face away from, so the same order of a and b serves for
    // the upper and the lower half.
    m.triangleOutward(a, b, top, Vec3(0.0f));
    m.color = i % 2 ? MarkerColor * 0.85f : MarkerColor * 0.7f;
    m.triangleOutward(a, b, bottom, Vec3(0.0f));
  }
}

// --- the lighter meshes, for horses further from the camera ---------------------------
// The same horse with fewer facets and without the features too small to see at that
// distance (eyes' fronts, nostrils, the forelock, the reins, boots and stirrups, goggles). Joints
// that sit inside another part lose their caps, and the faces only ever seen from below go.
struct Lean {
  bool medium; // false: the coarse mesh
  int body;    // facets around the barrel
  int round;   // facets around the neck, head, tail and the rider's torso
  int limb;    // facets around the legs and the rider's arms and legs
};

// For comparison, the full mesh has eight facets around barrel, neck and head, and six around the
// limbs.
constexpr Lean MediumLean{true, 6, 6, 4};
constexpr Lean CoarseLean{false, 6, 4, 3};

// Faces that point straight down: under the belly, the saddle and the boots. The camera
// always looks down on the horses, so nobody sees them.
constexpr float StraightDown = 0.985f;

void leanBody(MeshBuilder& m, bool marked, const Lean& l) {
  coat(m);
  if (l.medium) {
    // The first and last rings have zero radius and close the barrel by themselves, so the loft
    // needs no caps. Both lean barrels span the same -1.0 to 0.93, close to the full one, which
    // limits the jump in outline when the level changes.
    const Ring rings[] = {
        {{0, 0.13f, -1.0f}, 0.0f, 0.0f, 0},    {{0, 0.11f, -0.86f}, 0.28f, 0.30f, 0},
        {{0, 0.05f, -0.55f}, 0.33f, 0.35f, 0}, {{0, 0.02f, 0.25f}, 0.32f, 0.36f, 0},
        {{0, 0.07f, 0.66f}, 0.27f, 0.35f, 0},  {{0, 0.02f, 0.93f}, 0.0f, 0.0f, 0}};
    m.loft(rings, std::size(rings), l.body, false, false, flatTop(l.body));
  } else {
    const Ring rings[] = {
        {{0, 0.13f, -1.0f}, 0.0f, 0.0f, 0},   {{0, 0.09f, -0.8f}, 0.30f, 0.32f, 0},
        {{0, 0.02f, -0.4f}, 0.33f, 0.35f, 0}, {{0, 0.03f, 0.3f}, 0.32f, 0.36f, 0},
        {{0, 0.06f, 0.75f}, 0.25f, 0.33f, 0}, {{0, 0.02f, 0.93f}, 0.0f, 0.0f, 0}};
    m.loft(rings, std::size(rings), l.body, false, false, flatTop(l.body));
  }
  if (marked)
    plain(m, MarkerColor, 110);
  else
    silks(m, 0.9f);
  // The bottom face is left out because it lies against the horse's back.
  m.box({-0.25f, 0.30f, -0.22f}, {0.25f, 0.37f, 0.40f}, AllFaces & ~FaceMinY);
  for (float side : {-1.0f, 1.0f}) {
    const float x0 = side < 0 ? -0.325f : 0.29f;
    // Only the side facing away from the barrel is sure to be drawn. The medium mesh adds the
    // slab's top and rear edges.
    const unsigned outer = side < 0 ? FaceMinX : FaceMaxX;
    m.box({x0, -0.12f, -0.18f}, {x0 + 0.035f, 0.16f, 0.36f},
          l.medium ? (outer | FaceMaxY | FaceMinZ) : outer);
  }
  plain(m, Leather);
  m.box({-0.17f, 0.36f, -0.12f}, {0.17f, 0.42f, 0.32f}, AllFaces & ~FaceMinY);
  m.box({-0.15f, 0.40f, -0.16f}, {0.15f, 0.47f, -0.08f}, AllFaces & ~FaceMinY); // cantle
  if (l.medium) {
    plain(m, Dark);
    for (float side : {-1.0f, 1.0f})
      m.box({side < 0 ? -0.33f : 0.30f, -0.3f, 0.26f}, {side < 0 ? -0.30f : 0.33f, 0.1f, 0.31f},
            side < 0 ? FaceMinX : FaceMaxX);
  }
  // Comes last, since it works on the faces already in the mesh. The limit is the cosine of about
  // 10 degrees, so the sloping sides of the belly stay.
  m.dropFacing({0, -1, 0}, StraightDown);
}

void leanNeck(MeshBuilder& m, const Look& look, const Lean& l) {
  const Vec3 dir = elevation(NeckAngle);
  const Vec3 base(0, -0.02f, -0.06f);
  coat(m);
  if (l.medium)
    tube(m, base, dir, {{0.0f, 0.20f, 0.30f}, {0.40f, 0.145f, 0.205f}, {0.76f, 0.115f, 0.15f}},
         l.round, flatTop(l.round), false, false);
  else
    tube(m, base, dir, {{0.0f, 0.19f, 0.28f}, {0.76f, 0.115f, 0.15f}}, l.round, flatTop(l.round),
         false, false);
  plain(m, look.mane);
  const Vec3 up = Vec3(0.0f, std::cos(NeckAngle), -std::sin(NeckAngle)); // across the neck
  if (l.medium) {
    // Four tufts where the full mesh has seven, each as long again.
    for (int i = 0; i < 4; ++i) {
      // The tufts stand at 0.06, 0.25, 0.44 and 0.63, spread over nearly the same stretch as the
      // full mane.
      float s = 0.06f + 0.19f * static_cast<float>(i);
      float ry = mix(0.28f, 0.15f, s / 0.76f);
      Vec3 c = base + dir * s + up * (ry + 0.02f);
      m.beam(c - dir * 0.1f, c + up * 0.09f - dir * 0.02f, 0.035f, 0.06f,
             FaceMinX | FaceMaxX | FaceMaxY | FaceMaxZ);
    }
  } else {
    // One straight beam replaces the tufts. It keeps to their line: 0.28 + 0.02 = 0.3 above the
    // centre at the base, falling towards the head.
    m.beam(base + up * 0.3f, base + dir * 0.74f + up * 0.19f, 0.035f, 0.05f,
           FaceMinX | FaceMaxX | FaceMaxY);
  }
}

void leanHead(MeshBuilder& m, const Look& look, const Lean& l) {
  const Vec3 dir = elevation(HeadAngle);
  const Vec3 face = Vec3(0.0f, std::cos(HeadAngle), -std::sin(HeadAngle)); // top of the face
  const float start = flatTop(l.round);
  coat(m);
  if (!l.medium) {
    // A single taper stands for head and muzzle, ending at 0.56 as the full muzzle does. Only the
    // nose is capped, because the other end sits in the neck.
    tube(m, Vec3(0.0f), dir, {{-0.1f, 0.10f, 0.14f}, {0.56f, 0.06f, 0.075f}}, l.round, start, false,
         true);
    coat(m, 0.9f);
    for (float side : {-1.0f, 1.0f}) {
      Vec3 base = face * 0.12f - dir * 0.05f + Vec3(side * 0.055f, 0, 0);
      m.cylinderBetween(base, base + face * 0.15f - dir * 0.06f + Vec3(side * 0.02f, 0, 0), 0.035f,
                        0.0f, 3, false);
    }
    // Leaves before the eyes and the white markings, so a coarse horse has neither.
    return;
  }
  // Ends at 0.46, exactly where the muzzle begins. The muzzle's first ring is slightly larger,
  // 0.072 against 0.068, and hides the open end.
  tube(m, Vec3(0.0f), dir, {{-0.1f, 0.10f, 0.13f}, {0.04f, 0.115f, 0.17f}, {0.46f, 0.068f, 0.092f}},
       l.round, start, false, false);
  coat(m, 0.7f);
  tube(m, dir * 0.46f - face * 0.005f, dir, {{0.0f, 0.072f, 0.092f}, {0.1f, 0.05f, 0.06f}}, l.round,
       start, false, true);
  coat(m, 0.9f);
  for (float side : {-1.0f, 1.0f}) {
    Vec3 base = face * 0.12f - dir * 0.05f + Vec3(side * 0.055f, 0, 0);
    m.cylinderBetween(base, base + face * 0.15f - dir * 0.06f + Vec3(side * 0.02f, 0, 0), 0.035f,
                      0.0f, 3, false);
  }
  // The eyes show from behind and above; their fronts and the nostrils do not.
  plain(m, Dark);
  for (float side : {-1.0f, 1.0f}) {
    Vec3 eye = dir * 0.08f + face * 0.06f + Vec3(side * 0.105f, 0, 0);
    m.box(eye - Vec3(0.012f, 0.025f, 0.025f), eye + Vec3(0.012f, 0.025f, 0.025f),
          (side < 0 ? FaceMinX : FaceMaxX) | FaceMaxY | FaceMinZ);
  }
  if (look.face > 0) {
    plain(m, White);
    const float end = look.face == 1 ? 0.14f : 0.5f;
    const float hw = look.face == 3 ? 0.06f : 0.032f;
    // A blaze gets two pieces, 0.06 to 0.24 and 0.24 to 0.5. For a star the stops are 0.06, 0.14
    // and 0.14, so its second piece has no length.
    const float stops[] = {0.06f, look.face == 1 ? end : 0.24f, end};
    for (size_t i = 0; i + 1 < std::size(stops); ++i) {
      const float s0 = stops[i], s1 = stops[i + 1];
      // Skips the star's empty second piece, which would give the beam no direction.
      if (s1 <= s0) continue;
      float ry0 = mix(0.17f, 0.08f, std::clamp((s0 - 0.04f) / 0.5f, 0.0f, 1.0f));
      float ry1 = mix(0.17f, 0.08f, std::clamp((s1 - 0.04f) / 0.5f, 0.0f, 1.0f));
      m.beam(dir * s0 + face * (ry0 * 0.95f + 0.003f), dir * s1 + face * (ry1 * 0.95f + 0.003f), hw,
             0.012f, FaceMinX | FaceMaxX | FaceMaxY);
    }
  }
}

void leanTail(MeshBuilder& m, const Look& look, const Lean& l) {
  const Vec3 dir = backward(TailAngle);
  const float start = flatTop(l.round);
  if (l.medium) {
    coat(m);
    tube(m, Vec3(0.0f), dir, {{-0.05f, 0.06f, 0.07f}, {0.16f, 0.065f, 0.075f}}, l.round, start,
         false, false);
    plain(m, look.tail);
    tube(m, dir * 0.12f, dir, {{0.0f, 0.07f, 0.08f}, {0.3f, 0.11f, 0.13f}, {0.82f, 0.0f, 0.0f}},
         l.round, start, false, false);
  } else {
    plain(m, look.tail);
    // Hair colour from the root on, without the separate coat-coloured stub. The tip is still at
    // 0.94.
    tube(m, Vec3(0.0f), dir, {{0.0f, 0.065f, 0.075f}, {0.42f, 0.11f, 0.13f}, {0.94f, 0.0f, 0.0f}},
         l.round, start, false, false);
  }
}

void leanLeg(MeshBuilder& upper, MeshBuilder& lower, int leg, const Look& look, const Lean& l) {
  const bool front = isFront(leg);
  const float l1 = upperLength(leg);
  const float l2 = lowerLength(leg);
  const Vec3 down(0, -1, 0);
  const bool sock = (look.socks >> leg) & 1;
  const int sides = l.limb;
  // Legs stand on an edge, so that two facets face the camera and the leg reads round.
  const float edge = 0.0f;
  coat(upper);
  const Vec3 top = front ? Vec3(0, 0.14f, 0) : Vec3(0, 0.24f, 0.04f);
  // The start height is added back, so the tube ends at y = -l1 for front and hind legs alike:
  // 0.14 - (l1 + 0.14).
  const float reach = l1 + (front ? 0.14f : 0.24f);
  const float rx = front ? 0.12f : 0.14f, ry = front ? 0.18f : 0.25f;
  tube(upper, top, down, {{0.0f, rx, ry}, {reach, 0.06f, 0.07f}}, sides, edge, false, true);
  // Lower leg: cannon to the fetlock, pastern, hoof (its sole shows when the leg folds back).
  const float hoof = 0.085f;
  const float fetlock = l2 - hoof - 0.1f;
  if (look.darkPoints)
    plain(lower, Dark);
  else
    coat(lower);
  // Without a sock the medium lower leg has one colour above the hoof, so one tube can run through
  // cannon, fetlock and pastern. It ends at 0.03 - (fetlock + 0.12), which works out as 0.095 -
  // l2, the top of the hoof.
  if (l.medium && !sock) {
    tube(lower, Vec3(0, 0.03f, 0), down,
         {{0.0f, 0.06f, 0.065f},
          {fetlock - 0.07f, 0.042f, 0.046f},
          {fetlock, 0.052f, 0.058f},
          {fetlock + 0.12f, 0.046f, 0.052f}},
         sides, edge, false, false);
  } else if (l.medium) {
    // The cannon ends at fetlock - 0.07 while the white tube starts at fetlock - 0.1, so the two
    // overlap by 0.03 and the open ends stay hidden.
    tube(lower, Vec3(0, 0.03f, 0), down, {{0.0f, 0.06f, 0.065f}, {fetlock - 0.07f, 0.042f, 0.046f}},
         sides, edge, false, false);
    plain(lower, White);
    tube(lower, Vec3(0, 0.03f - (fetlock - 0.1f), 0), down,
         {{0.0f, 0.044f, 0.048f}, {0.1f, 0.052f, 0.058f}, {0.22f, 0.046f, 0.052f}}, sides, edge,
         false, false);
  } else {
    tube(lower, Vec3(0, 0.03f, 0), down, {{0.0f, 0.06f, 0.065f}, {fetlock + 0.05f, 0.045f, 0.05f}},
         sides, edge, false, false);
    if (sock) plain(lower, White);
  }
  // A coarse leg with a sock keeps the white set just above, so its hoof is drawn white and stands
  // for the sock at that distance.
  if (!sock || l.medium) plain(lower, Hoof);
  tube(lower, Vec3(0, -l2 + hoof + 0.01f, 0.01f), down,
       {{0.0f, 0.05f, 0.05f}, {hoof + 0.01f, 0.062f, 0.062f}}, sides, edge, false, true);
}

void leanRider(MeshBuilder& m, const Look& look, const Lean& l) {
  const Vec3 hips{0.0f, 0.22f, -0.02f};
  const Vec3 shoulders{0.0f, 0.86f, 0.22f};
  const Vec3 torsoDir = glm::normalize(shoulders - hips);
  const float torsoLen = glm::length(shoulders - hips);
  const int limb = l.limb;
  for (float side : {-1.0f, 1.0f}) {
    Vec3 hip = hips + Vec3(side * 0.1f, 0.02f, 0.0f);
    Vec3 knee{side * 0.3f, 0.04f, 0.3f};
    Vec3 foot{side * 0.34f, -0.36f, 0.12f};
    plain(m, White);
    m.cylinderBetween(hip, knee, 0.095f, 0.07f, limb, false);
    plain(m, Dark);
    m.cylinderBetween(knee, foot, 0.065f, 0.05f, limb, false);
  }
  silks(m);
  const int round = l.round;
  tube(m, hips, torsoDir,
       {{-0.04f, 0.16f, 0.12f},
        {torsoLen * 0.55f, 0.2f, 0.135f},
        {torsoLen, 0.19f, 0.12f},
        {torsoLen + 0.05f, 0.1f, 0.08f}},
       round, flatTop(round), false, true);
  // A coarse rider whose look has no sash gets no band either and wears plain silks.
  if (look.sash) {
    plain(m, White);
    // The same line as in the full mesh; the coarse one draws just two opposite faces of the beam.
    m.beam(hips + torsoDir * 0.12f + Vec3(0.17f, 0, 0.0f),
           hips + torsoDir * (torsoLen - 0.02f) + Vec3(-0.16f, 0, 0.0f), 0.025f, 0.14f,
           l.medium ? AllFaces : (FaceMinY | FaceMaxY));
  } else if (l.medium) {
    silks(m, 0.55f);
    tube(m, hips + torsoDir * 0.08f, torsoDir, {{0.0f, 0.18f, 0.132f}, {0.1f, 0.185f, 0.135f}},
         round, flatTop(round), false, false);
  }
  for (float side : {-1.0f, 1.0f}) {
    Vec3 shoulder = shoulders + Vec3(side * 0.2f, -0.06f, -0.02f);
    Vec3 elbow{side * 0.25f, 0.55f, 0.36f};
    Vec3 hand{side * 0.11f, 0.44f, 0.58f};
    silks(m);
    m.cylinderBetween(shoulder, elbow, 0.065f, 0.055f, limb, false);
    silks(m, 0.85f);
    m.cylinderBetween(elbow, hand, 0.055f, 0.045f, limb, false);
    plain(m, White);
    m.box(hand - Vec3(0.04f, 0.04f, 0.045f), hand + Vec3(0.04f, 0.04f, 0.045f),
          l.medium ? (AllFaces & ~FaceMinZ) : (FaceMinX | FaceMaxX | FaceMaxY));
  }
  plain(m, Skin);
  m.cylinder(shoulders + Vec3(0, 0.02f, 0.02f), 0.06f, 0.06f, 0.12f, limb, false);
  const Vec3 head{0.0f, 1.12f, 0.3f};
  m.sphere(head, {0.145f, 0.16f, 0.15f}, 0);
  silks(m);
  m.sphere(head + Vec3(0, 0.055f, -0.01f), {0.158f, 0.125f, 0.163f}, 0);
  if (l.medium) {
    // The same box as the full visor, given by its corners: 0.045 ± 0.014 in y and 0.16 ± 0.07 in
    // z around the head's centre.
    silks(m, 0.6f);
    m.box(head + Vec3(-0.11f, 0.031f, 0.09f), head + Vec3(0.11f, 0.059f, 0.23f),
          AllFaces & ~FaceMinY); // visor
    plain(m, White);
    m.cylinder(head + Vec3(0, 0.16f, -0.01f), 0.04f, 0.0f, 0.06f, 4, false); // button on the cap
  }
  m.dropFacing({0, -1, 0}, StraightDown);
}
} // namespace

void buildHorseParts(int variant, bool marked, std::array<MeshBuilder, HorsePartCount>& parts,
                     HorseDetail detail) {
  // Callers may pass the same array again, as horseModel does for each level. Clearing also leaves
  // the marker's mesh empty for an unmarked horse.
  for (MeshBuilder& m : parts)
    m.clear();
  // The double modulo brings negative variants into range too: -1 % 6 is -1, and adding 6 gives
  // look 5.
  const Look& look = Looks[static_cast<size_t>(((variant % 6) + 6) % 6)];
  auto part = [&](HorsePart p) -> MeshBuilder& { return parts[static_cast<size_t>(p)]; };
  if (detail != HorseDetail::Full) {
    const Lean& l = detail == HorseDetail::Medium ? MediumLean : CoarseLean;
    leanBody(part(HorsePart::Body), marked, l);
    leanNeck(part(HorsePart::Neck), look, l);
    leanHead(part(HorsePart::Head), look, l);
    leanTail(part(HorsePart::Tail), look, l);
    leanRider(part(HorsePart::Rider), look, l);
    for (int leg = 0; leg < 4; ++leg) {
      // Relies on the order of HorsePart: from FrontLeftUpper on, each leg's upper part is
      // followed directly by its lower part. Leg 3 thus uses offsets 6 and 7.
      const size_t ui =
          static_cast<size_t>(HorsePart::FrontLeftUpper) + static_cast<size_t>(leg) * 2;
      leanLeg(parts[ui], parts[ui + 1], leg, look, l);
    }
    if (marked) buildMarker(part(HorsePart::Marker));
    return;
  }
  buildBody(part(HorsePart::Body), marked, look);
  buildNeck(part(HorsePart::Neck), look);
  buildHead(part(HorsePart::Head), look);
  buildTail(part(HorsePart::Tail), look);
  buildRider(part(HorsePart::Rider), look);
  for (int leg = 0; leg < 4; ++leg) {
    const size_t ui = static_cast<size_t>(HorsePart::FrontLeftUpper) + static_cast<size_t>(leg) * 2;
    buildLeg(parts[ui], parts[ui + 1], leg, look);
  }
  if (marked) buildMarker(part(HorsePart::Marker));
}

// Transforms each vertex by the matrix of its part, so the bounds fit the given pose. Both arrays
// must be in HorsePart order.
Bounds posedHorseBounds(const std::array<MeshBuilder, HorsePartCount>& parts,
                        const std::array<Mat4, HorsePartCount>& matrices) {
  Bounds b;
  for (size_t i = 0; i < parts.size(); ++i) {
    // The floating marker would raise the box above the rider's head.
    if (i == static_cast<size_t>(HorsePart::Marker)) continue;
    for (const Vertex& v : parts[i].vertices)
      b.add(Vec3(matrices[i] * Vec4(v.position, 1.0f)));
  }
  return b;
}

ModelHandle horseModel(int variant, bool marked) {
  // Reduced before it is captured and used in the name, so variants 1 and 7 give the same
  // "horse|1".
  const int look = ((variant % 6) + 6) % 6;
  ModelDesc d;
  // Captures by value, because the description keeps this function after horseModel has returned.
  d.build = [look, marked](ModelMesh& out) {
    // Each level of detail is a full set of parts on the same pose channels, each shown over
    // its own band of distances; the marker is built once and always shown.
    std::array<MeshBuilder, HorsePartCount> parts;
    const HorseDetail levels[] = {HorseDetail::Full, HorseDetail::Medium, HorseDetail::Coarse};
    for (size_t level = 0; level < std::size(levels); ++level) {
      buildHorseParts(look, marked, parts, levels[level]);
      for (size_t p = 0; p < parts.size(); ++p) {
        // buildHorseParts makes the marker at each level, but one copy is enough as it is not
        // split into distance bands.
        if (p == static_cast<size_t>(HorsePart::Marker) && level > 0) continue;
        // The channel is the part's index at each level, so the three versions of a leg follow one
        // matrix.
        ModelPart& part = out.addPart(parts[p], static_cast<int>(p));
        if (p == static_cast<size_t>(HorsePart::Marker)) continue;
        // The bands meet without a gap: full up to HorseDetailFrom[0], medium from there to
        // HorseDetailFrom[1], and coarse beyond with no upper limit.
        if (level > 0) part.shownFrom = HorseDetailFrom[level - 1];
        if (level + 1 < std::size(levels)) part.shownUntil = HorseDetailFrom[level];
      }
    }
  };
  d.pose = [](const SceneObject& object, float seconds, std::span<Mat4> out) {
    horsePartMatrices(animatorPose(object.get<Animator>(), seconds), seconds, out);
  };
  // One matrix per HorsePart, however many levels there are; `out` in the pose function must have
  // room for them.
  d.channels = HorsePartCount;
  // A sphere around the horse, its rider and the marker above them.
  d.cullCenter = {0.0f, 2.0f, 0.0f};
  // Reaches from y = -1.8 to 5.8. A pose or marker that leaves this sphere could be culled while
  // still in view.
  d.cullRadius = 3.8f;
  // A long, narrow shadow under the body.
  d.shadowAcross = 0.55f;
  d.shadowFitsBounds = false;
  // The name carries both values that the build function captures, for example "horse|2|marked",
  // so different meshes do not share a name.
  return ModelLibrary::shared().add("horse|" + std::to_string(look) + (marked ? "|marked" : ""),
                                    std::move(d));
}

} // namespace gallop::art
