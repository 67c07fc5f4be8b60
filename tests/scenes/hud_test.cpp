// The race HUD on the real sand track: name labels never overlap each other or the rank
// board, the player's own row is marked on both boards (not the leader's), and the results
// headline names the player's place.

#include "engine/runtime/engine.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/autopilot/autopilot.h"
#include "game/hud/name_labels.h"
#include "game/hud/player_marks.h"
#include "game/race/movement.h"
#include "scenes/build_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace gallop;
using namespace gallop::game;

namespace {

// Plays the sand track with the autopilot and reads the HUD components back out of the active
// scene. `Race` loads the scene, `run` advances it in frames of 1/60 s, and `one` fetches the
// component under test. Label boxes are cut down to their text by `textRect` and compared by
// `overlaps`, for which boxes that merely touch are apart. The last two tests run no race: one
// fits rows on a bare scene, the other calls `ordinal` directly.
bool overlaps(const UiRect& a, const UiRect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// The part of a label's box its text covers (as NameLabels measures it).
UiRect textRect(const Text& t) {
  // The scale is the width on screen over the laid-out width: a box 200 wide shown at 300 gives
  // 1.5. Ten characters at font size 20 then cover 10 * 20 * 0.56 * 1.5 = 168, centred in the box
  // and never wider than it.
  const UiRect box = t.object().get<RectTransform>()->screenRect();
  const float scale = box.w / t.object().get<RectTransform>()->sizeDelta.x;
  const float w = std::min(box.w, static_cast<float>(t.text.size()) * t.fontSize * 0.56f * scale);
  const float h = t.fontSize * 1.15f * scale;
  return {box.x + (box.w - w) * 0.5f, box.y + (box.h - h) * 0.5f, w, h};
}

struct Race {
  Engine e;
  Race(int width, int height) {
    // Seed and screen size go in before the load, so that building the scene already sees them.
    e.random.seed(1);
    e.screenWidth = width;
    e.screenHeight = height;
    scenes::registerBuildList(e.scenes, scenes::SceneConfig{});
    EXPECT_TRUE(e.scenes.loadNow(2));
    SceneObject& p = e.scenes.active().create("Autopilot");
    p.add<Autopilot>();
  }
  void run(float seconds) {
    // The step count is cut to a whole number: 0.5 s gives 30 steps, and zero gives none.
    for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i) {
      e.input.beginFrame();
      e.step(1.0f / 60.0f);
    }
  }
  // Returns the first match in the active scene, or null when there is none, so callers assert
  // before use.
  template <class T> T* one() {
    std::vector<T*> all;
    e.scenes.active().componentsOf(all);
    return all.empty() ? nullptr : all.front();
  }
};

// The pair is the screen's width and height.
class NameLabelsOnScreen : public ::testing::TestWithParam<std::pair<int, int>> {};

} // namespace

TEST_P(NameLabelsOnScreen, ShownLabelsKeepApartAndOffTheRankBoard) {
  Race race(GetParam().first, GetParam().second);
  NameLabels* layout = race.one<NameLabels>();
  ASSERT_NE(layout, nullptr);
  const UiRect board = layout->avoid.get()->screenRect();
  int checked = 0;
  // The start (all six abreast), the countdown's end and the field strung out.
  for (float at : {0.5f, 3.5f, 4.0f, 8.0f, 14.0f}) {
    // The listed times count from the start of the run while `run` takes a duration, so the time
    // already spent is subtracted: from 0.5 s to 3.5 s it runs about 3 s. Unscaled time is used
    // because the countdown holds the time scale at 0.
    race.run(at - race.e.time.unscaledTime > 0 ? at - static_cast<float>(race.e.time.unscaledTime)
                                               : 0.0f);
    std::vector<UiRect> shown;
    for (size_t i = 0; i < layout->labels.size(); ++i) {
      const Text* t = layout->labels[i].get();
      ASSERT_NE(t, nullptr);
      if (i == 0) {
        EXPECT_GT(t->color.a, 0.9f) << "the player's label always shows";
      }
      if (t->color.a < 0.05f) continue;
      const UiRect r = textRect(*t);
      if (r.x < -500.0f) continue; // behind the camera
      EXPECT_FALSE(overlaps(r, board)) << "label " << i << " at " << at << " s";
      for (const UiRect& other : shown)
        EXPECT_FALSE(overlaps(r, other) && t->color.a > 0.5f) << "label " << i << " at " << at;
      // Two labels count as colliding only when both are above half opacity. A fainter one, from
      // 0.05 up, may cross another label but still has to stay off the board.
      if (t->color.a > 0.5f) shown.push_back(r);
      ++checked;
    }
  }
  // Without this floor the test would pass even if every label had been skipped.
  EXPECT_GT(checked, 10);
}

