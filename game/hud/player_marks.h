#pragma once
// The player's marks on the boards. RankRowMarker highlights the player's own row on the
// live rank board (not the leader's). ResultsHeadline writes the results panel's headline
// with the player's place ("You finished 2nd!") and highlights the player's row.

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/standings/stats.h"

#include <string>
#include <vector>

namespace gallop::game {

// Colours of a row that is the player's and of one that is not.
struct RowLook {
  Vec4 ownText{1.0f, 0.82f, 0.2f, 1.0f}; // the player's row
  Vec4 otherText{1.0f, 1.0f, 1.0f, 1.0f};
  Vec4 ownBack{0.98f, 0.8f, 0.2f, 0.35f}; // row background
  Vec4 otherBack{1.0f, 1.0f, 1.0f, 0.07f};
};

// The size a row's text keeps while it fits on one line, and the width it must fit in: a
// long horse name shrinks its row rather than breaking it onto lines below.
struct RowFit {
  float fontSize = 0.0f; // reference pixels; 0 leaves the size alone
  float width = 0.0f;    // reference pixels
};

// The font size at which `text` fits `fit.width` (bold mixed case runs about 0.68 em a
// character), never above fit.fontSize.
float fittedSize(const std::string& text, const RowFit& fit);

// Shrinks each row of `rows` to fit (nothing when fit.fontSize is 0).
void fitRows(std::vector<Handle<Text>>& rows, const RowFit& fit);

class RankRowMarker : public ComponentOf<RankRowMarker> {
public:
  std::vector<Handle<Text>> rows;   // rank texts, place 1 first
  std::vector<Handle<Image>> backs; // their row backgrounds (may be fewer, or none)
  std::string slot = "0";           // the rank record name of the player's horse
  RowLook look;
  RowFit fit; // rows shrink to one line

  void lateUpdate() override;
};

class ResultsHeadline : public ComponentOf<ResultsHeadline> {
public:
  Handle<Stats> stats;              // the results board
  Handle<Text> headline;            // "You finished 2nd!"
  std::vector<Handle<Text>> rows;   // the place rows' name texts, place 1 first
  std::vector<Handle<Image>> backs; // their backgrounds
  std::string identity = "HORSE";   // the results identity of the player's horse
  RowLook look;
  RowFit fit; // name rows shrink to one line

  // Makes room for the headline ahead of the first frame, so writing it allocates nothing.
  void prepare() override;
  void update() override;

  // "1st", "2nd", "3rd", "4th" ... for a place from 1.
  static std::string ordinal(int place);

private:
  int shown_ = -1; // the place the texts show (0: not placed yet)
};

} // namespace gallop::game
