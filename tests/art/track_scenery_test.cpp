// Track scenery: nothing tall stands in or next to the lane except the two gates, chunks
// describe the mesh exactly, and an environment with broken numbers still builds a plain
// ground instead of hanging or filling memory.

#include "art/track_scenery.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace gallop::art {
namespace {

struct Dressed {
  const TrackTheme& theme;
  TrackLayout layout;
};

Dressed track(const char* theme, float minX, float maxX, float start, float finish, float run) {
  return {themeNamed(theme), TrackLayout{minX, maxX, start, finish, run, 7}};
}

TEST(TrackScenery, PropsKeepClearOfTheLaneOnEveryTrack) {
  const Dressed tracks[] = {track("desert", 250, 307, 730, 200, 180),
                            track("mountain", 760, 807, 730, 40, 20),
                            track("snow", 200, 255, 830, -25, -45)};
  for (const Dressed& d : tracks) {
    const TrackLayout& env = d.layout;
    const std::string_view theme = d.theme.name;
    ModelMesh mesh;
    buildTrackScenery(d.theme, env, mesh);
    ASSERT_FALSE(mesh.vertices.empty()) << theme;
    const float startGate = env.startZ + StartGateBehind;
    int tall = 0, inLane = 0;
    for (const Vertex& v : mesh.vertices) {
      const Vec3& p = v.position;
      // Far beyond the run target the view may end in mountains; the race never gets there.
      if (p.z < env.runTargetZ - 100.0f || p.z > env.startZ + 100.0f) continue;
      const bool nearGate = std::abs(p.z - startGate) < 4.0f || std::abs(p.z - env.finishZ) < 4.0f;
      if (nearGate) continue;
      // Within the clearance band beside the lane only the fences (1.12 m) may stand.
      if (p.x > env.laneMinX - SceneryClearance + 0.5f &&
          p.x < env.laneMaxX + SceneryClearance - 0.5f && p.y > 1.15f)
        ++tall;
      // Inside the lane there is only the flat track.
      if (p.x > env.laneMinX + 0.01f && p.x < env.laneMaxX - 0.01f && std::abs(p.y) > 0.01f)
        ++inLane;
    }
    EXPECT_EQ(tall, 0) << theme;
    EXPECT_EQ(inLane, 0) << theme;

    // Chunks cover every vertex once, and each chunk's bounds hold its vertices.
    size_t covered = 0;
    for (const ModelPart& c : mesh.parts) {
      ASSERT_LE(c.first + c.count, mesh.vertices.size());
      covered += c.count;
      for (size_t i = c.first; i < c.first + c.count; ++i) {
        const Vec3& p = mesh.vertices[i].position;
        ASSERT_TRUE(p.x >= c.bounds.min.x && p.x <= c.bounds.max.x && p.y >= c.bounds.min.y &&
                    p.y <= c.bounds.max.y && p.z >= c.bounds.min.z && p.z <= c.bounds.max.z);
      }
    }
    EXPECT_EQ(covered, mesh.vertices.size()) << theme;

    // The same seed dresses the same track.
    ModelMesh again;
    buildTrackScenery(d.theme, env, again);
    EXPECT_EQ(again.vertices.size(), mesh.vertices.size()) << theme;
  }
}

TEST(TrackScenery, BrokenTrackNumbersGiveAPlainGround) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  ModelMesh plain;
  buildTrackScenery(plainTheme(), TrackLayout{0, 0, 0, 0, 0, 1}, plain);
  ASSERT_FALSE(plain.vertices.empty());
  const Dressed broken[] = {
      track("desert", nan, 307, 730, 200, 180),    track("desert", 250, 307, inf, 200, 180),
      track("snow", 250, 307, 730, -inf, 180),     track("desert", -1e7f, 1e7f, 730, 200, 180),
      track("mountain", 250, 307, 1e7f, -1e7f, 0), track("desert", 250, 250.5f, 730, 200, 180),
  };
  for (const Dressed& d : broken) {
    std::string reason;
    EXPECT_FALSE(trackUsable(d.layout, &reason));
    EXPECT_FALSE(reason.empty());
    ModelMesh mesh;
    buildTrackScenery(d.theme, d.layout, mesh);
    EXPECT_EQ(mesh.vertices.size(), plain.vertices.size());
  }
  // Bounds given the wrong way round are still a track.
  const Dressed swapped = track("desert", 307, 250, 180, 200, 730);
  EXPECT_TRUE(trackUsable(swapped.layout, nullptr));
  ModelMesh mesh;
  buildTrackScenery(swapped.theme, swapped.layout, mesh);
  EXPECT_GT(mesh.vertices.size(), plain.vertices.size() * 10);
}

} // namespace
} // namespace gallop::art
