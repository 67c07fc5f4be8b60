#pragma once
// The GLSL sources of the world passes: lit vertex-coloured meshes, the sky, and blended
// billboards. They start after the version header (see GlContext::shaderHeader).

namespace gallop::render {

// Places of one model's vertices: slot 0 is the model's own matrix, slot n the matrix of
// its pose channel n - 1 (model times pose), so a posed model draws in one call. Each slot
// is the top three rows of an affine matrix.
inline constexpr int PoseSlots = 16;
inline const char* WorldVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aFlags; // tint slot, glow 0..255, haze 0..255, pose slot
uniform mat4 uViewProj;
uniform vec4 uPose[48]; // PoseSlots × 3 rows
uniform vec3 uTint1;
uniform vec3 uTint2;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uCameraPos;
uniform float uGlowGain;
uniform vec3 uFogColor;
uniform vec2 uFog; // start, end (metres)
uniform vec4 uRim; // edge highlight: colour, strength (0: none)
out vec3 vColor;
void main() {
  int slot = int(aFlags.w) * 3;
  vec4 r0 = uPose[slot], r1 = uPose[slot + 1], r2 = uPose[slot + 2];
  vec4 world = vec4(dot(r0, vec4(aPos, 1.0)), dot(r1, vec4(aPos, 1.0)), dot(r2, vec4(aPos, 1.0)), 1.0);
  vec3 n = normalize(vec3(dot(r0.xyz, aNormal), dot(r1.xyz, aNormal), dot(r2.xyz, aNormal)));
  vec3 base = aColor.rgb;
  if (aFlags.x > 1.5) base *= uTint2;
  else if (aFlags.x > 0.5) base *= uTint1;
  // Sun: Lambert plus a little wrap-around, so faces turned from the sun keep their shape.
  float ndl = dot(n, -uSunDir);
  float sun = max(ndl, 0.0) * 0.5 + (ndl * 0.5 + 0.5) * 0.18;
  vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
  vec3 lit = base * (ambient * 0.75 + uSunColor * sun);
  float glow = aFlags.y / 255.0;
  vColor = mix(lit, base * uGlowGain, glow);
  vec3 toCamera = uCameraPos - world.xyz;
  float dist = length(toCamera);
  // Edge highlight: faces seen at a grazing angle take the rim colour, outlining the model.
  // Most draws have none, and the branch on a uniform skips it for all their vertices.
  if (uRim.a > 0.0) {
    float rim = 1.0 - max(dot(n, toCamera / max(dist, 1e-4)), 0.0);
    vColor += uRim.rgb * (uRim.a * rim * rim);
  }
  // Fog per vertex: cheaper than per pixel, and the ground is cut fine enough for it.
  float f = clamp((dist - uFog.x) / max(uFog.y - uFog.x, 1.0), 0.0, 1.0);
  f = f * f * (3.0 - 2.0 * f) * (1.0 - aFlags.z / 255.0);
  vColor = mix(vColor, uFogColor, f);
  gl_Position = uViewProj * world;
}
)";

// Scenery lit when it was uploaded (its sun and sky are fixed for a scene): the vertex
// carries its lit colour at half scale and its share of the fog, so only the transform and
// the fog are left per vertex. Drawn with WorldFragment.
inline const char* LitSceneryVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor; // lit colour / 2, fog share 0..1
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec2 uFog; // start, end (metres)
out vec3 vColor;
void main() {
  vec4 world = uModel * vec4(aPos, 1.0);
  float f = clamp((length(uCameraPos - world.xyz) - uFog.x) / max(uFog.y - uFog.x, 1.0), 0.0, 1.0);
  f = f * f * (3.0 - 2.0 * f) * aColor.a;
  vColor = mix(aColor.rgb * 2.0, uFogColor, f);
  gl_Position = uViewProj * world;
}
)";

inline const char* WorldFragment = R"(
in vec3 vColor;
out vec4 fragColor;
void main() {
  fragColor = vec4(vColor, 1.0);
}
)";

