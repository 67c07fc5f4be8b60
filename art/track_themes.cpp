/*
 * Each theme is filled in by a make function that starts from the defaults in the header and
 * overwrites only what differs, so a field not set here keeps its header value. The accessors hold
 * each result in a function-local static, built on first use and then shared by reference as a
 * constant. Lookup by name goes through the same accessors, so it returns the same objects.
 */
#include "art/track_themes.h"

#include "engine/mesh/mesh_builder.h"

namespace gallop::art {

namespace {

// Neighbouring arguments share a type, so two swapped colours still compile; keep the order of the
// signature. Fields without a parameter, such as precipitation and shadowColor, keep their
// defaults.
Environment look(Vec3 skyTop, Vec3 skyHorizon, Vec3 fogColor, float fogStart, float fogEnd,
                 Vec3 sunDirection, Vec3 sunColor, Vec3 ambientSky, Vec3 ambientGround) {
  Environment e;
  e.skyTop = skyTop;
  e.skyHorizon = skyHorizon;
  e.fogColor = fogColor;
  e.fogStart = fogStart;
  e.fogEnd = fogEnd;
  e.sunDirection = sunDirection;
  e.sunColor = sunColor;
  e.ambientSky = ambientSky;
  e.ambientGround = ambientGround;
  return e;
}

TrackTheme makeDesert() {
  TrackTheme t;
  t.name = "desert";
  t.look =
      look({0.28f, 0.52f, 0.9f}, {0.98f, 0.86f, 0.66f}, {0.96f, 0.84f, 0.66f}, 90.0f, 380.0f,
           {-0.45f, -0.8f, 0.35f}, {1.0f, 0.93f, 0.8f}, {0.55f, 0.6f, 0.72f}, {0.5f, 0.4f, 0.28f});
  t.palette = {rgb(240, 210, 150), rgb(226, 190, 128), rgb(206, 142, 92), rgb(168, 110, 70)};
  PropTable& p = t.props;
  p.nearCount = 260;
  // The shares are cumulative and must rise to 1: a draw below 0.45 gives a cactus, one from 0.45
  // up to 0.75 a rock (30%), and the rest shrubs (25%).
  p.near = {NearProp{PropKind::Cactus, 0.45f},
            NearProp{PropKind::Rock, 0.75f, rgb(186, 124, 84), 0.5f, 1.8f},
            NearProp{PropKind::Shrub, 1.0f, rgb(150, 140, 80)}};
  p.hills = 34;
  p.hill = HillKind::Dune;
  p.hillColor = rgb(234, 198, 134);
  p.horizon = 16;
  p.horizonKind = HorizonKind::Mesa;
  p.clouds = 7;
  p.cloudColor = rgb(255, 250, 242);
  return t;
}

TrackTheme makeMountain() {
  TrackTheme t;
  t.name = "mountain";
  t.look =
      look({0.22f, 0.48f, 0.88f}, {0.78f, 0.87f, 0.96f}, {0.74f, 0.83f, 0.92f}, 100.0f, 420.0f,
           {0.4f, -0.8f, 0.3f}, {1.0f, 0.97f, 0.9f}, {0.5f, 0.58f, 0.72f}, {0.3f, 0.36f, 0.25f});
  t.palette = {rgb(112, 170, 78), rgb(92, 148, 66), rgb(184, 138, 96), rgb(140, 104, 74)};
  PropTable& p = t.props;
  p.nearCount = 260;
  p.near = {NearProp{PropKind::Pine, 0.6f},
            NearProp{PropKind::Rock, 0.85f, rgb(128, 130, 134), 0.6f, 1.9f},
            NearProp{PropKind::Shrub, 1.0f, rgb(70, 130, 56)}};
  // The hill and horizon kinds are not set, so they stay Dome and Range.
  p.groves = 26;
  p.hills = 34;
  p.hillColor = rgb(96, 150, 70);
  p.horizon = 18;
  p.rockColor = rgb(112, 118, 136);
  p.snowLineMin = 0.62f;
  p.snowLineMax = 0.72f;
  p.clouds = 12;
  p.cloudColor = rgb(250, 252, 255);
  return t;
}

TrackTheme makeSnow() {
  TrackTheme t;
  t.name = "snow";
  t.look = look({0.45f, 0.6f, 0.82f}, {0.9f, 0.93f, 0.98f}, {0.88f, 0.91f, 0.96f}, 60.0f, 330.0f,
                {-0.3f, -0.7f, 0.45f}, {0.95f, 0.96f, 1.0f}, {0.62f, 0.68f, 0.8f},
                {0.55f, 0.58f, 0.62f});
  // Set after look(), whose result replaces the whole Environment and would wipe these two fields.
  t.look.precipitation.count = 900;
  t.look.shadowColor = {0.1f, 0.2f, 0.45f, 0.5f}; // blue shadows on the snow
  // A packed-snow track, a little bluer than the fresh snow around it.
  t.palette = {rgb(246, 248, 252), rgb(226, 234, 246), rgb(226, 232, 244), rgb(170, 190, 222)};
  PropTable& p = t.props;
  p.nearCount = 260;
  // The second entry already reaches 1, so 35% are rocks and the repeated third only fills the
  // array.
  p.near = {NearProp{PropKind::SnowyPine, 0.65f},
            NearProp{PropKind::Rock, 1.0f, rgb(170, 206, 232), 0.6f, 1.9f},
            NearProp{PropKind::Rock, 1.0f, rgb(170, 206, 232), 0.6f, 1.9f}};
  p.groves = 26;
  p.snowyGroves = true;
  p.hills = 34;
  p.hillColor = rgb(240, 244, 250);
  p.horizon = 18;
  p.rockColor = rgb(140, 154, 180);
  p.snowLineMin = 0.4f;
  p.snowLineMax = 0.5f;
  p.clouds = 14;
  p.cloudColor = rgb(236, 240, 248);
  return t;
}

// With every prop count left at zero, only the palette differs from the defaults.
TrackTheme makePlain() {
  TrackTheme t;
  t.name = "plain";
  t.palette = {rgb(120, 170, 90), rgb(110, 160, 84), rgb(190, 160, 120), rgb(150, 120, 90)};
  return t;
}

} // namespace

const TrackTheme& desertTheme() {
  static const TrackTheme t = makeDesert();
  return t;
}

const TrackTheme& mountainTheme() {
  static const TrackTheme t = makeMountain();
  return t;
}

const TrackTheme& snowTheme() {
  static const TrackTheme t = makeSnow();
  return t;
}

const TrackTheme& plainTheme() {
  static const TrackTheme t = makePlain();
  return t;
}

const TrackTheme& themeNamed(std::string_view name) {
  // The match is exact and case-sensitive. "plain" is not in the list but still resolves, through
  // the fallback that also takes empty or unknown names.
  for (const TrackTheme* t : {&desertTheme(), &mountainTheme(), &snowTheme()})
    if (t->name == name) return *t;
  return plainTheme();
}

} // namespace gallop::art
