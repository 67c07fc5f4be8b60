// Track scenery: nothing tall stands in or next to the lane except the two gates, chunks
// describe the mesh exactly, and an environment with broken numbers still builds a plain
// ground instead of hanging or filling memory.

#include "engine/render/track_scenery.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace gallop::render {
namespace {

Environment track(const char* theme, float minX, float maxX, float start, float finish, float run) {
  Environment env;
  env.theme = theme;
  env.hasTrack = true;
  env.laneMinX = minX;
  env.laneMaxX = maxX;
  env.startZ = start;
  env.finishZ = finish;
  env.runTargetZ = run;
  env.scenerySeed = 7;
  return env;
}

TEST(TrackScenery, PropsKeepClearOfTheLaneOnEveryTrack) {
  const Environment tracks[] = {track("desert", 250, 307, 730, 200, 180),
                                track("mountain", 760, 807, 730, 40, 20),
                                track("snow", 200, 255, 830, -25, -45)};
  for (const Environment& env : tracks) {
    SceneryMesh mesh;
    buildTrackScenery(env, mesh);
    ASSERT_FALSE(mesh.vertices.empty()) << env.theme;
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
    EXPECT_EQ(tall, 0) << env.theme;
    EXPECT_EQ(inLane, 0) << env.theme;

    // Chunks cover every vertex once, and each chunk's bounds hold its vertices.
    size_t covered = 0;
    for (const SceneryChunk& c : mesh.chunks) {
      ASSERT_LE(c.first + c.count, mesh.vertices.size());
      covered += c.count;
      for (size_t i = c.first; i < c.first + c.count; ++i) {
        const Vec3& p = mesh.vertices[i].position;
        ASSERT_TRUE(p.x >= c.bounds.min.x && p.x <= c.bounds.max.x && p.y >= c.bounds.min.y &&
                    p.y <= c.bounds.max.y && p.z >= c.bounds.min.z && p.z <= c.bounds.max.z);
      }
    }
    EXPECT_EQ(covered, mesh.vertices.size()) << env.theme;

    // The same seed dresses the same track.
    SceneryMesh again;
    buildTrackScenery(env, again);
    EXPECT_EQ(again.vertices.size(), mesh.vertices.size()) << env.theme;
  }
}

TEST(TrackScenery, BrokenTrackNumbersGiveAPlainGround) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  SceneryMesh plain;
  Environment none;
  buildTrackScenery(none, plain);
  ASSERT_FALSE(plain.vertices.empty());
  const Environment broken[] = {
      track("desert", nan, 307, 730, 200, 180),    track("desert", 250, 307, inf, 200, 180),
      track("snow", 250, 307, 730, -inf, 180),     track("desert", -1e7f, 1e7f, 730, 200, 180),
      track("mountain", 250, 307, 1e7f, -1e7f, 0), track("desert", 250, 250.5f, 730, 200, 180),
  };
  for (const Environment& env : broken) {
    std::string reason;
    EXPECT_FALSE(sceneryTrackUsable(env, &reason));
    EXPECT_FALSE(reason.empty());
    SceneryMesh mesh;
    buildTrackScenery(env, mesh);
    EXPECT_EQ(mesh.vertices.size(), plain.vertices.size());
  }
  // Bounds given the wrong way round are still a track.
  Environment swapped = track("desert", 307, 250, 180, 200, 730);
  EXPECT_TRUE(sceneryTrackUsable(swapped, nullptr));
  SceneryMesh mesh;
  buildTrackScenery(swapped, mesh);
  EXPECT_GT(mesh.vertices.size(), plain.vertices.size() * 10);
}

} // namespace
} // namespace gallop::render
