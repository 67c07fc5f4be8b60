#include "game/standings/track_point.h"

#include "engine/runtime/engine.h"
#include "game/standings/icon_manager.h"
#include "game/standings/player.h"
#include "game/standings/rank_manager.h"
#include "game/standings/waypoints_manager.h"

#include <algorithm>

namespace gallop::game {

namespace {
// Both thresholds compare the single-precision distance with 0.1 in double precision, so a
// distance equal to the float nearest 0.1 (slightly above it) does not count.
constexpr double Threshold = 0.1;
} // namespace

void TrackPoint::prepare() { start(); }

void TrackPoint::start() {
  if (trackPoint) return; // made by prepare
  SceneObject& m = object().scene().create("TrackPoint_" + object().name());
  trackPoint.reset(&m);
  IconManager::SetIcon(m, IconManager::Icon::DiamondPurple);
}

void TrackPoint::SetPosition() {
  WaypointsManager* list = WaypointsManager::instance.get();
  const auto& w = list->waypoints;
  const int n = static_cast<int>(w.size());
  // A list that shrank below the active index keeps the tracker on its last waypoint.
  activeWaypointIndex = std::clamp(activeWaypointIndex, 0, n - 1);
  const int i = activeWaypointIndex;
  SceneObject* a = w[static_cast<size_t>(i)].get();
  lineStart = a ? a->position() : lineStart;
  lineEnd = lineStart;
  if (i < n - 1)
    if (SceneObject* b = w[static_cast<size_t>(i + 1)].get()) lineEnd = b->position();

  Vec3 d = lineStart - lineEnd;
  float len = glm::length(d);
  d = len > 0.0f ? d / len : Vec3(0.0f);
  Vec3 p = object().position();
  Vec3 projected = lineStart + d * glm::dot(p - lineStart, d);
  Vec3 placed{
      std::clamp(projected.x, std::min(lineStart.x, lineEnd.x), std::max(lineStart.x, lineEnd.x)),
      projected.y,
      std::clamp(projected.z, std::min(lineStart.z, lineEnd.z), std::max(lineStart.z, lineEnd.z))};
  if (SceneObject* m = trackPoint.get()) m->setPosition(placed);
}

void TrackPoint::SetActiveWaypoint() {
  const int n = static_cast<int>(WaypointsManager::instance->waypoints.size());
  Vec3 m = trackPoint ? trackPoint->position() : lineStart;
  distanceToEndPoint = distance(m, lineEnd);
  distanceToStartPoint = distance(m, lineStart);
  if (static_cast<double>(distanceToEndPoint) <= Threshold) {
    if (activeWaypointIndex < n - 1) {
      tempDistanceToEndPoint = -1.0f;
      ++activeWaypointIndex;
    }
  } else if (static_cast<double>(distanceToStartPoint) <= Threshold) {
    if (activeWaypointIndex >= 1) {
      tempDistanceToEndPoint = -1.0f;
      --activeWaypointIndex;
    }
  }
}

void TrackPoint::update() {
  WaypointsManager* list = WaypointsManager::instance.get();
  if (!list || list->IsReached || list->waypoints.empty()) return;
  SetPosition();
  SetActiveWaypoint();
  if (RankManager* board = RankManager::instance.get()) {
    Player record;
    record.name = object().name();
    record.activeWaypointIndex = activeWaypointIndex;
    record.distanceToWaypoint = distanceToEndPoint;
    board->SetRank(std::move(record));
  }
  // ShowLine: the debug line belongs to a development overlay; the game view shows nothing.
}

} // namespace gallop::game
