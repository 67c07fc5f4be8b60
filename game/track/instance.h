#pragma once
// Instance: the obstacle placer. Over the first frames of a track scene it puts one
// obstacle on each of the track's columns (6 on "sand", 9 on "mountain", 12 on "snow"),
// one column per frame, on one of the column's three candidate points drawn at random
// ("Point" + column + row, e.g. "Point42"), with the kind of obstacle fixed per column.
// The class keeps its historical name, so it lives in its own namespace.

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"

#include <string>

namespace gallop::game::track {

class Instance : public ComponentOf<Instance> {
public:
  // Rows (lanes) per column, and the most columns a track has.
  static constexpr int Rows = 3;
  static constexpr int MaxColumns = 12;

  // --- state ----------------------------------------------------------------------------
  std::string subject;       // name of the latest candidate point, "Point" + column + row
  int row = 0;               // lane drawn for the latest placement, 1 to 3
  int column = 0;            // next column to fill; 1 at start, +1 every frame
  Handle<SceneObject> point; // candidate point of the latest placement ("Point13" at start)

  // --- settings: the obstacle templates, one per column kind ----------------------------
  Handle<SceneObject> tree;   // column 1
  Handle<SceneObject> cart1;  // column 2
  Handle<SceneObject> cart2;  // column 3
  Handle<SceneObject> borrow; // column 4
  Handle<SceneObject> hay;    // column 5
  Handle<SceneObject> wagon;  // column 6
  Handle<SceneObject> piller; // columns 7 and 10
  Handle<SceneObject> rock;   // columns 8 and 11
  Handle<SceneObject> jar;    // columns 9 and 12

  int level = 0;  // the track's build index (2, 3 or 4); 0 until a track is recognised
  int placed = 0; // obstacles placed so far (for the run report)

  // The template field of a column (1 to 12), or nullptr outside that range.
  const Handle<SceneObject>* columnTemplate(int c) const;

  // --- callbacks ------------------------------------------------------------------------
  // Makes the copies of the templates that this track's columns will place.
  void prepare() override;
  void start() override;
  void update() override;
};

} // namespace gallop::game::track
