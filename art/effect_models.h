#pragma once
// The effects' models: drifting scenery that moves down the track ("tumbleweed" in the
// desert, "cloud" over the mountain, "snowdrift" puffs on the snow). Built like the rigid
// models, in model space (origin on the ground under the centre, metres).

#include "engine/mesh/mesh_builder.h"
#include "engine/mesh/model_library.h"

#include <string_view>

namespace gallop::art {

// Metres from the camera beyond which an effect is drawn with its coarse mesh.
inline constexpr float EffectDetailFrom = 60.0f;

// Builds the effect model `name` into `out` (cleared first), or its lighter mesh with
// `coarse`; false for an unknown name.
bool buildEffectModel(std::string_view name, MeshBuilder& out, bool coarse = false);
// Registers the effect model `name` in the shared model library; 0 (logged) when unknown.
ModelHandle effectModel(std::string_view name);

} // namespace gallop::art
