#pragma once
// boost: the booster placer. Over the first frames of a track scene it places one booster
// per frame at a random whole-numbered spot within the track's lane band, at height 3:
// limit + 1 of them (7 on "sand", 10 on "mountain", 13 on "snow"). On a scene that is no
// track it places a single booster at the position its fields hold (the origin).

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"

namespace gallop::game::track {

// One row of the booster table, by build index.
struct BoostRange {
  int buildIndex; // 2 "sand", 3 "mountain", 4 "snow"
  int xMin, xMax; // inclusive range of x
  int zMin, zMax; // inclusive range of z
  int limit;      // last placement number (placements 0..limit)
};

class boost : public ComponentOf<boost> {
public:
  static constexpr int Height = 3;   // y of every booster
  static const BoostRange Ranges[3]; // the three tracks
  // The row of a build index, or nullptr for a scene that is no track.
  static const BoostRange* rangeFor(int buildIndex);

  int row = 0;                // x of the next booster, drawn every frame
  int column = 0;             // z of the next booster, drawn every frame
  int height = 0;             // y of the next booster: 3 on every track
  Handle<SceneObject> boost1; // setting: the booster template (tag "Boost")
  int limit = 0;              // last placement number of the track (6, 9, 12); 0 at start
  // Placements counted so far, from 0, +1 every frame. (The name hides Component::start,
  // so this placer initialises in awake, which runs just before the first frame.)
  int start = 0;
  int placed = 0; // boosters placed so far (for the run report)

  // --- callbacks ------------------------------------------------------------------------
  // Makes the copies of the booster template that this track will place.
  void prepare() override;
  void awake() override;
  void update() override;

private:
  bool warned_ = false; // the missing template was reported
};

} // namespace gallop::game::track
