#pragma once
// GameScroller: an endless horizontal carousel of buttons. Whenever the player is not
// dragging it, it eases the row so the button nearest the centre marker sits on it; a
// button that drifts more than 880 units to one side of the centre moves to the other end
// of the row, so the row never runs out. Positions are canvas reference units.

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"
#include "engine/ui/rect_transform.h"

#include <vector>

namespace gallop::game {

class GameScroller : public ComponentOf<GameScroller> {
public:
  // How far from the centre (reference units) a button may drift before it changes ends.
  static constexpr float RepositionDistance = 880.0f;

  // --- settings -------------------------------------------------------------------------
  Handle<RectTransform> panel;           // the scrolling content; its anchored x is the offset
  std::vector<Handle<SceneObject>> bttn; // the buttons inside `panel`, left to right
  Handle<RectTransform> center;          // the marker the carousel snaps to
  int startButton = 4;                   // number of the button shown first

  // --- state ----------------------------------------------------------------------------
  std::vector<float> distance;       // per button: distance from the centre marker
  std::vector<float> distReposition; // per button: centre x minus button x
  bool dragging = false;             // true while the player drags the carousel
  int bttnDistance = 0;              // spacing of neighbouring buttons
  int minButtonNum = 0;              // the button nearest the centre marker
  int bttnLength = 0;                // number of buttons

  // --- operations -----------------------------------------------------------------------
  // The player starts (ends) dragging the carousel.
  void StartDrag();
  void EndDrag();
  // Eases the panel one step toward anchored x `position`: the fraction frame time × 5 of
  // the gap, clamped to 0..1, so it never overshoots.
  void LerpToBttn(float position);

  // --- callbacks ------------------------------------------------------------------------
  // Counts the buttons, measures their spacing and places the panel at the start offset.
  // With fewer than two buttons the carousel stays still (logged once).
  void start() override;
  // Measures every button, moves far ones to the other end, picks the nearest and, unless
  // dragging, eases it onto the centre.
  void update() override;
  // "StartDrag", "EndDrag".
  bool invoke(std::string_view method) override;

private:
  RectTransform* rectOf(int i) const;
  bool usable_ = false; // two buttons or more, panel and centre present
};

} // namespace gallop::game