// The sky: a grid over the whole screen at the far plane, coloured per vertex (the
// gradient is smooth, and the fragment stage stays as cheap as a fill). With a camera the
// colour follows the view ray's elevation; without one it is a plain top-to-bottom blend.
inline constexpr int SkyColumns = 12;
inline constexpr int SkyRows = 20;
inline const char* SkyVertex = R"(
uniform mat4 uInverseViewProj;
uniform vec3 uCameraPos;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uFogColor;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform float uScreenMode;
uniform vec2 uGrid; // columns, rows
out vec3 vColor;
vec2 gridPoint(int column, int row) {
  return vec2(float(column) / uGrid.x, float(row) / uGrid.y) * 2.0 - 1.0;
}
vec3 skyColor(vec2 p) {
  vec4 ray = uInverseViewProj * vec4(p, 1.0, 1.0);
  vec3 dir = normalize(ray.xyz / ray.w - uCameraPos);
  float e = dir.y;
  vec3 sky = mix(uSkyHorizon, uSkyTop, 1.0 - pow(1.0 - clamp(e, 0.0, 1.0), 4.0));
  // Close to the horizon the sky melts into the fog, so the far ground meets it.
  sky = mix(uFogColor, sky, smoothstep(-0.02, 0.12, e));
  float s = max(dot(dir, -uSunDir), 0.0);
  return sky + uSunColor * (pow(s, 160.0) * 0.45 + pow(s, 16.0) * 0.16);
}
bool fogColoured(vec3 c) {
  vec3 d = abs(c - uFogColor);
  return max(d.x, max(d.y, d.z)) < 0.5 / 255.0;
}
void main() {
  int cell = gl_VertexID / 6;
  int corner = gl_VertexID - cell * 6;
  int columns = int(uGrid.x);
  int column = cell - (cell / columns) * columns, row = cell / columns;
  int dx = (corner == 1 || corner == 2 || corner == 4) ? 1 : 0;
  int dy = (corner == 2 || corner == 4 || corner == 5) ? 1 : 0;
  vec2 p = gridPoint(column + dx, row + dy);
  if (uScreenMode > 0.5) {
    vColor = mix(uSkyHorizon, uSkyTop, pow(clamp(p.y * 0.5 + 0.5, 0.0, 1.0), 0.8));
  } else {
    vColor = skyColor(p);
    // A cell whose four corners are all the fog's colour (below the horizon, away from the
    // sun) shows the colour the frame was cleared to: every vertex of the cell collapses to
    // one point, so its pixels are never rasterised.
    if (fogColoured(skyColor(gridPoint(column, row))) &&
        fogColoured(skyColor(gridPoint(column + 1, row))) &&
        fogColoured(skyColor(gridPoint(column, row + 1))) &&
        fogColoured(skyColor(gridPoint(column + 1, row + 1)))) {
      gl_Position = vec4(0.0, 0.0, 1.0, 1.0);
      return;
    }
  }
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The sky of a screen without a camera (menus, splash, loading): the same grid in a plain
// top-to-bottom blend, as a program of its own, so that such a screen's first frame builds
// only this small one and not the 3D sky.
inline const char* ScreenSkyVertex = R"(
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec2 uGrid; // columns, rows
out vec3 vColor;
void main() {
  int cell = gl_VertexID / 6;
  int corner = gl_VertexID - cell * 6;
  int columns = int(uGrid.x);
  int column = cell - (cell / columns) * columns, row = cell / columns;
  int dx = (corner == 1 || corner == 2 || corner == 4) ? 1 : 0;
  int dy = (corner == 2 || corner == 4 || corner == 5) ? 1 : 0;
  vec2 p = vec2(float(column + dx) / uGrid.x, float(row + dy) / uGrid.y) * 2.0 - 1.0;
  vColor = mix(uSkyHorizon, uSkyTop, pow(clamp(p.y * 0.5 + 0.5, 0.0, 1.0), 0.8));
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline const char* SkyFragment = R"(
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

// Blended billboards: soft discs for shadows, rings, halos, particles and precipitation.
inline const char* SpriteVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aSoft;
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
uniform vec2 uFog;
out vec2 vCorner;
out vec4 vColor;
out float vSoft;
void main() {
  vCorner = aCorner;
  // Far billboards fade out with the fog.
  float f = clamp((distance(aPos, uCameraPos) - uFog.x) / max(uFog.y - uFog.x, 1.0), 0.0, 1.0);
  vColor = vec4(aColor.rgb, aColor.a * (1.0 - f));
  vSoft = aSoft;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

inline const char* SpriteFragment = R"(
in vec2 vCorner;
in vec4 vColor;
in float vSoft;
out vec4 fragColor;
void main() {
  // A soft disc: full inside vSoft, fading out to the inscribed circle of its unit square.
  // Past the circle the alpha is 0 and blending leaves the pixel as it was; a discard would
  // only make the rasteriser test depth after shading rather than before.
  float a = vColor.a * (1.0 - smoothstep(vSoft, 1.0, length(vCorner)));
  fragColor = vec4(vColor.rgb, a);
}
)";

} // namespace gallop::render
