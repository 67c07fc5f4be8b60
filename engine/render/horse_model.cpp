/*
 * Models a horse and rider as separate rigid parts and works out the matrix that places each part
 * in a given pose. buildHorseParts() fills one mesh per part, shaped around that part's own joint.
 * animatorPose() turns animation clips into a HorsePose of angles and offsets, and
 * horsePartMatrices() chains these outwards from the body and bends the legs to meet the ground.
 * The skeleton constants are shared by the meshes, the poses and the leg solver, so a changed
 * length affects all of them. No state is kept between calls.
 */
#include "engine/render/horse_model.h"

#include "engine/anim/animator.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace gallop::render {

namespace {

constexpr float Pi = std::numbers::pi_v<float>;
constexpr float Tau = 2.0f * Pi;

// --- skeleton (body space: origin at the body's pivot) --------------------------------
constexpr float BodyHeight = 1.35f;                  // pivot above the ground at rest
// The leg index used throughout follows this order: isFront() relies on the front pair coming
// first, and the sock bits and leg parts count the same way.
const Vec3 HipOffset[4] = {{-0.17f, -0.20f, 0.60f},  // front left (left is -x)
                           {0.17f, -0.20f, 0.60f},   // front right
                           {-0.17f, -0.12f, -0.68f}, // hind left
                           {0.17f, -0.12f, -0.68f}}; // hind right
constexpr float FrontUpperLength = 0.50f;
constexpr float HindUpperLength = 0.55f;
constexpr float HindRestUpper = -0.25f;
constexpr float HindRestLower = 0.35f;
// Lower segments reach a little below the ground in the rest pose, so a standing horse
// flexes its joints slightly and the body can rise through a stride with hooves planted.
constexpr float LegSlack = 0.05f;
// 1.35 - 0.20 - 0.50 + 0.05 gives 0.70.
const float FrontLowerLength = BodyHeight + HipOffset[0].y - FrontUpperLength + LegSlack;
// The height left under the tilted upper segment, divided by the cosine of the lower segment's
// lean, plus the slack: about 0.75.
const float HindLowerLength =
    (BodyHeight + HipOffset[2].y - HindUpperLength * std::cos(HindRestUpper)) /
        std::cos(HindRestUpper + HindRestLower) +
    LegSlack;
const Vec3 NeckBase{0.0f, 0.20f, 0.66f};
constexpr float NeckAngle = 52.0f * Pi / 180.0f; // rest elevation of the neck
constexpr float NeckLength = 0.72f;
constexpr float HeadAngle = -40.0f * Pi / 180.0f; // rest elevation of the face
const Vec3 TailRoot{0.0f, 0.22f, -0.95f};
constexpr float TailAngle = -35.0f * Pi / 180.0f; // rest elevation, pointing back
const Vec3 Saddle{0.0f, 0.38f, 0.12f};
constexpr float MarkerHeight = 4.4f; // model space, above the rider's cap

bool isFront(int leg) { return leg < 2; }
float upperLength(int leg) { return isFront(leg) ? FrontUpperLength : HindUpperLength; }
float lowerLength(int leg) { return isFront(leg) ? FrontLowerLength : HindLowerLength; }

// Rotation about x that swings a part forward and up by `a` (a hanging leg's foot to +z).
Mat4 swing(float a) { return glm::rotate(Mat4(1.0f), -a, Vec3(1, 0, 0)); }
Mat4 translate(const Vec3& v) { return glm::translate(Mat4(1.0f), v); }

// Eases from 0 to 1 with no slope at either end. The two edges must differ, or the division has no
// meaning.
float smooth(float e0, float e1, float x) {
  float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}
// Uses floor so that negative input also lands in 0 to 1: -0.25 gives 0.75. gallopPose() depends
// on this.
float fract(float x) { return x - std::floor(x); }
float mix(float a, float b, float t) { return a + (b - a) * t; }

// Direction in the yz plane at elevation `a` (0 = forward, +z).
Vec3 elevation(float a) { return {0.0f, std::sin(a), std::cos(a)}; }
// The mirror of elevation() for parts that point to the rear; a negative angle still means
// downwards.
Vec3 backward(float a) { return {0.0f, std::sin(a), -std::cos(a)}; }
// Ring tilt that puts a ring square across a path heading along `dir` (in the yz plane).
float tiltFor(const Vec3& dir) { return std::atan2(-dir.y, dir.z); }

// Rings along a straight path from `from` in direction `dir`; each entry is
// (distance along the path, rx, ry), with rx across (x) and ry in the yz plane.
void tube(MeshBuilder& m, const Vec3& from, const Vec3& dir, std::initializer_list<Vec3> sections,
          int sides, float startAngle = Pi / 8.0f) {
  Ring rings[12];
  size_t n = 0;
  // The path is straight, so one tilt serves all the rings.
  const float tilt = tiltFor(dir);
  for (const Vec3& s : sections) {
    // Sections beyond the twelfth are dropped to stay within the array.
    if (n == 12) break;
    rings[n++] = {from + dir * s.x, s.y, s.z, tilt};
  }
  m.loft(rings, n, sides, true, true, startAngle);
}

// --- looks ----------------------------------------------------------------------------
struct Look {
  Vec3 mane;
  Vec3 tail;
  int face;        // 0 none, 1 star, 2 blaze, 3 wide blaze
  int socks;       // bit per leg (front left, front right, hind left, hind right)
  bool darkPoints; // black lower legs (a bay's points)
  bool sash;       // a white sash across the silks
};

// buildHorseParts() wraps its variant by 6, so that number has to change along with this table.
// Socks of 0b1100 mark both hind legs and 0b0100 the hind left alone.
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
const Vec3 MarkerColor{0.55f, 1.0f, 0.2f};

// coat(), silks() and plain() set the builder's current paint, which lasts until the next such
// call, so each shape needs the right paint set before it. coat() and silks() store only a grey
// shade and a tint number, leaving the actual colour to be supplied elsewhere.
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
// Tint 0 means the colour is used as given. In sunAndSky() a glow of 255 switches the lighting off
// and smaller values weaken it.
void plain(MeshBuilder& m, const Vec3& c, uint8_t glow = 0) {
  m.color = c;
  m.tint = 0;
  m.glow = glow;
}

void buildBody(MeshBuilder& m, bool marked, const Look& look) {
  coat(m);
  // The rings run from the rump at z = -1.01 to the chest at z = 0.92, with the body's pivot
  // between them at the origin.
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
    // The start differs by side so that both flaps mirror each other: -0.325 to -0.29 on the left,
    // 0.29 to 0.325 on the right.
    const float x0 = side < 0 ? -0.325f : 0.29f;
    m.box({x0, -0.12f, -0.18f}, {x0 + 0.035f, 0.16f, 0.36f});
  }
  plain(m, Leather);
  m.box({-0.17f, 0.36f, -0.12f}, {0.17f, 0.42f, 0.32f});
  m.box({-0.15f, 0.40f, -0.16f}, {0.15f, 0.47f, -0.08f}); // cantle
  // Girth strap.
  plain(m, Dark);
  for (float side : {-1.0f, 1.0f})
    m.box({side < 0 ? -0.33f : 0.30f, -0.3f, 0.26f}, {side < 0 ? -0.30f : 0.33f, 0.1f, 0.31f});
  (void)look;
}

