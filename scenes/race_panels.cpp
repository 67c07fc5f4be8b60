/*
 * Builds the interface of a race scene in code: the game panel with its buttons and rank board,
 * the touch arrows, the countdown, and the pause, fail, results and loading panels. The builders
 * run one after another on a shared RaceUi and leave handles to what they make in GameManager,
 * RaceKeys, Countdown and the standings components, which work the widgets afterwards. The horses
 * must already be in the scene, since name labels and trackers are attached to them. Object names
 * matter as well, because the race effects and music switches later look up several of these
 * panels and labels by name.
 */
#include "scenes/race_panels.h"

#include "scenes/track_dressing.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/prefs/prefs.h"
#include "engine/runtime/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/touch_controls.h"
#include "game/hud/name_labels.h"
#include "game/hud/player_marks.h"
#include "game/race/countdown.h"
#include "game/race/game_manager.h"
#include "game/race/race_keys.h"
#include "game/standings/player_names.h"
#include "game/standings/rank_manager.h"
#include "game/standings/stats.h"
#include "game/standings/track_point.h"
#include "game/standings/waypoints_manager.h"
#include "game/state/keys.h"
#include "scenes/track_dressing.h"
#include "scenes/ui_kit.h"

namespace gallop::scenes {

namespace {

using game::GameManager;
namespace pal = palette;

// A centred dialog card on a full-screen shade that blocks the race view behind it.
SceneObject& dialog(SceneObject& canvas, const char* panelName, Vec2 size, Vec4 shade,
                    SceneObject*& card, Vec2 offset = {0, 0}) {
  // The shade fills the canvas and the card is its child, so switching the returned panel on or
  // off takes the card with it. The caller puts its widgets on `card`, which is set here before
  // the return.
  SceneObject& p = panel(canvas, panelName, fill(), shade, 0.0f);
  card = &panel(p, "Card", at({0.5f, 0.5f}, offset, size), pal::PanelSolid, 28.0f);
  return p;
}

// Buttons call the registered controller, as the race buttons do.
std::function<void()> call(void (GameManager::*op)()) {
  // The controller is looked up at each press instead of being captured, so the button holds no
  // reference to it. With no controller registered, a press does nothing.
  return [op] {
    if (GameManager* g = GameManager::Instance.get()) (g->*op)();
  };
}

// What the panel builders share.
struct RaceUi {
  // These are references to objects the scene owns, and the struct itself lives only while
  // buildRacePanels runs. A callback that outlives the build must not capture it.
  Scene& scene;
  SceneObject& canvas;
  GameManager& gm;
  // Filled in along the way: buildGamePanel sets the pause, jump and zoom buttons, and
  // buildPausePanel the resume button. buildControls reads two of them, so it has to come after
  // buildGamePanel.
  game::RaceKeys& keys;
};

// PanelGame: pause, JUMP and zoom, the boost badge.
SceneObject& buildGamePanel(RaceUi& ui) {
  SceneObject& game = panel(ui.canvas, "PanelGame", fill(), {0, 0, 0, 0}, 0.0f);
  // The panel is invisible but covers the whole screen, so as a raycast target it would still take
  // touches meant for what lies beneath it.
  if (auto* img = game.get<Image>()) img->raycastTarget = false;
  // Name labels first, so that the HUD draws over them.
  SceneObject& labels = game.addChild("NameLabels");
  labels.add<RectTransform>().stretch();
  ui.keys.pauseButton.reset(&button(game, "Button_Paused", at({1, 0}, {-72, 72}, {96, 96}), "",
                                    "pause", pal::PanelLight, call(&GameManager::Button_Paused)));
  // Offsets count from the anchor to the button's centre. JUMP is 200 wide and centred 130 in from
  // the right, so it spans 230 to 30 from that edge; the zoom button's near side is at 350 - 56 =
  // 294, which leaves the 64 between them.
  ui.keys.jumpButton.reset(&button(game, "Button_Jump", at({1, 1}, {-130, -130}, {200, 200}),
                                   "JUMP", "arrow_up", pal::Accent,
                                   call(&GameManager::Button_Jump)));
  // The zoom button stands clear of JUMP (64 reference pixels between them).
  Button& zoom = button(game, "Button_Zoom", at({1, 1}, {-350, -86}, {112, 112}), "", "",
                        pal::PanelLight, call(&GameManager::Button_Zoom));
  ui.keys.zoomButton.reset(&zoom);
  Image& plus =
      image(zoom.object(), "ImagePlus", at({0.5f, 0.5f}, {0, 0}, {64, 64}), "plus", pal::White);
  // Both icons sit on the same spot and only one is meant to show at a time, so the minus starts
  // hidden. Neither is a raycast target, which lets the press reach the button under them.
  Image& minus =
      image(zoom.object(), "ImageMinus", at({0.5f, 0.5f}, {0, 0}, {64, 64}), "minus", pal::White);
  plus.raycastTarget = false;
  minus.raycastTarget = false;
  minus.object().setActive(false);
  ui.gm.ImagePlus.reset(&plus.object());
  ui.gm.ImageMinus.reset(&minus.object());

  SceneObject& speed =
      panel(game, "SpeedImage", at({0.5f, 0}, {0, 64}, {210, 84}), pal::Accent, 42.0f);
  image(speed, "Bolt", at({0, 0.5f}, {46, 0}, {56, 56}), "bolt", {0.25f, 0.12f, 0.0f, 1.0f});
  Text& speedText = label(speed, "SpeedImageText", at({0.5f, 0.5f}, {28, 0}, {120, 70}), "0x", 46,
                          {0.2f, 0.1f, 0.0f, 1.0f}, Text::Align::Center, true);
  // Hidden from the start, so the "0x" placeholder isn't seen.
  speed.setActive(false);
  ui.gm.SpeedImage.reset(&speed);
  ui.gm.SpeedImageText.reset(&speedText);
  return game;
}

// The live rank board, top-left, with the player's own row marked, and the name labels over
// the horses, kept apart and off the board.
void buildRankBoard(RaceUi& ui, SceneObject& game) {
  SceneObject& ranks = panel(game, "RankBoard", at({0, 0}, {20, 20}, {250, 262}, {0, 0}),
                             {0.05f, 0.05f, 0.1f, 0.82f}, 16.0f);
  if (auto* img = ranks.get<Image>()) img->raycastTarget = false;
  auto& board = ui.scene.create("RankManager").add<game::RankManager>();
  auto& marker = board.object().add<game::RankRowMarker>();
  // The same two numbers as the font size and width of the row labels below (26 and 220); change
  // them together.
  marker.fit = {26.0f, 220.0f};
  for (int k = 1; k <= 6; ++k) {
    // Rows step by 40 and are 38 high: row 1 starts at 12, row 6 at 212 and ends at 250, which
    // leaves the same margin of 12 at the bottom of the 262-high board.
    const float y = 12.0f + 40.0f * static_cast<float>(k - 1);
    Image& back = image(ranks, "RowBack" + std::to_string(k), at({0, 0}, {8, y}, {234, 38}, {0, 0}),
                        "", {1, 1, 1, 0.07f}, 10.0f);
    back.raycastTarget = false;
    Text& t = label(ranks, "TextRank" + std::to_string(k), at({0, 0}, {18, y}, {220, 38}, {0, 0}),
                    "", 26, pal::White, Text::Align::Left, true);
    // The three lists grow in step, so index k - 1 means the same row in each of them.
    board.txtRanks.emplace_back(&t);
    marker.rows.emplace_back(&t);
    marker.backs.emplace_back(&back);
  }
  // Made by buildGamePanel, which must have run before this; the result is used without a check.
  SceneObject* labels = game.findDescendant("NameLabels");
  auto& layout = labels->add<game::NameLabels>();
  layout.avoid.reset(ranks.get<RectTransform>());
  const char* horseNames[6] = {"Horse", "Horse1", "Horse2", "Horse3", "Horse4", "Horse5"};
  for (int slot = 0; slot < 6; ++slot) {
    SceneObject* horse = ui.scene.find(horseNames[slot]);
    // A missing horse leaves a gap and doesn't shift the others: without "Horse2", "Horse3" still
    // gets slot 3 and tracker name "3".
    if (!horse) continue;
    // The tracker rides on the horse under the slot number, which names it on the rank board.
    horse->addChild(std::to_string(slot)).add<game::TrackPoint>();
    // Starts far outside the screen, so the label stays out of sight until it is given a position
    // over its horse.
    Text& name =
        label(*labels, "Label" + std::to_string(slot), at({0, 0}, {-1000, -1000}, {220, 34}), "",
              22, slot == 0 ? pal::Accent : pal::White, Text::Align::Center, true);
    SceneObject& anchor = horse->addChild("NameAnchor");
    auto& names = anchor.add<game::PlayerNames>();
    names.PlayersLables.reset(&name);
    names.offset = {0.0f, 3.3f * HorseDrawScale, 0.0f}; // just over the rider's cap
    layout.labels.emplace_back(&name);
  }
}

// The touch controls: two arrows bottom-left on round backs; and the countdown's number.
void buildControls(RaceUi& ui) {
  // A direct child of the canvas and not of the game panel, so hiding that panel doesn't hide the
  // arrows. The name comes from GameManager's own constant, which keeps the two in agreement.
  SceneObject& controls = ui.canvas.addChild(std::string(GameManager::TouchControlsName));
  auto& tc = controls.add<TouchControls>();
  // Each back is followed by its own arrow, so that the renderer draws the pair as one.
  auto arrow = [&](const std::string& name, float x, const char* sprite) -> Image& {
    // A corner radius of half the size makes a circle (170 and 85, 160 and 80). The backs reach 85
    // either side of their centres at 110 and 300, so the left one ends at 195 and the right one
    // starts at 215. Only the arrow on top is left to take touches.
    Image& back = image(controls, name + "Back", at({0, 1}, {x, -110}, {170, 170}), "",
                        {0.08f, 0.09f, 0.16f, 0.55f}, 85.0f);
    back.raycastTarget = false;
    return image(controls, name, at({0, 1}, {x, -110}, {160, 160}), sprite, {1, 1, 1, 0.92f},
                 80.0f);
  };
  Image& left = arrow("ArrowLeft", 110.0f, "arrow_left");
  Image& right = arrow("ArrowRight", 300.0f, "arrow_right");
  tc.leftArrow.reset(&left.object());
  tc.rightArrow.reset(&right.object());

  Text& count = label(ui.canvas, "TextCountdown", at({0.5f, 0.3f}, {0, 0}, {600, 260}), "", 210,
                      pal::Accent, Text::Align::Center, true);
  count.object().setActive(false);
  // Sits on the GameManager object. The button handles are copied as they are now, so they must be
  // set already. The race effects later search the scene for this component to give it its sounds.
  auto& countdown = ui.gm.object().add<game::Countdown>();
  countdown.label.reset(&count);
  countdown.jumpButton = ui.keys.jumpButton;
  countdown.zoomButton = ui.keys.zoomButton;
  countdown.controls.reset(&controls);
}

// The music switches are added afterwards to the top corners of this card, found by the names
// "PanelPause" and "Card".
SceneObject& buildPausePanel(RaceUi& ui) {
  SceneObject* card = nullptr;
  SceneObject& pause = dialog(ui.canvas, "PanelPause", {520, 440}, pal::Shade, card);
  label(*card, "Title", at({0.5f, 0}, {0, 70}, {480, 80}), "PAUSED", 60, pal::White,
        Text::Align::Center, true);
  ui.keys.resumeButton.reset(&button(*card, "Button_Resume", at({0.5f, 0}, {0, 180}, {360, 84}),
                                     "RESUME", "play", pal::Go, call(&GameManager::Button_Resume)));
  button(*card, "Button_Restart", at({0.5f, 0}, {0, 280}, {360, 84}), "RESTART", "restart",
         pal::Blue, call(&GameManager::Button_Restart));
  button(*card, "Button_Home", at({0.5f, 0}, {0, 380}, {360, 84}), "MENU", "home", pal::PanelLight,
         call(&GameManager::Button_Home));
  return pause;
}

// The race feedback finds the "Hint" label by name under "PanelFail" and keeps a handle to its
// text, so renaming either one breaks that link.
SceneObject& buildFailPanel(RaceUi& ui) {
  SceneObject* card = nullptr;
  SceneObject& fail = dialog(ui.canvas, "PanelFail", {560, 420}, {0.25f, 0.0f, 0.0f, 0.5f}, card);
  label(*card, "Title", at({0.5f, 0}, {0, 70}, {520, 80}), "OUCH!", 64, pal::Stop,
        Text::Align::Center, true);
  label(*card, "Hint", at({0.5f, 0}, {0, 150}, {500, 70}),
        "Your horse hit an obstacle.\nJump earlier next time!", 26, {1, 1, 1, 0.9f});
  button(*card, "Button_Restart", at({0.5f, 0}, {-130, 320}, {220, 90}), "RETRY", "restart",
         pal::Go, call(&GameManager::Button_Restart));
  button(*card, "Button_Home", at({0.5f, 0}, {130, 320}, {220, 90}), "MENU", "home",
         pal::PanelLight, call(&GameManager::Button_Home));
  return fail;
}

// PanelSuccess: the results board, opaque, with the player's place and time.
SceneObject& buildResultsPanel(RaceUi& ui) {
  SceneObject* card = nullptr;
  SceneObject& success = dialog(ui.canvas, "PanelSuccess", {800, 600}, pal::Shade, card, {0, 40});
  // (Lowered so that the finish banner at the top of the screen sits above the card.)
  image(*card, "Trophy", at({0.5f, 0}, {-250, 50}, {64, 64}), "trophy", pal::Accent);
  label(*card, "Title", at({0.5f, 0}, {30, 50}, {520, 70}), "RACE RESULTS", 50, pal::Accent,
        Text::Align::Center, true);
  Text& headline = label(*card, "TextHeadline", at({0.5f, 0}, {0, 106}, {700, 50}), "", 38,
                         pal::White, Text::Align::Center, true);
  // The component lives on an object of its own outside the canvas, so it isn't switched off with
  // the hidden results panel.
  auto& results = ui.scene.create("Stats").add<game::Stats>();
  auto& marks = results.object().add<game::ResultsHeadline>();
  marks.fit = {28.0f, 380.0f};
  marks.stats.reset(&results);
  marks.headline.reset(&headline);
  // Stats has six separate fields where the rank board has a list; pointers to them let the loop
  // below fill place k through index k - 1.
  std::array<Handle<Text>*, 6> places = {&results.TextPosition1, &results.TextPosition2,
                                         &results.TextPosition3, &results.TextPosition4,
                                         &results.TextPosition5, &results.TextPosition6};
  for (int k = 1; k <= 6; ++k) {
    // Row 1 is centred at 170 and row 6 at 420. At 46 high and 50 apart, the rows keep a gap of 4.
    const float y = 120.0f + 50.0f * static_cast<float>(k);
    SceneObject& row = panel(*card, "Row" + std::to_string(k), at({0.5f, 0}, {-120, y}, {480, 46}),
                             {1, 1, 1, 0.07f}, 12.0f);
    label(row, "Place", at({0, 0.5f}, {36, 0}, {60, 44}), std::to_string(k) + ".", 30, pal::Accent,
          Text::Align::Center, true);
    // The extra {0, 0.5} pivot puts the label's left edge at 80, clear of the place number, which
    // ends at 66. The number is fixed here; only the name starts empty.
    Text& name =
        label(row, "TextPosition" + std::to_string(k), at({0, 0.5f}, {80, 0}, {380, 44}, {0, 0.5f}),
              "", 28, pal::White, Text::Align::Left);
    places[static_cast<size_t>(k - 1)]->reset(&name);
    marks.rows.emplace_back(&name);
    marks.backs.emplace_back(row.get<Image>());
  }
  // Three texts of 90 each fill the box from 10 to 280. Stats gets handles to the first two; the
  // third is found by its name, "TextYourTime".
  SceneObject& stats =
      panel(*card, "StatsBox", at({1, 0}, {-140, 306}, {220, 290}), pal::PanelLight, 16.0f);
  results.TextDistance.reset(&label(stats, "TextDistance", at({0.5f, 0}, {0, 55}, {210, 90}), "",
                                    26, pal::White, Text::Align::Center, true));
  results.TextBestTime.reset(&label(stats, "TextBestTime", at({0.5f, 0}, {0, 145}, {210, 90}), "",
                                    26, pal::White, Text::Align::Center, true));
  // The player's own time, beside the winning time (written by the race feedback).
  label(stats, "TextYourTime", at({0.5f, 0}, {0, 235}, {210, 90}), "", 26, pal::Accent,
        Text::Align::Center, true);
  button(*card, "Button_Home", at({0.5f, 1}, {-170, -50}, {300, 80}), "MENU", "home",
         pal::PanelLight, call(&GameManager::Button_Home));
  button(*card, "Button_Restart", at({0.5f, 1}, {170, -50}, {300, 80}), "RACE AGAIN", "restart",
         pal::Go, call(&GameManager::Button_Restart));
  return success;
}

} // namespace

// Call this once the horses exist and before the race effects and music switches, which search for
// what is built here. The canvas must keep the name "Canvas", as the effects look below a root of
// that name.
void buildRacePanels(Scene& scene, const TrackSpec&, const SceneConfig&) {
  SceneObject& gmObject = scene.create("GameManager");
  auto& gm = gmObject.add<GameManager>();
  RaceUi ui{scene, makeCanvas(scene, "Canvas"), gm, gmObject.add<game::RaceKeys>()};

  // The order also decides what covers what, since later children of the canvas draw over earlier
  // ones: the dialogs come after the arrows and the countdown, and the opaque loading panel comes
  // last.
  SceneObject& game = buildGamePanel(ui);
  buildRankBoard(ui, game);
  buildControls(ui);
  SceneObject& pause = buildPausePanel(ui);
  SceneObject& fail = buildFailPanel(ui);
  SceneObject& success = buildResultsPanel(ui);

  SceneObject& loading = panel(ui.canvas, "PanelLoading", fill(), {0.05f, 0.06f, 0.1f, 1.0f}, 0.0f);
  label(loading, "Title", at({0.5f, 0.5f}, {0, -60}, {600, 90}), "LOADING...", 56, pal::White,
        Text::Align::Center, true);
  gm.slider.reset(&slider(loading, "Slider", at({0.5f, 0.5f}, {0, 40}, {640, 28})));

  // GameManager gets the panels by position: game 0, pause 1, fail 2, results 3, loading 4. Add a
  // new panel at the end so that these indices hold.
  for (SceneObject* p : {&game, &pause, &fail, &success, &loading})
    gm.MyPanels.emplace_back(p);
  // Until the horse's first frame shows the game panel, only it is visible.
  for (SceneObject* p : {&pause, &fail, &success, &loading})
    p->setActive(false);
}

} // namespace gallop::scenes