INSTANTIATE_TEST_SUITE_P(Screens, NameLabelsOnScreen,
                         ::testing::Values(std::pair{1280, 720}, std::pair{2400, 1080},
                                           std::pair{1024, 768}));

TEST(PlayerMarks, OwnRowNotTheLeadersAndTheHeadlineNamesThePlace) {
  Race race(1280, 720);
  race.run(12.0f);
  const RankRowMarker* marker = race.one<RankRowMarker>();
  ASSERT_NE(marker, nullptr);
  const std::string name = "player 0"; // the player's stored name (the default)
  for (size_t k = 0; k < marker->rows.size(); ++k) {
    const Text* t = marker->rows[k].get();
    // The player's row is the one that ends with the name: in "1. player 0" the comparison starts
    // at 11 - 8 = 3. The length check comes first because the unsigned subtraction would wrap on a
    // shorter text.
    const bool own = t->text.size() > name.size() &&
                     t->text.compare(t->text.size() - name.size(), name.size(), name) == 0;
    EXPECT_EQ(t->color, own ? marker->look.ownText : marker->look.otherText) << t->text;
    EXPECT_FALSE(t->wrap) << "a long name shrinks its row instead of breaking it";
  }

  race.run(60.0f);
  ResultsHeadline* results = race.one<ResultsHeadline>();
  ASSERT_NE(results, nullptr);
  // Place 0 means that no row holds the player, which the assertion below reports.
  int place = 0;
  for (int k = 1; k <= 6; ++k)
    if (results->stats.get()->identityAt(k) == "HORSE") place = k;
  ASSERT_GT(place, 0) << "the autopilot finishes";
  EXPECT_EQ(results->headline.get()->text, "You finished " + ResultsHeadline::ordinal(place) + "!");
  for (int k = 1; k <= 6; ++k)
    EXPECT_EQ(results->backs[static_cast<size_t>(k - 1)].get()->color,
              k == place ? results->look.ownBack : results->look.otherBack);
}

TEST(PlayerMarks, LongNamesShrinkTheirRowToOneLine) {
  const RowFit fit{26.0f, 220.0f};
  struct Case {
    std::string text;
    bool shrinks;
  };
  // Each \xC3\x89 is one É in UTF-8, so the last row has 23 letters in 26 bytes. The literal is
  // split after the escape because the c of "clair" is a hex digit and would be read as part of
  // it.
  const std::vector<Case> cases = {
      {"", false},
      {"1. player 0", false},
      {"6. Thunderhoof the ", true},
      {"6. \xC3\x89"
       "clair \xC3\x89"
       "clair \xC3\x89"
       "clair",
       true}, // counted in letters, not bytes
  };
  Engine e;
  SceneObject& board = e.scenes.active().create("Board");
  std::vector<Handle<Text>> rows;
  for (const Case& c : cases) {
    Text& t = board.addChild("Row").add<Text>();
    t.text = c.text;
    t.fontSize = 26.0f;
    rows.emplace_back(&t);
  }
  fitRows(rows, fit);
  for (size_t k = 0; k < cases.size(); ++k) {
    const Text& t = *rows[k].get();
    SCOPED_TRACE(cases[k].text);
    EXPECT_FALSE(t.wrap);
    if (!cases[k].shrinks) {
      EXPECT_FLOAT_EQ(t.fontSize, fit.fontSize);
      continue;
    }
    EXPECT_LT(t.fontSize, fit.fontSize);
    EXPECT_GT(t.fontSize, 12.0f) << "still readable";
  }
  // The accented row has as many letters as a plain one of the same look.
  EXPECT_FLOAT_EQ(rows[3].get()->fontSize, fittedSize("6. Eclair Eclair Eclair", fit));
}

TEST(PlayerMarks, OrdinalsReadAsWords) {
  // 11 to 13 take "th" in spite of their last digit, while 21, 22 and 103 follow it again.
  const std::pair<int, const char*> cases[] = {
      {1, "1st"},   {2, "2nd"},   {3, "3rd"},   {4, "4th"},   {6, "6th"},    {11, "11th"},
      {12, "12th"}, {13, "13th"}, {21, "21st"}, {22, "22nd"}, {103, "103rd"}};
  for (const auto& [n, text] : cases)
    EXPECT_EQ(ResultsHeadline::ordinal(n), text);
}