void buildNeck(MeshBuilder& m, const Look& look) {
  // The neck is modelled at its rest elevation, so a pose angle of 0 leaves it at 52 degrees. The
  // head and tail are built the same way from their own angles.
  const Vec3 dir = elevation(NeckAngle);
  coat(m);
  // The first ring sits slightly below and behind the joint, so the neck's root is sunk into the
  // body.
  tube(m, Vec3(0, -0.02f, -0.06f), dir,
       {{0.0f, 0.20f, 0.30f}, {0.28f, 0.16f, 0.23f}, {0.52f, 0.13f, 0.18f}, {0.76f, 0.115f, 0.15f}},
       8);
  // The mane: a crest along the top of the neck, in tufts.
  plain(m, look.mane);
  const Vec3 up = Vec3(0.0f, std::cos(NeckAngle), -std::sin(NeckAngle)); // across the neck
  for (int i = 0; i < 7; ++i) {
    // Tufts run from 0.04 to 0.70 along a neck 0.76 long. ry follows the neck's narrowing
    // half-depth, which keeps each tuft seated on the crest.
    float s = 0.04f + 0.11f * static_cast<float>(i);
    float ry = mix(0.28f, 0.15f, s / 0.76f);
    Vec3 c = Vec3(0, -0.02f, -0.06f) + dir * s + up * (ry + 0.02f);
    Vec3 tip = c + up * 0.09f - dir * 0.07f + Vec3(0, 0, 0);
    m.beam(c - dir * 0.06f, tip, 0.035f, 0.05f);
  }
}

