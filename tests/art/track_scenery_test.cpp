// Track scenery: nothing tall stands in or next to the lane except the two gates, chunks
// describe the mesh exactly, and an environment with broken numbers still builds a plain
// ground instead of hanging or filling memory.

#include "art/track_scenery.h"

#include "art/scenery_parts.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <vector>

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

// The ground drawn near the camera and its coarse copy drawn further out both cover the
// whole lane and its verges (no holes as a chunk changes its detail), and the coarse copy
// of the scenery is much lighter than the detailed one.
TEST(TrackScenery, GroundHasNoHolesAtEitherDetailAndFarPropsAreLighter) {
  for (const Dressed& d :
       {track("desert", 250, 307, 730, 200, 180), track("mountain", 760, 807, 730, 40, 20)}) {
    ModelMesh mesh;
    buildTrackScenery(d.theme, d.layout, mesh);
    size_t nearTriangles = 0, farTriangles = 0;
    for (const ModelPart& p : mesh.parts) {
      if (p.shownUntil < 1e29f) nearTriangles += p.count / 3;
      if (p.shownFrom > 0.0f) farTriangles += p.count / 3;
    }
    EXPECT_GT(nearTriangles, 0u);
    EXPECT_LT(farTriangles * 2, nearTriangles) << d.theme.name;

    // Ground triangles (flat at y = 0) shown at `distance`, as 2D triangles.
    auto groundAt = [&](float distance) {
      std::vector<std::array<Vec2, 3>> tris;
      for (const ModelPart& p : mesh.parts) {
        if (p.distant || distance < p.shownFrom || distance >= p.shownUntil) continue;
        for (size_t i = p.first; i + 2 < p.first + p.count; i += 3) {
          const Vec3 &a = mesh.vertices[i].position, &b = mesh.vertices[i + 1].position,
                     &c = mesh.vertices[i + 2].position;
          if (std::abs(a.y) + std::abs(b.y) + std::abs(c.y) > 1e-4f) continue;
          tris.push_back({Vec2(a.x, a.z), Vec2(b.x, b.z), Vec2(c.x, c.z)});
        }
      }
      return tris;
    };
    auto covered = [](const std::vector<std::array<Vec2, 3>>& tris, Vec2 q) {
      for (const auto& t : tris) {
        auto side = [&](Vec2 a, Vec2 b) {
          return (b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x);
        };
        const float s0 = side(t[0], t[1]), s1 = side(t[1], t[2]), s2 = side(t[2], t[0]);
        if ((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0)) return true;
      }
      return false;
    };
    for (const float distance : {0.0f, 500.0f}) {
      const auto tris = groundAt(distance);
      int holes = 0;
      for (float z = d.layout.runTargetZ; z <= d.layout.startZ; z += 7.3f)
        for (float x = d.layout.laneMinX - 20.0f; x <= d.layout.laneMaxX + 20.0f; x += 1.7f)
          holes += !covered(tris, {x, z});
      for (float z = d.layout.runTargetZ - 300.0f; z <= d.layout.startZ; z += 13.1f)
        for (float x = d.layout.laneMinX - 400.0f; x <= d.layout.laneMaxX + 400.0f; x += 9.7f)
          holes += !covered(tris, {x, z});
      EXPECT_EQ(holes, 0) << d.theme.name << " seen from " << distance << " m";

      // Cells of the land beside each other meet corner to corner: no corner of one lies
      // inside an edge of another, where a crack would open on screen. (The lane's own edges
      // are left out: the lane is cut finer along the track than the land beside it.)
      std::map<float, std::vector<float>> cornersAlong; // x -> z of every corner on that line
      for (const auto& t : tris)
        for (const Vec2& v : t)
          cornersAlong[v.x].push_back(v.y);
      int inside = 0;
      for (const auto& t : tris)
        for (int e = 0; e < 3; ++e) {
          const Vec2 a = t[static_cast<size_t>(e)], b = t[static_cast<size_t>((e + 1) % 3)];
          if (a.x != b.x || a.x == d.layout.laneMinX || a.x == d.layout.laneMaxX) continue;
          for (float z : cornersAlong[a.x])
            inside += z > std::min(a.y, b.y) + 0.01f && z < std::max(a.y, b.y) - 0.01f;
        }
      EXPECT_EQ(inside, 0) << d.theme.name << " seen from " << distance << " m";
    }
  }
}

