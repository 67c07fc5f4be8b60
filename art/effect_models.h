#pragma once
// The effects' models: drifting scenery that moves down the track ("tumbleweed" in the
// desert, "cloud" over the mountain, "snowdrift" puffs on the snow). Built like the rigid
// models, in model space (origin on the ground under the centre, metres).

#include "engine/mesh/mesh_builder.h"
#include "engine/mesh/model_library.h"

#include <string_view>

namespace gallop::art {

// How finely an effect is built: near the camera, coarse further off, and far.
enum class EffectDetail { Near, Coarse, Far };
// Metres from the camera from which the coarse and then the far mesh are drawn.
inline constexpr float EffectDetailFrom[2] = {60.0f, 150.0f};

// Builds the effect model `name` into `out` (cleared first) at a level of detail; false for
// an unknown name.
bool buildEffectModel(std::string_view name, MeshBuilder& out,
                      EffectDetail detail = EffectDetail::Near);
// Registers the effect model `name` in the shared model library; 0 (logged) when unknown.
ModelHandle effectModel(std::string_view name);

} // namespace gallop::art
