// The horse's pose functions: the gallop, the jump and the idle stand sampled from the
// Animator's clips, and the part matrices that place each mesh for a pose.

#include "art/horse_model.h"
#include "art/horse_rig.h"

#include "engine/anim/animator.h"

namespace gallop::art {

using namespace rig;

namespace {

// Two-bone solve in the leg's plane: angles that put the hoof at (dz, dy) from the joint.
// Front knees fold backward (lower angle negative), hocks the other way.
void solveLeg(int leg, float dz, float dy, float& upper, float& lower) {
  // The joint, the knee or hock, and the hoof form a triangle with sides l1, l2 and d, solved by
  // the law of cosines. A front leg (0.50 and 0.70 long) with its hoof 1.13 straight below gets an
  // upper angle of about 0.41 and a lower one of about -0.70.
  const float l1 = upperLength(leg);
  const float l2 = lowerLength(leg);
  float d = std::sqrt(dz * dz + dy * dy);
  // A target out of reach keeps its direction but has its distance pulled into what the two
  // segments can span. The lower bound also keeps d above zero for the division below.
  d = std::clamp(d, std::abs(l1 - l2) + 1e-3f, l1 + l2 - 1e-4f);
  // phi points at the hoof, zero straight down and positive toward +z. alpha is how far the upper
  // segment leans off that line, and beta is zero for a straight leg.
  const float phi = std::atan2(dz, -dy);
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

// A field not mixed here would keep its default in every blend. Mixing plant as well lets a hoof
// pass gradually between swinging and standing.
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

HorsePose gallopPose(float phase) {
  const float p = fract(phase);
  HorsePose pose;
  // Footfalls: hind left, hind right, front left, front right; then all four in the air.
  constexpr float Strike[4] = {0.36f, 0.46f, 0.0f, 0.1f};
  // Hind right strikes last, at 0.46, and leaves the ground at 0.76, so no hoof is down until
  // front left strikes again at 1.0.
  constexpr float Stance = 0.3f;
  for (int leg = 0; leg < 4; ++leg) {
    LegPose& l = pose.legs[static_cast<size_t>(leg)];
    const bool front = isFront(leg);
    const float reach = front ? 0.5f : 0.42f;
    const float push = front ? -0.55f : -0.68f;
    const float len = upperLength(leg) + lowerLength(leg);
    // The part of the stride since this hoof struck. At p = 0.5 hind left has 0.14 and stands,
    // while front left has 0.5 and swings.
    const float u = fract(p - Strike[leg]);
    if (u < Stance) {
      const float s = u / Stance;
      l.upper = mix(reach, push, s);
      l.lower = front ? mix(-0.05f, -0.25f, s) : mix(0.5f, 0.12f, s);
      // The hold fades in over the first 8% of the stance and out over the last 15%, so the solved
      // leg meets the swing, where plant is 0, without a snap.
      l.plant = smooth(0.0f, 0.08f, s) * (1.0f - smooth(0.85f, 1.0f, s));
      l.plantZ = mix(std::sin(reach), std::sin(push), s) * len * 0.8f;
    } else {
      const float s = (u - Stance) / (1.0f - Stance);
      const float ease = 0.5f - 0.5f * std::cos(Pi * s);
      // The fold peaks at s = 0.425 and is gone by 0.85, leaving the leg unfolded for its strike.
      // Both joints start and end the swing at the stance's end and start angles.
      const float fold = std::sin(Pi * std::clamp(s / 0.85f, 0.0f, 1.0f));
      l.upper = mix(push, reach, ease);
      l.lower = front ? mix(-0.25f, -0.05f, s) - 1.85f * fold : mix(0.12f, 0.5f, s) + 1.05f * fold;
      l.plant = 0.0f;
    }
  }
  // Each wave below completes one turn per stride, so phase 1 joins phase 0 smoothly. Lift peaks
  // at 0.88, midway through the suspension.
  const float w = Tau * p;
  // Bob, rock and neck pump are strong enough to read from behind, a stride to the next.
  pose.lift = 0.0f + 0.09f * std::cos(w - Tau * 0.88f);
  pose.pitch = 0.08f * std::cos(w - Tau * 0.12f);
  pose.neck = -0.12f + 0.16f * std::cos(w - Tau * 0.05f);
  // The head turns against the neck by 0.6 of its pump, which steadies the face.
  pose.head = 0.05f - 0.6f * 0.16f * std::cos(w - Tau * 0.05f);
  pose.tail = 0.35f + 0.12f * std::sin(w);
  pose.tailSway = 0.1f * std::sin(w + 0.5f);
  // The jockey crouches forward over the withers, rising with each stride.
  pose.riderLean = 0.45f + 0.05f * std::sin(w);
  pose.riderLift = 0.14f + 0.03f * std::cos(w - Tau * 0.4f);
  return pose;
}

HorsePose jumpPose(float progress) {
  struct Key {
    float at, pitch, lift, front, frontLower, hind, hindLower, neck, head, tail, lean, riderLift;
  };
  static constexpr Key keys[] = {
      {0.0f, 0.25f, 0.0f, 0.9f, -1.6f, -0.6f, 0.2f, -0.05f, 0.1f, 0.5f, 0.3f, 0.1f},
      {0.35f, 0.08f, 0.0f, 1.2f, -2.2f, -0.85f, 0.3f, -0.2f, 0.15f, 0.6f, 0.4f, 0.12f},
      {0.7f, -0.1f, 0.0f, 0.7f, -0.9f, 0.3f, 1.2f, -0.1f, 0.1f, 0.4f, 0.3f, 0.08f},
      {1.0f, -0.15f, 0.0f, 0.45f, -0.15f, 0.35f, 0.9f, 0.05f, 0.0f, 0.3f, 0.15f, 0.05f}};
  const float q = std::clamp(progress, 0.0f, 1.0f);
  // Finds the pair of keys around q; stopping at i + 2 keeps keys[i + 1] valid at the end. For q =
  // 0.5 the pair is 0.35 and 0.7, t is about 0.39 and the pitch about 0.01.
  size_t i = 0;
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
    // Fully planted, so the solver sets the final leg angles. The angles below count when a blend
    // with another clip lowers plant.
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

HorsePose clipPose(std::string_view clip, float seconds, float length) {
  // A zero or negative length would break the divisions below, so it counts as one second.
  const float len = length > 0.0f ? length : 1.0f;
  // Gallop wraps and jump clamps: at 0.9 s of a 0.6 s clip, a gallop is halfway through its second
  // stride, while a jump holds its landing pose.
  if (clip.find("gallop") != std::string_view::npos) return gallopPose(seconds / len);
  if (clip.find("jump") != std::string_view::npos) return jumpPose(seconds / len);
  return idlePose(seconds);
}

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
  if (w >= 1.0f || prev.empty()) return current;
  HorsePose previous = clipPose(prev, animator->previousClipTime(), lengthOf(prev));
  return blendPoses(previous, current, w);
}

void horsePartMatrices(const HorsePose& pose, float seconds, std::span<Mat4> out) {
  // A span that is too short is left untouched.
  if (out.size() < static_cast<size_t>(HorsePartCount)) return;
  auto at = [&](HorsePart p) -> Mat4& { return out[static_cast<size_t>(p)]; };
  const Mat4 body = translate({0.0f, BodyHeight + pose.lift, 0.0f}) * swing(pose.pitch);
  at(HorsePart::Body) = body;
  // Ground targets are set in model space, but the hips and the solver work in body space, which
  // lifts and pitches with the horse.
  const Mat4 bodyInverse = glm::inverse(body);
  for (int leg = 0; leg < 4; ++leg) {
    const LegPose& l = pose.legs[static_cast<size_t>(leg)];
    const Vec3& hip = HipOffset[leg];
    float upper = l.upper;
    float lower = l.lower;
    if (l.plant > 0.0f) {
      // Put the hoof on the ground, plantZ ahead of the hip, seen from the body.
      Vec3 hipModel = Vec3(body * Vec4(hip, 1.0f));
      Vec3 target = Vec3(bodyInverse * Vec4(hipModel.x, 0.0f, hipModel.z + l.plantZ, 1.0f));
      float su = 0.0f, sl = 0.0f;
      solveLeg(leg, target.z - hip.z, target.y - hip.y, su, sl);
      upper = mix(upper, su, l.plant);
      lower = mix(lower, sl, l.plant);
    }
    Mat4 u = body * translate(hip) * swing(upper);
    Mat4 lo = u * translate({0.0f, -upperLength(leg), 0.0f}) * swing(lower);
    // A hoof never goes through the ground: bend the leg to stand on it instead.
    const Vec3 hoof = Vec3(lo * Vec4(0.0f, -lowerLength(leg), 0.0f, 1.0f));
    // This replaces the angles outright, whatever plant was, and both matrices must then be
    // rebuilt from them.
    if (hoof.y < 0.0f) {
      Vec3 target = Vec3(bodyInverse * Vec4(hoof.x, 0.0f, hoof.z, 1.0f));
      solveLeg(leg, target.z - hip.z, target.y - hip.y, upper, lower);
      u = body * translate(hip) * swing(upper);
      lo = u * translate({0.0f, -upperLength(leg), 0.0f}) * swing(lower);
    }
    // Relies on HorsePart listing upper then lower for each leg in the order of pose.legs: leg 2
    // lands on HindLeftUpper.
    const size_t ui = static_cast<size_t>(HorsePart::FrontLeftUpper) + static_cast<size_t>(leg) * 2;
    out[ui] = u;
    out[ui + 1] = lo;
  }
  const Mat4 neck = body * translate(NeckBase) * swing(pose.neck);
  at(HorsePart::Neck) = neck;
  // The head sits at the neck's far end along its rest direction, so it follows the neck's swing.
  at(HorsePart::Head) = neck * translate(elevation(NeckAngle) * NeckLength) * swing(pose.head);
  // The tail points toward -z, where a positive swing would lower it, hence the minus sign.
  at(HorsePart::Tail) = body * translate(TailRoot) *
                        glm::rotate(Mat4(1.0f), pose.tailSway, Vec3(0, 1, 0)) * swing(-pose.tail);
  // Half the body's pitch is taken back out: with pitch 0.08 and lean 0.45 the rider ends up
  // tipped 0.41 forward.
  at(HorsePart::Rider) = body * translate(Saddle + Vec3(0.0f, pose.riderLift, 0.0f)) *
                         swing(-pose.riderLean - 0.5f * pose.pitch);
  // Not multiplied by the body matrix, so the marker ignores the horse's bob and rock.
  at(HorsePart::Marker) = translate({0.0f, MarkerHeight + 0.12f * std::sin(seconds * 2.6f), 0.1f}) *
                          glm::rotate(Mat4(1.0f), seconds * 1.8f, Vec3(0, 1, 0));
}

} // namespace gallop::art
