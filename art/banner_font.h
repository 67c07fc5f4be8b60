#pragma once
// Block lettering for banners: a 5×7 pixel font of the capitals the game writes on its
// gates, built as small boxes into a mesh.

#include "engine/mesh/mesh_builder.h"

namespace gallop::art {

// The seven rows of five pixels of `ch` ('1' lit), top row first; blank for a letter the
// font lacks.
const char* glyphRows(char ch);

// Block letters on a face at z = faceZ, readable from +z (a viewer facing -z, for whom
// screen right is world -x). Letters are centred on cx with their bottom at y0; `pixel` is
// the size of one font pixel in metres. The thin top edges of the letters go into `edges`
// (into m when null), so that a caller can leave them out far away.
void blockText(MeshBuilder& m, const char* text, float cx, float y0, float faceZ, float pixel,
               MeshBuilder* edges = nullptr);

} // namespace gallop::art
