#pragma once
// TrackPoint: a horse's tracker. Every frame it projects its object onto the active
// segment of the waypoint list (from the active waypoint to the next), keeps the projection
// in a marker object of its own, moves the active waypoint by one when the marker comes
// within 0.1 of an end of the segment, and hands a rank record to the rank board.

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/scene_object.h"

namespace gallop::game {

class TrackPoint : public ComponentOf<TrackPoint> {
public:
  bool ShowLine = false; // draw a debug line to the marker (debug overlay only)

  // The projection step and the waypoint step of the tracker's frame, in this order.
  void SetPosition();
  void SetActiveWaypoint();

  int activeWaypoint() const { return activeWaypointIndex; }
  float endDistance() const { return distanceToEndPoint; }
  SceneObject* marker() const { return trackPoint.get(); }

  // Makes the marker ahead of the first frame (start makes it for a tracker added later).
  void prepare() override;
  void start() override;
  void update() override;

private:
  Handle<SceneObject> trackPoint;      // the tracker marker, made before the first frame
  int activeWaypointIndex = 0;         // index of the active waypoint
  Vec3 lineStart{0.0f};                // position of the active waypoint
  Vec3 lineEnd{0.0f};                  // position of the next waypoint (or lineStart at the end)
  float distanceToEndPoint = 0.0f;     // marker to lineEnd
  float distanceToStartPoint = 0.0f;   // marker to lineStart
  float tempDistanceToEndPoint = 0.0f; // -1 whenever the active waypoint changes
  [[maybe_unused]] float tempActiveWaypoint = 0.0f; // kept as described; nothing reads it
};

} // namespace gallop::game
