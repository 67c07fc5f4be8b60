#pragma once
// The rigid procedural models: the obstacles across the lane, the booster token and a
// few props. Each is built once into a MeshBuilder in model space (origin on the ground
// under its centre, +z forward, metres). Pure CPU code: no GL.
//
// Obstacles span about 16 m across (x), 1.5 to 2.5 m deep (z) and 1.3 to 1.6 m high, so
// a jumping horse clears them; the booster is centred on its origin, about 1.2 m across.

#include "engine/mesh/mesh_builder.h"
#include "engine/mesh/model_library.h"

#include <span>
#include <string_view>

namespace gallop::art {

// How finely a rigid model is built: near the camera, coarse further off, and far, where an
// obstacle is a few dozen pixels across.
enum class RigidDetail { Near, Coarse, Far };
// Metres from the camera from which the coarse and then the far mesh are drawn.
inline constexpr float RigidDetailFrom[2] = {60.0f, 150.0f};

// Builds the rigid model `name` into `out` (cleared first) at a level of detail. Returns
// false for a name that is no rigid model ("horse" is built by buildHorseParts).
bool buildModel(std::string_view name, MeshBuilder& out, RigidDetail detail = RigidDetail::Near);
// Every rigid model name that buildModel knows.
std::span<const std::string_view> modelNames();
// Registers the rigid model `name` in the shared model library; 0 (logged) for a name
// that buildModel does not know.
ModelHandle rigidModel(std::string_view name);

} // namespace gallop::art
