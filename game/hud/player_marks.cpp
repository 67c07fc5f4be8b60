/*
 * Colours the player's row on two boards and shrinks long rows to one line. Both components share
 * paintRows and fitRows: RankRowMarker repaints in every lateUpdate from the row RankManager
 * reports, while ResultsHeadline searches places 1 to 6 for its identity and rewrites the headline
 * and colours only when the place changes.
 */
#include "game/hud/player_marks.h"

#include "engine/ui/utf8.h"
#include "game/standings/rank_manager.h"

#include <algorithm>

namespace gallop::game {

namespace {

// own counts from 0; -1 matches no row, so all of them get the other look.
void paintRows(std::vector<Handle<Text>>& rows, std::vector<Handle<Image>>& backs, int own,
               const RowLook& look) {
  for (size_t k = 0; k < rows.size(); ++k)
    if (Text* t = rows[k].get())
      t->color = static_cast<int>(k) == own ? look.ownText : look.otherText;
  for (size_t k = 0; k < backs.size(); ++k)
    if (Image* b = backs[k].get())
      b->color = static_cast<int>(k) == own ? look.ownBack : look.otherBack;
}

} // namespace

void fitRows(std::vector<Handle<Text>>& rows, const RowFit& fit) {
  if (fit.fontSize <= 0.0f) return;
  for (Handle<Text>& row : rows)
    if (Text* t = row.get()) {
      t->wrap = false;
      // The size is worked out from fit.fontSize, not the current size, so a row grows back when
      // its text gets shorter.
      t->fontSize = fittedSize(t->text, fit);
    }
}

float fittedSize(const std::string& text, const RowFit& fit) {
  constexpr float Em = 0.68f;
  const size_t glyphs = utf8::count(text);
  if (glyphs == 0) return fit.fontSize;
  // With width 136 and font size 20, ten glyphs keep size 20 and twenty shrink to 10.
  return std::min(fit.fontSize, fit.width / (Em * static_cast<float>(glyphs)));
}

void RankRowMarker::lateUpdate() {
  const RankManager* board = RankManager::instance.get();
  paintRows(rows, backs, board ? board->rowOf(slot) : -1, look);
  fitRows(rows, fit);
}

std::string ResultsHeadline::ordinal(int place) {
  // The tens digit keeps the teens on "th": 11 gives "11th", while 21 gives "21st".
  const int tens = (place / 10) % 10, ones = place % 10;
  const char* suffix = "th";
  if (tens != 1 && ones == 1) suffix = "st";
  if (tens != 1 && ones == 2) suffix = "nd";
  if (tens != 1 && ones == 3) suffix = "rd";
  return std::to_string(place) + suffix;
}

void ResultsHeadline::prepare() {
  if (Text* t = headline.get()) t->text.reserve(32);
}

void ResultsHeadline::update() {
  const Stats* board = stats.get();
  if (!board) return;
  fitRows(rows, fit); // names are written as the horses finish
  int place = 0;
  for (int k = 1; k <= 6 && place == 0; ++k)
    if (board->identityAt(k) == identity) place = k;
  // shown_ starts at -1, so the first pass with place 0 still clears the headline and paints the
  // rows.
  if (place == shown_) return;
  shown_ = place;
  if (Text* t = headline.get()) {
    // Written in place, in the room made for it.
    t->text.clear();
    if (place > 0) t->text.append("You finished ").append(ordinal(place)).append("!");
  }
  paintRows(rows, backs, place - 1, look);
}

} // namespace gallop::game