// Near the camera the ground is cut finer than far from it, chunk by chunk: each chunk's
// fine and coarse copies of the ground cover the same land, so wherever the camera stands
// and whichever copy each chunk shows, no gap opens between chunks.
TEST(TrackScenery, FineAndCoarseGroundOfAChunkCoverTheSameLand) {
  using namespace scenery;
  for (const Dressed& d :
       {track("desert", 250, 307, 730, 200, 180), track("snow", 200, 255, 830, -25, -45)}) {
    ModelMesh mesh;
    buildTrackScenery(d.theme, d.layout, mesh);
    // Per copy: the flat ground's extent on the map and its area, by where it lies.
    using Extent = std::array<float, 4>;
    std::map<Extent, double> fine, coarse;
    for (const ModelPart& p : mesh.parts) {
      const bool isFine = p.shownFrom == 0.0f && p.shownUntil == LaneDetailDistance;
      const bool isCoarse = p.shownFrom == LaneDetailDistance && p.shownUntil > 1e29f;
      if (p.distant || (!isFine && !isCoarse)) continue;
      Extent e{1e9f, 1e9f, -1e9f, -1e9f};
      double area = 0.0;
      for (size_t i = p.first; i + 2 < p.first + p.count; i += 3) {
        const Vec3 &a = mesh.vertices[i].position, &b = mesh.vertices[i + 1].position,
                   &c = mesh.vertices[i + 2].position;
        if (std::abs(a.y) + std::abs(b.y) + std::abs(c.y) > 1e-4f) continue;
        area += 0.5 * std::abs((b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z));
        for (const Vec3* v : {&a, &b, &c})
          e = {std::min(e[0], v->x), std::min(e[1], v->z), std::max(e[2], v->x),
               std::max(e[3], v->z)};
      }
      if (area > 0.0) (isFine ? fine : coarse)[e] += area;
    }
    EXPECT_GT(fine.size(), 10u) << d.theme.name;
    EXPECT_EQ(fine.size(), coarse.size()) << d.theme.name;
    for (const auto& [extent, area] : fine) {
      const auto it = coarse.find(extent);
      ASSERT_NE(it, coarse.end()) << d.theme.name << ": a chunk has no coarse ground at "
                                  << extent[0] << ", " << extent[1];
      EXPECT_NEAR(it->second, area, area * 1e-4) << d.theme.name;
    }
  }
}

// The scenery leaves out triangles no race camera sees: every triangle that a camera over
// the lane, anywhere from behind the start to the run target and looking down the track,
// sees from the front is kept, whichever way the track runs.
TEST(TrackScenery, LeftOutTrianglesAreNeverSeenFromTheRace) {
  using namespace scenery;
  const Track tracks[] = {{250, 307, 730, 200, 180, 770, 120},  // toward -z, as every track
                          {250, 307, 180, 710, 730, 770, 120}}; // toward +z
  for (const Track& t : tracks) {
    const bool towardMinusZ = t.runZ < t.startZ;
    Chunks kept, all;
    for (Chunks* c : {&kept, &all}) {
      MeshBuilder& m = c->at(240, 500, Vec3(1));
      m.sphere({240, 1, 500}, {2, 1.5f, 2}, 1);           // a rock beside the lane
      m.box({248.9f, 0, 499.9f}, {249.1f, 1.1f, 500.1f}); // a fence post
      m.cylinder({330, 0, 600}, 1.0f, 0.0f, 8.0f, 7);     // a pine across the lane
      MeshBuilder& far = c->at(-300, -400, Vec3(1));
      far.sphere({-300, 50, -400}, {150, 100, 150}, 1); // a mountain at one end
      far.sphere({400, 220, 1300}, {60, 25, 45}, 1);    // a cloud puff at the other
    }
    ModelMesh culled, full;
    kept.flatten(culled, false, viewRegion(t));
    all.flatten(full, false, ViewRegion{});
    ASSERT_FALSE(culled.vertices.empty());
    EXPECT_LT(culled.vertices.size() * 10, full.vertices.size() * 7); // over 30 % left out

    using Key = std::array<float, 9>;
    auto key = [](const Vertex* v) {
      return Key{v[0].position.x, v[0].position.y, v[0].position.z,
                 v[1].position.x, v[1].position.y, v[1].position.z,
                 v[2].position.x, v[2].position.y, v[2].position.z};
    };
    std::set<Key> keptTriangles;
    for (size_t i = 0; i + 2 < culled.vertices.size(); i += 3)
      keptTriangles.insert(key(&culled.vertices[i]));
    const float behind = towardMinusZ ? 31.0f : -31.0f; // the start camera, behind the start
    const float z0 = std::min(t.runZ, t.startZ + behind), z1 = std::max(t.runZ, t.startZ + behind);
    int missing = 0;
    for (float x : {t.minX - 0.2f, t.midX(), t.maxX + 0.2f})
      for (float y : {3.0f, 7.0f, 20.0f, 34.0f})
        for (float z = z0; z <= z1; z += 25.0f) {
          const Vec3 cam{x, y, z};
          for (size_t i = 0; i + 2 < full.vertices.size(); i += 3) {
            const Vec3 &a = full.vertices[i].position, &b = full.vertices[i + 1].position,
                       &c = full.vertices[i + 2].position;
            const bool ahead = towardMinusZ ? std::min({a.z, b.z, c.z}) < cam.z
                                            : std::max({a.z, b.z, c.z}) > cam.z;
            const bool front = glm::dot(glm::cross(b - a, c - a), cam - a) > 0.0f;
            if (ahead && front && !keptTriangles.count(key(&full.vertices[i]))) ++missing;
          }
        }
    EXPECT_EQ(missing, 0) << (towardMinusZ ? "toward -z" : "toward +z");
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
