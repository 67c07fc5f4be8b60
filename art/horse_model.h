#pragma once
// The horse and its rider: part meshes, poses sampled from the horse's Animator clips, and
// the part matrices that place each part for a pose. Pure CPU code: no GL.
//
// Model space: origin on the ground under the horse, +z forward, +y up, +x the horse's
// right. The body top sits near 1.75 m, the rider's cap near 3.05 m (a little higher at
// the top of a gallop stride), nose to tail about 2.5 m.
//
// Angles are radians. For every joint a positive angle swings the part forward and up
// (a leg's hoof toward +z, the neck toward the sky, the body nose-up).

#include "engine/mesh/mesh_builder.h"
#include "engine/mesh/model_library.h"

#include <array>
#include <span>
#include <string_view>

namespace gallop {
class Animator;
}

namespace gallop::art {

// The separately posed parts of a horse and rider, each a mesh of its own.
enum class HorsePart {
  Body,
  Rider,
  Neck,
  Head,
  Tail,
  FrontLeftUpper,
  FrontLeftLower,
  FrontRightUpper,
  FrontRightLower,
  HindLeftUpper,
  HindLeftLower,
  HindRightUpper,
  HindRightLower,
  Marker,
  Count
};
inline constexpr int HorsePartCount = static_cast<int>(HorsePart::Count); // parts per horse

// One leg's pose; HorsePose::legs holds front left, front right, hind left, hind right.
struct LegPose {
  float upper = 0.0f;  // hip/shoulder swing
  float lower = 0.0f;  // knee/hock bend relative to the upper segment
  float plant = 0.0f;  // 0..1: how firmly the hoof is held on the ground (stance)
  float plantZ = 0.0f; // where the planted hoof stands, metres ahead of the hip
};

// A whole pose: the body's motion, neck, head, tail, rider and the four legs.
struct HorsePose {
  float lift = 0.0f;      // body raised above its rest height, metres
  float pitch = 0.0f;     // body nose-up
  float neck = 0.0f;      // neck raised
  float head = 0.0f;      // head raised relative to the neck
  float tail = 0.0f;      // tail lifted
  float tailSway = 0.0f;  // tail swung sideways
  float riderLean = 0.0f; // rider's extra forward lean
  float riderLift = 0.0f; // rider raised off the saddle, metres
  std::array<LegPose, 4> legs{};
};

// Linear blend: w = 0 gives a, 1 gives b.
HorsePose blendPoses(const HorsePose& a, const HorsePose& b, float w);
// Gallop at `phase` 0..1 of the stride: a four-beat gait (hind left, hind right, front left,
// front right, then a moment of suspension), with body bob and rock, neck pump, tail flow.
HorsePose gallopPose(float phase);
// Jump at `progress` 0..1 of the clip: take-off, front legs folded and hind legs stretched
// back over the top, then the front legs reach for the landing.
HorsePose jumpPose(float progress);
// Standing at `seconds`, with a slow head bob.
HorsePose idlePose(float seconds);
// The pose of a clip by name: names containing "gallop" gallop, "jump" jump, anything
// else stands.
HorsePose clipPose(std::string_view clip, float seconds, float length);
// The pose an Animator shows now: its previous clip blended into its current clip.
// Without an animator (or without a clip) the horse stands, bobbing with `seconds`.
HorsePose animatorPose(const Animator* animator, float seconds);

// Part matrices (part space to model space) for a pose. `seconds` drives the marker's
// spin and bob. Planted hooves are solved onto the ground (y = 0).
// `out` holds at least HorsePartCount matrices, one per HorsePart.
void horsePartMatrices(const HorsePose& pose, float seconds, std::span<Mat4> out);

// How finely a horse is built: the full mesh for the camera's own horse up close, lighter
// ones for horses further away, where the features they leave out are under a pixel or two.
enum class HorseDetail { Full, Medium, Coarse };
// Metres from the camera at which the medium and then the coarse mesh take over. The
// player's horse sits at about 28 m in the race's near view and 42 m in the far view, so it
// keeps the medium mesh there; rivals further off than it go coarse.
inline constexpr float HorseDetailFrom[2] = {34.0f, 46.0f};

// Builds the part meshes of one horse look. Coat vertices carry tint 1 (the renderer's
// colour), silks tint 2 (colour2). `variant` 0..5 picks mane, tail and white markings
// (other values wrap); `marked` adds the floating marker and a bright saddle cloth.
void buildHorseParts(int variant, bool marked, std::array<MeshBuilder, HorsePartCount>& parts,
                     HorseDetail detail = HorseDetail::Full);

// Model-space bounds of a posed horse (the marker left out), for tests and culling.
Bounds posedHorseBounds(const std::array<MeshBuilder, HorsePartCount>& parts,
                        const std::array<Mat4, HorsePartCount>& matrices);

// Registers the horse of look `variant` (0..5, wrapping) in the shared model library: its
// parts are posed each frame from the object's Animator. Same look, same handle.
ModelHandle horseModel(int variant, bool marked);

} // namespace gallop::art