void buildHead(MeshBuilder& m, const Look& look) {
  const Vec3 dir = elevation(HeadAngle);
  // A quarter turn from the head's direction, so multiples of it lift ears, eyes and markings off
  // the centre line.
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
  tube(m, dir * 0.46f - face * 0.005f, dir, {{0.0f, 0.072f, 0.092f}, {0.1f, 0.05f, 0.06f}}, 8);
  // Ears.
  coat(m, 0.9f);
  for (float side : {-1.0f, 1.0f}) {
    Vec3 base = face * 0.12f - dir * 0.05f + Vec3(side * 0.055f, 0, 0);
    m.cylinderBetween(base, base + face * 0.15f - dir * 0.06f + Vec3(side * 0.02f, 0, 0), 0.035f,
                      0.0f, 4);
  }
  // Eyes and nostrils.
  plain(m, Dark);
  for (float side : {-1.0f, 1.0f}) {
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
    // The star covers only 0.06 to 0.14 along the face, while both blazes run on to 0.5 and differ
    // in width.
    const float end = look.face == 1 ? 0.14f : 0.5f;
    const float hw = look.face == 3 ? 0.06f : 0.032f;
    const float lift = 0.003f;
    // The marking follows the tapering head in short straight pieces. The last is cut at the end:
    // from 0.46 a blaze stops at 0.5, not 0.54.
    for (float s = start; s < end; s += 0.08f) {
      float s1 = std::min(end, s + 0.08f);
      // Estimates the head's half-depth at this point, from 0.17 near the brow to 0.08 at the
      // muzzle; the small lift keeps the white clear of the coat.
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
  // The dock reaches 0.16 along the tail and the hair begins at 0.12, so the two overlap. The
  // hair's last ring has no size and closes it to a point.
  tube(m, Vec3(0.0f), dir, {{-0.05f, 0.06f, 0.07f}, {0.16f, 0.065f, 0.075f}}, 6);
  plain(m, look.tail);
  tube(m, dir * 0.12f, dir,
       {{0.0f, 0.07f, 0.08f}, {0.3f, 0.11f, 0.13f}, {0.62f, 0.08f, 0.1f}, {0.82f, 0.0f, 0.0f}}, 6);
}

// Upper and lower go into separate meshes, each hanging down -y from its own joint at the origin,
// which lets the knee bend by matrix alone.
void buildLeg(MeshBuilder& upper, MeshBuilder& lower, int leg, const Look& look) {
  const bool front = isFront(leg);
  const float l1 = upperLength(leg);
  const float l2 = lowerLength(leg);
  const Vec3 down(0, -1, 0);
  const bool sock = (look.socks >> leg) & 1;
  auto setLower = [&](MeshBuilder& m) {
    if (look.darkPoints)
      plain(m, Dark);
    else
      coat(m);
  };
  coat(upper);
  // Each upper tube starts above the hip and its last section adds the same amount back, so it
  // ends exactly one upper length below the joint, where the lower part is attached.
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
  // For a front leg this is 0.70 - 0.085 - 0.1 = 0.515. The cannon then ends 0.415 along its path
  // and the next tube starts there with the same ring size, so no step shows.
  const float fetlock = l2 - hoof - 0.1f;
  setLower(lower);
  tube(lower, Vec3(0, 0.03f, 0), down,
       {{0.0f, 0.06f, 0.065f}, {0.12f, 0.048f, 0.052f}, {fetlock - 0.1f, 0.042f, 0.046f}}, 6);
  // Painted after the cannon, so a sock whitens only the end of the leg, even on a horse with dark
  // points.
  if (sock) plain(lower, White);
  tube(lower, Vec3(0, 0.03f - (fetlock - 0.1f), 0), down,
       {{0.0f, 0.042f, 0.046f}, {0.1f, 0.052f, 0.058f}, {0.2f - 0.005f, 0.044f, 0.05f}}, 6);
  plain(lower, Hoof);
  // Placed a full lower length below the knee, the same point horsePartMatrices() treats as the
  // hoof when it tests against the ground.
  lower.cylinder(Vec3(0, -l2, 0.01f), 0.062f, 0.05f, hoof + 0.01f, 6, true, Pi / 6.0f);
}

void buildRider(MeshBuilder& m, const Look& look) {
  // The rider is modelled from the saddle point and is a single rigid part: a lean moves legs,
  // torso and arms together.
  const Vec3 hips{0.0f, 0.22f, -0.02f};
  const Vec3 shoulders{0.0f, 0.86f, 0.22f};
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
  // The sash crosses from the right hip to the left shoulder; riders without one get a darker band
  // low on the torso.
  if (look.sash) {
    plain(m, White);
    m.beam(hips + torsoDir * 0.12f + Vec3(0.17f, 0, 0.0f),
           hips + torsoDir * (torsoLen - 0.02f) + Vec3(-0.16f, 0, 0.0f), 0.025f, 0.14f);
  } else {
    silks(m, 0.55f);
    tube(m, hips + torsoDir * 0.08f, torsoDir, {{0.0f, 0.175f, 0.128f}, {0.1f, 0.18f, 0.13f}}, 8);
  }
  // Arms to the reins over the withers.
  for (float side : {-1.0f, 1.0f}) {
    Vec3 shoulder = shoulders + Vec3(side * 0.2f, -0.06f, -0.02f);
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
  // The reins belong to the rider's mesh, so they follow the rider and do not bend with the
  // horse's head.
  for (float side : {-1.0f, 1.0f})
    m.beam({side * 0.11f, 0.42f, 0.6f}, {side * 0.09f, 0.2f, 1.02f}, 0.012f, 0.012f);
  // Head and cap.
  plain(m, Skin);
  m.cylinder(shoulders + Vec3(0, 0.02f, 0.02f), 0.06f, 0.06f, 0.12f, 6);
  const Vec3 head{0.0f, 1.12f, 0.3f};
  m.sphere(head, {0.145f, 0.16f, 0.15f}, 1);
  silks(m);
  // The cap is wider than the head but centred higher, so it covers the crown and leaves the lower
  // face showing.
  m.sphere(head + Vec3(0, 0.055f, -0.01f), {0.158f, 0.125f, 0.163f}, 1);
  silks(m, 0.6f);
  m.boxCentered(head + Vec3(0, 0.045f, 0.16f), {0.11f, 0.014f, 0.07f}); // visor
  plain(m, White);
  m.sphere(head + Vec3(0, 0.18f, -0.01f), Vec3(0.035f), 0); // button on the cap
  plain(m, Dark);
  m.boxCentered(head + Vec3(0, 0.0f, 0.14f), {0.11f, 0.025f, 0.02f}); // goggles
}

// Eight triangles join four ring points to a top and a bottom tip. At full glow no light shades
// the faces, so the alternating colours are what make the shape readable.
void buildMarker(MeshBuilder& m) {
  plain(m, MarkerColor, 255);
  const Vec3 top{0, 0.6f, 0}, bottom{0, -0.9f, 0};
  Vec3 ring[4];
  for (int i = 0; i < 4; ++i) {
    float a = Tau * static_cast<float>(i) / 4.0f;
    ring[i] = {std::cos(a) * 0.48f, 0.0f, std::sin(a) * 0.48f};
  }
  for (int i = 0; i < 4; ++i) {
    const Vec3& a = ring[i];
    const Vec3& b = ring[(i + 1) % 4];
    m.color = i % 2 ? MarkerColor : MarkerColor * 0.8f;
    m.triangleOutward(a, b, top, Vec3(0.0f));
    m.color = i % 2 ? MarkerColor * 0.85f : MarkerColor * 0.7f;
    m.triangleOutward(a, b, bottom, Vec3(0.0f));
  }
}

// Two-bone solve in the leg's plane: angles that put the hoof at (dz, dy) from the joint.
// Front knees fold backward (lower angle negative), hocks the other way.
void solveLeg(int leg, float dz, float dy, float& upper, float& lower) {
  // Applies the law of cosines to the triangle of upper leg, lower leg and the line from hip to
  // hoof. With lengths 0.5 and 0.7 and a hoof 1.0 straight below a front hip, phi is 0, upper
  // about 0.71 and lower about -1.19.
  const float l1 = upperLength(leg);
  const float l2 = lowerLength(leg);
  float d = std::sqrt(dz * dz + dy * dy);
  // Holds the distance to what the two bones can span, about 0.201 to 1.2 for a front leg. A
  // target farther away leaves the leg almost straight and pointing at it, without touching.
  d = std::clamp(d, std::abs(l1 - l2) + 1e-3f, l1 + l2 - 1e-4f);
  // Measured from straight down, positive towards the front, to match swing().
  const float phi = std::atan2(dz, -dy);
  // Rounding can push the cosine just past 1, where acos would return NaN, so it is clamped here
  // and below.
  const float alpha = std::acos(std::clamp((l1 * l1 + d * d - l2 * l2) / (2 * l1 * d), -1.f, 1.f));
  const float beta =
      Pi - std::acos(std::clamp((l1 * l1 + l2 * l2 - d * d) / (2 * l1 * l2), -1.0f, 1.0f));
  if (isFront(leg)) {
    upper = phi + alpha;
    lower = -beta;
  } else {
    upper = phi - alpha;
    lower = beta;
  }
}

} // namespace

// A weight of 0 gives a and 1 gives b. Angles are mixed as plain numbers with no wrap-around,
// which suits the poses here because they stay within half a turn. A field added to HorsePose has
// to be mixed here too, or it is lost during a blend.
HorsePose blendPoses(const HorsePose& a, const HorsePose& b, float w) {
  w = std::clamp(w, 0.0f, 1.0f);
  HorsePose r;
  r.lift = mix(a.lift, b.lift, w);
  r.pitch = mix(a.pitch, b.pitch, w);
  r.neck = mix(a.neck, b.neck, w);
  r.head = mix(a.head, b.head, w);
  r.tail = mix(a.tail, b.tail, w);
  r.tailSway = mix(a.tailSway, b.tailSway, w);
  r.riderLean = mix(a.riderLean, b.riderLean, w);
  r.riderLift = mix(a.riderLift, b.riderLift, w);
  for (size_t i = 0; i < 4; ++i) {
    r.legs[i].upper = mix(a.legs[i].upper, b.legs[i].upper, w);
    r.legs[i].lower = mix(a.legs[i].lower, b.legs[i].lower, w);
    r.legs[i].plant = mix(a.legs[i].plant, b.legs[i].plant, w);
    r.legs[i].plantZ = mix(a.legs[i].plantZ, b.legs[i].plantZ, w);
  }
  return r;
}

// phase counts strides and only its fraction matters, so 2.25 and 0.25 give the same pose.
HorsePose gallopPose(float phase) {
  const float p = fract(phase);
  HorsePose pose;
  // Footfalls: hind left, hind right, front left, front right; then all four in the air.
  constexpr float Strike[4] = {0.36f, 0.46f, 0.0f, 0.1f};
  // Each hoof is down for 0.3 of a stride. The last, hind right, lifts at 0.46 + 0.3 = 0.76, which
  // leaves the horse airborne until the front left strikes at 1.0.
  constexpr float Stance = 0.3f;
  for (int leg = 0; leg < 4; ++leg) {
    LegPose& l = pose.legs[static_cast<size_t>(leg)];
    const bool front = isFront(leg);
    const float reach = front ? 0.5f : 0.42f;
    const float push = front ? -0.55f : -0.68f;
    const float len = upperLength(leg) + lowerLength(leg);
    // Time since this leg's own strike: at p = 0.1 the hind left is at 0.1 - 0.36 = -0.26, which
    // wraps to 0.74 and puts it in its swing.
    const float u = fract(p - Strike[leg]);
    if (u < Stance) {
      const float s = u / Stance;
      l.upper = mix(reach, push, s);
      l.lower = front ? mix(-0.05f, -0.25f, s) : mix(0.5f, 0.12f, s);
      // Ground contact fades in over the first 8% of the stance and out over the last 15%, so the
      // solved leg angles do not snap in or out.
      l.plant = smooth(0.0f, 0.08f, s) * (1.0f - smooth(0.85f, 1.0f, s));
      // Moves the planted hoof backwards under the body. For a front leg of total length 1.2 it
      // goes from about 0.46 ahead of the hip to 0.50 behind it.
      l.plantZ = mix(std::sin(reach), std::sin(push), s) * len * 0.8f;
    } else {
      // The swing begins and ends on the stance's own angles, with fold at 0 on both sides, so the
      // leg passes between the two branches without a jump.
      const float s = (u - Stance) / (1.0f - Stance);
      const float ease = 0.5f - 0.5f * std::cos(Pi * s);
      const float fold = std::sin(Pi * std::clamp(s / 0.85f, 0.0f, 1.0f));
      l.upper = mix(push, reach, ease);
      l.lower = front ? mix(-0.25f, -0.05f, s) - 1.85f * fold : mix(0.12f, 0.5f, s) + 1.05f * fold;
      l.plant = 0.0f;
    }
  }
  const float w = Tau * p;
  // Every wave from here on completes whole turns per stride, so the cycle joins up. The body is
  // highest at 0.88, the middle of the airborne stretch.
  pose.lift = 0.0f + 0.06f * std::cos(w - Tau * 0.88f);
  pose.pitch = 0.06f * std::cos(w - Tau * 0.12f);
  pose.neck = -0.12f + 0.1f * std::cos(w - Tau * 0.05f);
  // The head turns against the neck at 0.6 of its swing, which partly steadies the face.
  pose.head = 0.05f - 0.6f * 0.1f * std::cos(w - Tau * 0.05f);
  pose.tail = 0.35f + 0.12f * std::sin(w);
  pose.tailSway = 0.1f * std::sin(w + 0.5f);
  pose.riderLean = 0.3f;
  pose.riderLift = 0.12f + 0.02f * std::cos(w - Tau * 0.4f);
  return pose;
}

HorsePose jumpPose(float progress) {
  struct Key {
    float at, pitch, lift, front, frontLower, hind, hindLower, neck, head, tail, lean, riderLift;
  };
  // Keys must be in rising order of their first value, and no two may share it, since smooth()
  // divides by the gap. lift is 0 in each one, so this pose adds no height of its own.
  static constexpr Key keys[] = {
      {0.0f, 0.25f, 0.0f, 0.9f, -1.6f, -0.6f, 0.2f, -0.05f, 0.1f, 0.5f, 0.3f, 0.1f},
      {0.35f, 0.08f, 0.0f, 1.2f, -2.2f, -0.85f, 0.3f, -0.2f, 0.15f, 0.6f, 0.4f, 0.12f},
      {0.7f, -0.1f, 0.0f, 0.7f, -0.9f, 0.3f, 1.2f, -0.1f, 0.1f, 0.4f, 0.3f, 0.08f},
      {1.0f, -0.15f, 0.0f, 0.45f, -0.15f, 0.35f, 0.9f, 0.05f, 0.0f, 0.3f, 0.15f, 0.05f}};
  const float q = std::clamp(progress, 0.0f, 1.0f);
  size_t i = 0;
  // Stops at the last pair at the latest, so i + 1 stays in range. A progress of 0.5 picks the
  // keys at 0.35 and 0.7, and t comes to about 0.39.
  while (i + 2 < std::size(keys) && q > keys[i + 1].at)
    ++i;
  const Key& a = keys[i];
  const Key& b = keys[i + 1];
  const float t = smooth(a.at, b.at, q);
  HorsePose pose;
  pose.pitch = mix(a.pitch, b.pitch, t);
  pose.lift = mix(a.lift, b.lift, t);
  pose.neck = mix(a.neck, b.neck, t);
  pose.head = mix(a.head, b.head, t);
  pose.tail = mix(a.tail, b.tail, t);
  pose.riderLean = mix(a.lean, b.lean, t);
  pose.riderLift = mix(a.riderLift, b.riderLift, t);
  for (size_t leg = 0; leg < 4; ++leg) {
    // Left and right a touch apart so the legs read as two pairs.
    const float offset = (leg % 2 == 0) ? 0.06f : -0.06f;
    LegPose& l = pose.legs[leg];
    if (leg < 2) {
      l.upper = mix(a.front, b.front, t) + offset;
      l.lower = mix(a.frontLower, b.frontLower, t);
    } else {
      l.upper = mix(a.hind, b.hind, t) + offset;
      l.lower = mix(a.hindLower, b.hindLower, t);
    }
  }
  return pose;
}

HorsePose idlePose(float seconds) {
  HorsePose pose;
  // One nod of the neck takes 2.2 seconds; the tail below runs at other rates, so the motions do
  // not repeat in step.
  const float w = Tau * seconds / 2.2f;
  pose.lift = -0.02f;
  pose.neck = 0.22f + 0.05f * std::sin(w);
  pose.head = -0.15f + 0.06f * std::sin(w + 1.0f);
  pose.tail = -0.75f + 0.03f * std::sin(seconds * 1.3f);
  pose.tailSway = 0.08f * std::sin(seconds * 1.1f);
  pose.riderLean = -0.35f;
  pose.riderLift = -0.12f;
  for (size_t leg = 0; leg < 4; ++leg) {
    LegPose& l = pose.legs[leg];
    // At full plant the solver replaces the two leg angles entirely, so those set below count only
    // while blending with another pose.
    l.plant = 1.0f;
    if (leg < 2) {
      l.upper = 0.0f;
      l.lower = 0.0f;
      l.plantZ = 0.02f;
    } else {
      l.upper = HindRestUpper;
      l.lower = HindRestLower;
      l.plantZ = -0.06f;
    }
  }
  return pose;
}

// Chooses the motion by a substring of the clip's name, testing gallop first; any other name
// stands idle. The gallop repeats past the clip's length, whereas the jump holds its last key. A
// length of zero or less counts as one second.
HorsePose clipPose(std::string_view clip, float seconds, float length) {
  const float len = length > 0.0f ? length : 1.0f;
  if (clip.find("gallop") != std::string_view::npos) return gallopPose(seconds / len);
  if (clip.find("jump") != std::string_view::npos) return jumpPose(seconds / len);
  return idlePose(seconds);
}

// seconds matters only when there is no animator or no current clip; otherwise the clips' own
// times drive the pose.
HorsePose animatorPose(const Animator* animator, float seconds) {
  if (!animator || animator->currentClip().empty()) return idlePose(seconds);
  auto lengthOf = [&](const std::string& name) {
    const AnimClip* c = animator->findClip(name);
    return c ? c->length : 1.0f;
  };
  const std::string& cur = animator->currentClip();
  HorsePose current = clipPose(cur, animator->clipTime(), lengthOf(cur));
  const float w = animator->blendWeight();
  const std::string& prev = animator->previousClip();
  // The older pose is worked out only while a blend is still running.
  if (w >= 1.0f || prev.empty()) return current;
  HorsePose previous = clipPose(prev, animator->previousClipTime(), lengthOf(prev));
  // The weight belongs to the current clip, so the previous pose goes first.
  return blendPoses(previous, current, w);
}

// Places the parts in model space with the ground at y = 0. A parent is computed before its
// children, as each child's matrix is its parent's times its own offset and turn.
void horsePartMatrices(const HorsePose& pose, float seconds,
                       std::array<Mat4, HorsePartCount>& out) {
  auto at = [&](HorsePart p) -> Mat4& { return out[static_cast<size_t>(p)]; };
  const Mat4 body = translate({0.0f, BodyHeight + pose.lift, 0.0f}) * swing(pose.pitch);
  at(HorsePart::Body) = body;
  // The leg solver works in the body's own plane, so ground targets have to be carried back
  // through the body's lift and pitch.
  const Mat4 bodyInverse = glm::inverse(body);
  for (int leg = 0; leg < 4; ++leg) {
    const LegPose& l = pose.legs[static_cast<size_t>(leg)];
    const Vec3& hip = HipOffset[leg];
    float upper = l.upper;
    float lower = l.lower;
    if (l.plant > 0.0f) {
      // Put the hoof on the ground, plantZ ahead of the hip, seen from the body.
      Vec3 hipModel = Vec3(body * Vec4(hip, 1.0f));
      // Keeps the hip's own x and sets y to 0, which is the ground in model space; the result is
      // in body space.
      Vec3 target = Vec3(bodyInverse * Vec4(hipModel.x, 0.0f, hipModel.z + l.plantZ, 1.0f));
      float su = 0.0f, sl = 0.0f;
      solveLeg(leg, target.z - hip.z, target.y - hip.y, su, sl);
      // A plant of 0.5 puts each joint halfway between the pose's angle and the solved one.
      upper = mix(upper, su, l.plant);
      lower = mix(lower, sl, l.plant);
    }
    Mat4 u = body * translate(hip) * swing(upper);
    Mat4 lo = u * translate({0.0f, -upperLength(leg), 0.0f}) * swing(lower);
    // A hoof never goes through the ground: bend the leg to stand on it instead.
    const Vec3 hoof = Vec3(lo * Vec4(0.0f, -lowerLength(leg), 0.0f, 1.0f));
    // This also catches legs with little or no plant, such as a low swing. The hoof keeps its x
    // and z and is raised to y = 0, and both matrices are rebuilt from the new angles.
    if (hoof.y < 0.0f) {
      Vec3 target = Vec3(bodyInverse * Vec4(hoof.x, 0.0f, hoof.z, 1.0f));
      solveLeg(leg, target.z - hip.z, target.y - hip.y, upper, lower);
      u = body * translate(hip) * swing(upper);
      lo = u * translate({0.0f, -upperLength(leg), 0.0f}) * swing(lower);
    }
    // The leg parts lie in pairs, upper then lower, in leg order: leg 2 takes the entries 4 and 5
    // past FrontLeftUpper. buildHorseParts() uses the same rule.
    const size_t ui = static_cast<size_t>(HorsePart::FrontLeftUpper) + static_cast<size_t>(leg) * 2;
    out[ui] = u;
    out[ui + 1] = lo;
  }
  const Mat4 neck = body * translate(NeckBase) * swing(pose.neck);
  at(HorsePart::Neck) = neck;
  // The head joint lies along the neck's rest direction, because the neck's matrix already holds
  // the pose's turn.
  at(HorsePart::Head) = neck * translate(elevation(NeckAngle) * NeckLength) * swing(pose.head);
  // The tail points backwards, so the angle is negated to make a positive value raise it.
  at(HorsePart::Tail) = body * translate(TailRoot) *
                        glm::rotate(Mat4(1.0f), pose.tailSway, Vec3(0, 1, 0)) * swing(-pose.tail);
  // The negative swing tips the rider forward, and taking off half the pitch cancels half of the
  // body's rocking.
  at(HorsePart::Rider) = body * translate(Saddle + Vec3(0.0f, pose.riderLift, 0.0f)) *
                         swing(-pose.riderLean - 0.5f * pose.pitch);
  // Not chained to the body, so the marker bobs by 0.12 and spins at its own pace whatever the
  // horse does.
  at(HorsePart::Marker) = translate({0.0f, MarkerHeight + 0.12f * std::sin(seconds * 2.6f), 0.1f}) *
                          glm::rotate(Mat4(1.0f), seconds * 1.8f, Vec3(0, 1, 0));
}

void buildHorseParts(int variant, bool marked, std::array<MeshBuilder, HorsePartCount>& parts) {
  // Clearing first lets the same builders be used again, and it leaves the marker part empty for
  // an unmarked horse.
  for (MeshBuilder& m : parts)
    m.clear();
  // The second wrap handles negative variants: -1 gives -1, then 5, then 5, while 7 gives 1.
  const Look& look = Looks[static_cast<size_t>(((variant % 6) + 6) % 6)];
  auto part = [&](HorsePart p) -> MeshBuilder& { return parts[static_cast<size_t>(p)]; };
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

// Needs parts and matrices in the same order, and moves each vertex by its part's matrix, so the
// box fits this pose only.
Bounds posedHorseBounds(const std::array<MeshBuilder, HorsePartCount>& parts,
                        const std::array<Mat4, HorsePartCount>& matrices) {
  Bounds b;
  for (size_t i = 0; i < parts.size(); ++i) {
    // The marker floats far above the rider and would stretch the box upwards.
    if (i == static_cast<size_t>(HorsePart::Marker)) continue;
    for (const Vertex& v : parts[i].vertices)
      b.add(Vec3(matrices[i] * Vec4(v.position, 1.0f)));
  }
  return b;
}

} // namespace gallop::render
