/*
 * Builds the object trees of the splash, loading, main menu and quick-race screens. A build
 * function makes a canvas, lays the backdrop on it, then adds widgets and one component that
 * drives them; that component receives handles to the widgets it has to read or change. Taps
 * travel the other way: button callbacks keep a Handle to the component and look it up when
 * tapped, so a callback that outlives its target does nothing. Creation order matters, because
 * later siblings draw over earlier ones. The main menu also collects its panels in MyPanels, which
 * is walked once at the end to leave a single panel showing.
 */
#include "scenes/menu_scenes.h"

#include "art/clips.h"
#include "art/menu_backgrounds.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/prefs/prefs.h"
#include "engine/runtime/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/sprite_renderer.h"
#include "engine/ui/toggle.h"
#include "game/audio/game_music.h"
#include "game/menus/game_scroller.h"
#include "game/menus/loading.h"
#include "game/menus/main_menu.h"
#include "game/menus/name_tag.h"
#include "game/menus/racing_mode.h"
#include "game/menus/random_background.h"
#include "game/menus/splash_screen.h"
#include "game/state/keys.h"
#include "scenes/ui_kit.h"

#include <array>
#include <string>

namespace gallop::scenes {

namespace {

namespace pal = palette;
using game::MainMenu;

// Colours of the front door, on top of the shared palette.
const Vec4 Desert{0.95f, 0.63f, 0.25f, 1.0f};
// Face colour of the open mountain card, used by both the main menu and the quick-race screen.
const Vec4 Mountain{0.3f, 0.62f, 0.38f, 1.0f};
const Vec4 Snow{0.45f, 0.68f, 0.95f, 1.0f};
// Stands for "not available": the closed face of a track card, and the pill of a switch while it
// is off.
const Vec4 Locked{0.32f, 0.33f, 0.4f, 1.0f};
// Slightly see-through, for cards that lie directly on the painted landscape.
const Vec4 Card{0.1f, 0.11f, 0.2f, 0.9f};
// A question or notice over a dimmed screen: solid, so the landscape's peaks do not show
// through behind its text.
const Vec4 DialogCard{0.1f, 0.11f, 0.2f, 1.0f};
// White at reduced opacity, for hints, captions and the padlock, so they rank below the full white
// titles.
const Vec4 Dim{1.0f, 1.0f, 1.0f, 0.78f};
// Near-black brown for the bolt drawn on the accent-coloured booster discs.
const Vec4 Ink{0.16f, 0.09f, 0.02f, 1.0f};

// The seconds the splash takes to fill its bar.
constexpr float SplashSeconds = 3.0f;
// The build index of the quick-race screen.
constexpr int QuickRaceIndex = 5;

// The painted landscapes behind the menus, one shown at a time by a RandomBackground: a
// faint far layer on the background renderer and each picture's coloured layers, drawn
// between the sun and the track.
game::RandomBackground& paintedBackground(SceneObject& back) {
  // Room for the widest screens (20:9 and beyond) with a cell to spare at either end.
  constexpr float Span = 2200.0f;
  // The picker lives on this far object, while the picture layers become its siblings under
  // `back`. They are created after it and therefore draw over it.
  SceneObject& far = back.addChild("Background");
  // Anchors are fractions of the parent with y growing downwards, so 0.62 is a little below the
  // middle. The pivot {0.5, 1} puts the bottom edge of the box on that height.
  far.add<RectTransform>().set({0.5f, 0.62f}, {0.5f, 0.62f}, {0.5f, 1}, {0, 0}, {480, 480});
  auto& farRenderer = far.add<SpriteRenderer>();
  farRenderer.color = {1, 1, 1, 0.0f}; // the far layer stays clear; the pictures paint it all
  auto& rb = far.add<game::RandomBackground>();
  rb.backgroundSpriteRenderer.reset(&farRenderer);
  const auto pictures = art::menuBackgrounds();
  // The index j identifies a picture throughout: entry j of backgroundSprites and slot j in the
  // sprite list of a cell belong to the same picture. Both have to be filled in this order.
  for (size_t j = 0; j < pictures.size(); ++j) {
    rb.backgroundSprites.emplace_back(pictures[j].farShape);
    for (const art::BackgroundLayer& layer : pictures[j].layers) {
      SceneObject& row = back.addChild(std::string("Layer_") + std::string(pictures[j].name));
      // The bottom edge of the row sits at the layer's own height, and the row is centred, so the
      // part of Span that a narrow screen cannot show is cut equally on both sides.
      row.add<RectTransform>().set({0.5f, layer.bottom}, {0.5f, layer.bottom}, {0.5f, 1}, {0, 0},
                                   {Span, layer.size});
      // Neighbouring cells overlap by their soft edges, so no seam shows between them.
      const float step = layer.size * art::BackgroundCellStep;
      // The division truncates and the extra cell covers the remainder. With a step of 400, 2200 /
      // 400 gives 5, plus 1 makes 6 cells; the last one starts at 2000 and runs past the end of
      // the row.
      const int cells = static_cast<int>(Span / step) + 1;
      for (int k = 0; k < cells; ++k) {
        SceneObject& cell = row.addChild("Cell");
        // Cells are placed from the top-left corner of the row by whole steps. They are layer.size
        // wide, not step wide, which is what produces the overlap.
        cell.add<RectTransform>().set({0, 0}, {0, 0}, {0, 0}, {static_cast<float>(k) * step, 0},
                                      {layer.size, layer.size});
        auto& r = cell.add<SpriteRenderer>();
        // One slot per picture, with only slot j filled. For three pictures and j = 1 the middle
        // slot holds the shape and the outer two stay empty, so the cell has something to draw for
        // its own picture only. The list must be sized before slot j is written.
        r.sprites.assign(pictures.size(), std::string());
        r.sprites[j] = std::string(layer.shape);
        r.color = layer.colour;
        // The cells of all pictures go into one flat list. The picker needs no grouping, because a
        // cell's own sprite list tells which picture it belongs to.
        rb.layers.emplace_back(&r);
      }
    }
  }
  return rb;
}

// The sky and the ground the front-door screens stand on: a sun, two rows of hills and a
// track running across the bottom, drawn behind every panel.
// Without `painted`, plain hills stand in for the pictures (the splash and loading
// screens); with it, the painted backgrounds and their picker are returned.
game::RandomBackground* backdrop(Scene& scene, SceneObject& canvas, bool painted) {
  // Exactly one kind of scenery is built: hills for the plain backdrop, painted layers otherwise.
  // Both hill loops test this flag in their condition and so run zero times when painted.
  const bool hills = !painted;
  scene.environment.clearOnly = true;
  scene.environment.skyTop = {0.16f, 0.32f, 0.66f};
  scene.environment.skyHorizon = {0.98f, 0.74f, 0.44f};
  // Has to be created before the panels of the canvas, or the scenery would cover them.
  SceneObject& back = canvas.addChild("Backdrop");
  back.add<RectTransform>().stretch();
  // Builds one piece of scenery with raycasts off, so that the backdrop never takes a tap or a
  // drag meant for a control.
  auto flat = [&](const char* name, const Box& box, Vec4 colour, float radius) {
    image(back, name, box, "", colour, radius).raycastTarget = false;
  };
  // The radius 115 is half of 230, which makes the square a disc. It comes first so that hills or
  // pictures can rise in front of it.
  flat("Sun", at({0.78f, 0.42f}, {0, 0}, {230, 230}), {1.0f, 0.9f, 0.6f, 0.9f}, 115.0f);
  // Seven hills spread from x = -0.05 to -0.05 + 6 * 0.18 = 1.03, so the row runs past both screen
  // edges.
  for (int i = 0; hills && i < 7; ++i) {
    const float x = -0.05f + static_cast<float>(i) * 0.18f;
    // A fixed scatter of heights, not a random one, so the skyline is the same on each build. For
    // i = 2, 106 % 90 = 16 gives h = 186; over the row h stays between 170 and 255.
    const float h = 170.0f + static_cast<float>((i * 53) % 90);
    // The centre is 150 units above the bottom edge. A hill with h = 186 therefore peaks at 336,
    // and its lowest 36 units fall below the screen, which hides its rounded foot.
    flat("HillFar", at({x, 1}, {0, -150}, {420, h * 2}, {0.5f, 0.5f}), {0.42f, 0.36f, 0.58f, 1}, h);
  }
  // The nearer row is drawn after the far one and overlaps it. Its hills are lower, with h from 90
  // to 135, so the far peaks stay visible behind them.
  for (int i = 0; hills && i < 6; ++i) {
    const float x = 0.05f + static_cast<float>(i) * 0.2f;
    // The same kind of scatter with other constants, so the two rows do not rise and fall
    // together. For i = 3, 111 % 70 = 41 gives h = 131.
    const float h = 90.0f + static_cast<float>((i * 37) % 70);
    flat("HillNear", at({x, 1}, {0, -130}, {460, h * 2}), {0.3f, 0.52f, 0.33f, 1}, 230.0f);
  }
  // The place of this call sets the depth: after the sun and before the ground. The result is null
  // for the plain backdrop, so only callers that ask for painted pictures may dereference it.
  game::RandomBackground* picker = painted ? &paintedBackground(back) : nullptr;
  // One box serves all three strips. Its anchors span the full width at the bottom edge, so size.x
  // = 0 adds nothing to that width and size.y alone is the thickness.
  Box ground;
  ground.anchorMin = {0, 1};
  ground.anchorMax = {1, 1};
  ground.pivot = {0.5f, 1};
  ground.size = {0, 130};
  flat("Ground", ground, {0.86f, 0.66f, 0.38f, 1}, 0.0f);
  // Position and size are changed between the calls while anchors and pivot carry over. This rail
  // is 8 units thick with its lower edge 52 above the bottom of the screen.
  ground.position = {0, -52};
  ground.size = {0, 8};
  flat("Rail", ground, {1, 1, 1, 0.85f}, 0.0f);
  // Only the position changes; the thickness of 8 is still the one set for the upper rail.
  ground.position = {0, -18};
  flat("RailLow", ground, {1, 1, 1, 0.6f}, 0.0f);
  return picker;
}

// The game's name in large lettering with a horse beside it.
void titleArt(SceneObject& parent, Vec2 centre, float size) {
  // `centre` is measured from the middle of the parent's top edge. The parts scale with `size`: at
  // 112 the plate is 672 by about 157 units.
  SceneObject& title = parent.addChild("TitleArt");
  title.add<RectTransform>().set({0.5f, 0}, {0.5f, 0}, {0.5f, 0.5f}, centre,
                                 {size * 6.0f, size * 1.4f});
  // The radius of 0.7 * size is half the plate height of 1.4 * size, which rounds its ends into a
  // pill.
  Image& plate = image(title, "Plate", fill(), "", {0.08f, 0.06f, 0.14f, 0.55f}, size * 0.7f);
  plate.raycastTarget = false;
  // Counted in units of `size` from the plate's left edge, the horse covers 0.25 to 1.35. The
  // title is shifted right by 0.55 so that its box begins at 1.35, just where the horse ends.
  image(title, "Horse", at({0, 0.5f}, {size * 0.8f, 0}, {size * 1.1f, size * 1.1f}), "horse",
        pal::Accent)
      .raycastTarget = false;
  Text& name =
      label(title, "Title", at({0.5f, 0.5f}, {size * 0.55f, 0}, {size * 4.4f, size * 1.3f}),
            "GALLOP", size * 0.95f, pal::Accent, Text::Align::Center, true);
  name.outline = {0.35f, 0.12f, 0.0f, 0.9f};
  // The lettering nearly fills its box, so wrapping is off to keep the name on one line.
  name.wrap = false;
}

// A panel of the menu's list: a full-screen layer, clear or shaded, that blocks what lies
// beneath it while it shows.
SceneObject& screen(SceneObject& canvas, const char* name, Vec4 shade = {0, 0, 0, 0}) {
  // Relies on panel() giving the object an Image, which is fetched again on the next line.
  SceneObject& p = panel(canvas, name, fill(), shade, 0.0f);
  // Set even when the shade is fully clear: an invisible image can still take raycasts, and that
  // is what does the blocking. A caller that wants taps to pass has to turn it off again, as
  // panelMenu does.
  p.get<Image>()->raycastTarget = true;
  return p;
}

// A heading across the top of a screen.
void heading(SceneObject& parent, const char* text, float y = 70.0f) {
  // `y` is the distance from the top edge; the stable and the settings screens pass a smaller one
  // to gain room below.
  label(parent, "Heading", at({0.5f, 0}, {0, y}, {900, 80}), text, 56, pal::White,
        Text::Align::Center, true)
      .outline = {0.1f, 0.05f, 0.2f, 0.8f};
}

// Buttons call the scene's menu by operation name.
std::function<void()> call(Handle<MainMenu> menu, void (MainMenu::*op)()) {
  // Handle and member pointer are copied into the callback, and the menu is looked up at the tap
  // rather than now. If the menu is gone by then, the tap has no effect.
  return [menu, op] {
    if (MainMenu* m = menu.get()) (m->*op)();
  };
}

// A back button in the bottom-left corner, where a thumb rests.
void backButton(SceneObject& parent, const char* name, std::function<void()> onClick) {
  // Offsets of 120 and 76 for a 200 by 88 button leave margins of 20 units at the side and 32
  // below.
  button(parent, name, at({0, 1}, {120, -76}, {200, 88}), "BACK", "arrow_left", pal::PanelLight,
         std::move(onClick));
}

// An on/off switch: a grey pill that turns green with an "ON" while the toggle is on.
Toggle& switchControl(SceneObject& parent, const char* name, const Box& box,
                      const std::string& caption, const std::string& icon) {
  // The row holds icon, caption and switch. The Toggle itself is a child that carries the plain
  // `name`, while the row gets the suffix "Row", so the two can be told apart by name.
  SceneObject& row = parent.addChild(std::string(name) + "Row");
  row.add<RectTransform>().set(box.anchorMin, box.anchorMax, box.pivot, box.position, box.size);
  image(row, "Icon", at({0, 0.5f}, {36, 0}, {52, 52}), icon, pal::White).raycastTarget = false;
  label(row, "Caption", at({0, 0.5f}, {80, 0}, {140, 60}, {0, 0.5f}), caption, 28, pal::White,
        Text::Align::Left, true);
  SceneObject& o = row.addChild(name);
  o.add<RectTransform>().set({1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {0, 0}, {170, 74});
  // The grey pill is the tap area of the switch. The knobs and the green overlay have raycasts off
  // so that taps on them land here.
  Image& track = o.add<Image>();
  track.color = Locked;
  // Half the height of 74, for fully round ends. The knob centre is 37 from the end as well, which
  // leaves an even rim of 8 units around its 58-unit disc.
  track.cornerRadius = 37.0f;
  image(o, "Knob", at({0, 0.5f}, {37, 0}, {58, 58}), "", pal::White, 29.0f).raycastTarget = false;
  label(o, "Off", at({1, 0.5f}, {-48, 0}, {80, 50}), "OFF", 26, Dim, Text::Align::Center, true);
  // Covers the whole pill and is created after the grey knob and "OFF", so showing it hides both.
  // Those parts therefore never need to be switched themselves.
  SceneObject& on = panel(o, "On", fill(), pal::Go, 37.0f);
  on.get<Image>()->raycastTarget = false;
  image(on, "Knob", at({1, 0.5f}, {-37, 0}, {58, 58}), "", pal::White, 29.0f).raycastTarget = false;
  label(on, "OnLabel", at({0, 0.5f}, {50, 0}, {80, 50}), "ON", 26, pal::White, Text::Align::Center,
        true);
  Toggle& t = o.add<Toggle>();
  // The toggle drives the overlay through this handle. Starting value and listeners are left to
  // the caller.
  t.checkmark.reset(&on);
  return t;
}

// A text field for a horse name, at most MainMenu::NameLimit characters.
InputField& nameField(SceneObject& parent, std::string name, const Box& box, float fontSize) {
  // `name` is taken by value so that callers can pass a built string, which is then moved into the
  // object.
  SceneObject& o = parent.addChild(std::move(name));
  o.add<RectTransform>().set(box.anchorMin, box.anchorMax, box.pivot, box.position, box.size);
  InputField& f = o.add<InputField>();
  // Uses the menu's own constant, so the naming card and the settings fields share one limit.
  f.characterLimit = MainMenu::NameLimit;
  f.fontSize = fontSize;
  // Scales with the height of the field: 92 gives a radius of 27.6, 62 gives 18.6.
  f.cornerRadius = box.size.y * 0.3f;
  f.padding = 20.0f;
  f.placeholder = "Type a name";
  return f;
}

// --- the panels ---------------------------------------------------------------------------

void panelMenu(SceneObject& canvas, MainMenu& menu, Handle<MainMenu> h,
               game::RandomBackground& background) {
  // Builds the main panel: title, PLAY, a row of four smaller buttons, two background arrows and
  // EXIT.
  SceneObject& p = screen(canvas, "PanelMenu");
  // Undoes the blocking that screen() switched on; this panel is the base layer, and only its
  // buttons need to take taps.
  p.get<Image>()->raycastTarget = false;
  // The object must keep the name "PanelMenu": buildMainMenu compares names to decide which entry
  // of MyPanels stays visible at the start.
  menu.MyPanels.emplace_back(&p);
  titleArt(p, {0, 150}, 112.0f);
  labelSize(button(p, "Button_Play", at({0.5f, 0.5f}, {0, 40}, {400, 132}), "PLAY", "play", pal::Go,
                   call(h, &MainMenu::Button_Play)),
            60.0f);
  // One button of the lower row. A null `op` marks an entry that is not a menu operation and gets
  // its own callback in the loop.
  struct Entry {
    const char* name;
    const char* text;
    const char* icon;
    Vec4 colour;
    void (MainMenu::*op)();
  };
  const std::array<Entry, 4> row{{
      {"Button_Setting", "SETTINGS", "gear", pal::Blue, &MainMenu::Button_Setting},
      {"Button_State", "RECORDS", "trophy", {0.62f, 0.36f, 0.85f, 1}, &MainMenu::Button_State},
      {"Button_QuickRace", "QUICK RACE", "bolt", {0.9f, 0.62f, 0.1f, 1}, nullptr},
      {"Button_More", "MORE GAMES", "star", {0.93f, 0.45f, 0.2f, 1}, &MainMenu::Button_More},
  }};
  for (size_t i = 0; i < row.size(); ++i) {
    // Centres four buttons around the middle: the offsets are -427.5, -142.5, 142.5 and 427.5.
    // With buttons 265 wide, a pitch of 285 leaves gaps of 20. The 1.5 is half of (4 - 1) and has
    // to change with the number of entries.
    const float x = (static_cast<float>(i) - 1.5f) * 285.0f;
    // QUICK RACE opens the quick-race screen in one tap.
    std::function<void()> onClick =
        row[i].op ? call(h, row[i].op) : [] { (void)engine().scenes.load(QuickRaceIndex); };
    labelSize(button(p, row[i].name, at({0.5f, 0.5f}, {x, 200}, {265, 100}), row[i].text,
                     row[i].icon, row[i].colour, std::move(onClick)),
              25.0f);
  }
  // Two small arrows step through the painted backgrounds.
  Handle<game::RandomBackground> bg(&background);
  // Works like call(), but for the background picker: it turns a member function into a callback
  // that checks the handle first.
  auto step = [bg](void (game::RandomBackground::*op)()) {
    return [bg, op] {
      if (game::RandomBackground* b = bg.get()) (b->*op)();
    };
  };
  // The two arrows mirror each other in the bottom corners and differ only in the operation they
  // run.
  button(p, "Button_BackgroundLeft", at({0, 1}, {60, -64}, {76, 76}), "", "arrow_left",
         pal::PanelLight, step(&game::RandomBackground::ButtonLeft));
  button(p, "Button_BackgroundRight", at({1, 1}, {-60, -64}, {76, 76}), "", "arrow_right",
         pal::PanelLight, step(&game::RandomBackground::ButtonRight));
  button(p, "Button_Exit", at({1, 0}, {-96, 64}, {150, 80}), "EXIT", "", pal::Stop,
         call(h, &MainMenu::Button_Exit));
}

// Builds the card for naming the player's horse. Text flows from the input field into a hidden
// label, and the menu holds a handle to that label rather than to the field.
void panelPlayer(SceneObject& canvas, MainMenu& menu, Handle<MainMenu> h) {
  SceneObject& p = screen(canvas, "PanelPlayer", pal::Shade);
  menu.MyPanels.emplace_back(&p);
  SceneObject& card = panel(p, "Card", at({0.5f, 0.5f}, {0, -20}, {760, 480}), DialogCard, 36.0f);
  image(card, "Horse", at({0.5f, 0}, {0, 70}, {96, 96}), "horse", pal::Accent).raycastTarget =
      false;
  label(card, "Title", at({0.5f, 0}, {0, 150}, {700, 60}), "NAME YOUR HORSE", 44, pal::White,
        Text::Align::Center, true);
  InputField& field = nameField(card, "InputPlayerName", at({0.5f, 0}, {0, 245}, {560, 92}), 40.0f);
  field.align = Text::Align::Center;
  // The typed text, mirrored on a hidden label that the menu reads when saving.
  Text& typed = label(field.object(), "PlayerName", fill(), "", 40);
  // Hidden because the field already shows what is typed; the label serves only as a store that
  // can be read through its handle.
  typed.object().setActive(false);
  // The field and the menu must be wired to the same Text. With two different labels, saving would
  // read text that nobody typed.
  field.textComponent.reset(&typed);
  menu.PlayerName.reset(&typed);
  // The number is part of the text, so it has to be edited by hand when MainMenu::NameLimit
  // changes.
  label(card, "Hint", at({0.5f, 0}, {0, 315}, {700, 40}), "Up to 16 letters", 24, Dim);
  labelSize(button(card, "Button_Save", at({0.5f, 1}, {0, -66}, {300, 96}), "SAVE", "check",
                   pal::Go, call(h, &MainMenu::Button_Save)),
            40.0f);
}

// One track's card: its open button (and a closed one for a track that can be locked) and
// its best position.
struct TrackCard {
  // Name of the card object, used for the tree and not shown to the player.
  const char* card;
  const char* title;
  Vec4 colour;
  // Object name of the open button; the visible caption is `title`.
  const char* open;
  std::function<void()> onOpen;
  const char* closed; // nullptr: always open
  std::function<void()> onClosed;
  // The requirement printed on the closed face; not used when `closed` is null.
  const char* needs;
  // Points at a handle member of the component that owns the screen, which trackCards fills. It is
  // dereferenced for each card, so it must not be null.
  Handle<SceneObject>* openField;
  // Filled only for a card with a closed face, and may be null when `closed` is null, as it is for
  // the desert.
  Handle<SceneObject>* closedField;
  // Receives the label for the best position; required for all cards.
  Handle<Text>* best;
};

// The three track cards side by side, centred at `y` below the parent's middle.
void trackCards(SceneObject& p, std::array<TrackCard, 3> tracks, float y = 20.0f) {
  // `tracks` is taken by value, so the callbacks can be moved out of it without touching anything
  // the caller holds.
  for (size_t i = 0; i < tracks.size(); ++i) {
    TrackCard& t = tracks[i];
    // Places the cards at -390, 0 and 390. They are 360 wide, so 30 units stay free between them.
    const float x = (static_cast<float>(i) - 1.0f) * 390.0f;
    SceneObject& card = panel(p, t.card, at({0.5f, 0.5f}, {x, y}, {360, 430}), Card, 30.0f);
    // Shared by both faces. They cover the same spot, so swapping which one is active turns an
    // open card into a locked one without moving anything.
    const Box face = at({0.5f, 0}, {0, 150}, {316, 260});
    Button& open = button(card, t.open, face, "", "", t.colour, std::move(t.onOpen));
    label(open.object(), "Label", at({0.5f, 1}, {0, -42}, {300, 60}), t.title, 40, pal::White,
          Text::Align::Center, true);
    image(open.object(), "Flag", at({0.5f, 0.4f}, {0, 0}, {120, 120}), "play", {1, 1, 1, 0.9f})
        .raycastTarget = false;
    // From here on the owning component can show or hide this face through its handle.
    t.openField->reset(&open.object());
    // A card without a closed name gets no locked face at all, and its closed handle is left as it
    // was.
    if (t.closed) {
      Button& closed = button(card, t.closed, face, "", "", Locked, std::move(t.onClosed));
      image(closed.object(), "Lock", at({0.5f, 0.38f}, {0, 0}, {110, 110}), "lock", Dim)
          .raycastTarget = false;
      label(closed.object(), "Label", at({0.5f, 1}, {0, -70}, {300, 50}), t.title, 36, Dim,
            Text::Align::Center, true);
      label(closed.object(), "Needs", at({0.5f, 1}, {0, -30}, {300, 40}), t.needs, 22, Dim);
      t.closedField->reset(&closed.object());
      // Cards start with the open face showing, so the owning component has to switch faces for a
      // track that is still locked.
      closed.object().setActive(false);
    }
    label(card, "BestCaption", at({0.5f, 1}, {0, -100}, {300, 30}), "BEST POSITION", 22, Dim,
          Text::Align::Center, true);
    image(card, "Star", at({0.5f, 1}, {-40, -48}, {54, 54}), "star", pal::Accent).raycastTarget =
        false;
    // The left pivot keeps the number starting at the same place beside the star whatever its
    // length. The "0" stands until the owning component writes a value.
    Text& best = label(card, "TextGold", at({0.5f, 1}, {0, -48}, {100, 60}, {0, 0.5f}), "0", 50,
                       pal::Accent, Text::Align::Left, true);
    // The names follow the handle members: TextGold for the first card, TextGold1 and TextGold2
    // for the others.
    best.object().setName(i == 0 ? "TextGold" : (i == 1 ? "TextGold1" : "TextGold2"));
    t.best->reset(&best);
  }
}

// Describes the three tracks to trackCards, which fills the menu's button and text handles. The
// desert passes null for its closed face and needs no handle for one.
void panelSelection(SceneObject& canvas, MainMenu& menu, Handle<MainMenu> h) {
  SceneObject& p = screen(canvas, "PanelSelection");
  menu.MyPanels.emplace_back(&p);
  heading(p, "CHOOSE A TRACK");
  trackCards(
      p, {{
             {"CardDesert",
              "DESERT",
              Desert,
              "Button_DesertOpen",
              call(h, &MainMenu::Button_DesertOpen),
              nullptr,
              {},
              "",
              &menu.buttonDesertOpen,
              nullptr,
              &menu.TextGold},
             {"CardMountain", "MOUNTAIN", Mountain, "Button_MountainOpen",
              call(h, &MainMenu::Button_MountainOpen), "Button_MountainClose",
              call(h, &MainMenu::Button_MountainClose), "Desert: 3rd or better",
              &menu.buttonMountainOpen, &menu.buttonMountainClose, &menu.TextGold1},
             {"CardSnow", "SNOW", Snow, "Button_SnowOpen", call(h, &MainMenu::Button_SnowOpen),
              "Button_SnowClose", call(h, &MainMenu::Button_SnowClose), "Mountain: 2nd or better",
              &menu.buttonSnowOpen, &menu.buttonSnowClose, &menu.TextGold2},
         }});
  backButton(p, "Button_SelectionBack", call(h, &MainMenu::Button_SelectionBack));
}

// Builds the briefing shown before a race, with one card for boosters and one for obstacles. The
// pictures are assembled from plain shapes.
void panelBoosters(SceneObject& canvas, MainMenu& menu, Handle<MainMenu> h) {
  SceneObject& p = screen(canvas, "PanelBoosters");
  menu.MyPanels.emplace_back(&p);
  heading(p, "GET READY");
  // What a booster looks like on the track, and what an obstacle looks like.
  SceneObject& boost = panel(p, "CardBoost", at({0.5f, 0.5f}, {-250, 10}, {440, 400}), Card, 30);
  // A square of 150 with radius 75 becomes a disc.
  SceneObject& ring = panel(boost, "Booster", at({0.5f, 0}, {0, 120}, {150, 150}), pal::Accent, 75);
  image(ring, "Bolt", at({0.5f, 0.5f}, {0, 0}, {96, 96}), "bolt", Ink).raycastTarget = false;
  label(boost, "Title", at({0.5f, 0}, {0, 240}, {400, 50}), "BOOSTERS", 36, pal::Accent,
        Text::Align::Center, true);
  label(boost, "Text", at({0.5f, 0}, {0, 315}, {380, 100}),
        "Run through one to double your speed for a few seconds", 26, pal::White);
  SceneObject& obstacle =
      panel(p, "CardObstacle", at({0.5f, 0.5f}, {250, 10}, {440, 400}), Card, 30);
  // An empty parent for the fence. Posts and stripes are placed by fractions of its 220 by 130
  // box, so the drawing can be moved as one piece.
  SceneObject& fence = obstacle.addChild("Obstacle");
  fence.add<RectTransform>().set({0.5f, 0}, {0.5f, 0}, {0.5f, 0.5f}, {0, 125}, {220, 130});
  for (int post = 0; post < 2; ++post)
    image(fence, "Post", at({post == 0 ? 0.1f : 0.9f, 0.5f}, {0, 0}, {22, 130}), "",
          {0.55f, 0.35f, 0.2f, 1}, 6)
        .raycastTarget = false;
  // Two bars of five stripes. The left pivot lets stripes start at 0.1, 0.26 and so on, 35.2 units
  // apart; being 36 wide they leave no gap. The last one ends at about 199 of 220 units, on the
  // centre of the right post. Even stripes take the stop colour, so a bar begins and ends with it.
  for (int bar = 0; bar < 2; ++bar)
    for (int stripe = 0; stripe < 5; ++stripe)
      image(fence, "Stripe",
            at({0.1f + 0.16f * static_cast<float>(stripe), bar == 0 ? 0.3f : 0.68f}, {0, 0},
               {36, 26}, {0, 0.5f}),
            "", stripe % 2 == 0 ? pal::Stop : pal::White, 4)
          .raycastTarget = false;
  label(obstacle, "Title", at({0.5f, 0}, {0, 240}, {400, 50}), "OBSTACLES", 36, pal::Stop,
        Text::Align::Center, true);
  label(obstacle, "Text", at({0.5f, 0}, {0, 315}, {380, 100}),
        "Tap JUMP to clear them. Touch one and the race is lost", 26, pal::White);
  labelSize(button(p, "Button_BoostOk", at({1, 1}, {-150, -80}, {240, 110}), "GO", "play", pal::Go,
                   call(h, &MainMenu::Button_BoostOk)),
            52.0f);
  // Runs the same operation as the OK button of the error panel, so a change to Button_ErrorOk
  // affects this button too.
  backButton(p, "Button_BoostBack", call(h, &MainMenu::Button_ErrorOk));
}

// Builds the "track locked" notice. Its explanation is left empty here and reaches the card
// through the menu's textError handle.
void panelError(SceneObject& canvas, MainMenu& menu, Handle<MainMenu> h) {
  SceneObject& p = screen(canvas, "PanelError", pal::Shade);
  menu.MyPanels.emplace_back(&p);
  SceneObject& card = panel(p, "Card", at({0.5f, 0.5f}, {0, 0}, {760, 400}), DialogCard, 36.0f);
  image(card, "Lock", at({0.5f, 0}, {0, 80}, {90, 90}), "lock", pal::Accent).raycastTarget = false;
  label(card, "Title", at({0.5f, 0}, {0, 155}, {700, 50}), "TRACK LOCKED", 40, pal::White,
        Text::Align::Center, true);
  Text& error = label(card, "textError", at({0.5f, 0}, {0, 230}, {660, 90}), "", 30, Dim);
  menu.textError.reset(&error);
  button(card, "Button_ErrorOk", at({0.5f, 1}, {0, -62}, {260, 88}), "OK", "check", pal::Go,
         call(h, &MainMenu::Button_ErrorOk));
}

// The six horses of the stable: coat and silks as they race (slot 0 is the player's).
struct Stable {
  // Coat and silks names are joined into the description line on the card, such as "Bay, red
  // silks".
  const char* coat;
  const char* silks;
  Vec4 coatColour;
  Vec4 silksColour;
};
// The index is the slot number, shared with NameTag::slot and the order of the name fields in the
// settings. The loops over slots count to 6 on their own, so adding a horse means changing them as
// well.
constexpr std::array<Stable, 6> Horses{{
    {"Chestnut", "gold", {0.62f, 0.34f, 0.16f, 1}, {0.95f, 0.78f, 0.1f, 1}},
    {"Bay", "red", {0.42f, 0.24f, 0.12f, 1}, {0.85f, 0.12f, 0.12f, 1}},
    {"Grey", "blue", {0.76f, 0.76f, 0.78f, 1}, {0.15f, 0.35f, 0.9f, 1}},
    {"Black", "green", {0.12f, 0.11f, 0.11f, 1}, {0.1f, 0.75f, 0.3f, 1}},
    {"Palomino", "purple", {0.9f, 0.74f, 0.45f, 1}, {0.6f, 0.2f, 0.8f, 1}},
    {"White", "orange", {0.96f, 0.95f, 0.92f, 1}, {1.0f, 0.5f, 0.05f, 1}},
}};

// Spacing of the horse cards in the carousel (reference units): six cards make a row just
// under twice the distance at which a card changes ends, so the row closes up seamlessly.
constexpr float CardSpacing = 290.0f;

// The horses as an endless carousel of cards that snaps to the centre; drag it with a
// finger or the mouse.
void stableCarousel(SceneObject& parent, float y) {
  // Builds a full-width view with a glow fixed in the middle and a row of cards that slides across
  // it. DragEvents moves the row, and GameScroller gets the row, the centre marker and the cards
  // to work with.
  SceneObject& view = parent.addChild("Carousel");
  // Anchors from 0 to 1 with size.x = 0 make the view as wide as the screen, with a fixed height
  // of 340.
  view.add<RectTransform>().set({0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, y}, {0, 340});
  Image& grip = view.add<Image>(); // takes drags that start between the cards
  grip.color = {0, 0, 0, 0};
  grip.raycastTarget = true;
  // The centre marker: a glow behind the card that is centred.
  SceneObject& centre = panel(view, "Center", at({0.5f, 0.5f}, {0, 0}, {276, 326}),
                              {0.98f, 0.72f, 0.16f, 0.9f}, 34.0f);
  // The glow is decoration; with raycasts on it would take drags that should reach the grip
  // underneath.
  centre.get<Image>()->raycastTarget = false;
  // Created after the glow, so the cards pass in front of it. At 276 by 326 against 250 by 300,
  // the glow shows as a rim of 13 units around a centred card.
  SceneObject& row = view.addChild("Row");
  auto& rowRect = row.add<RectTransform>();
  // The size is of no importance: cards are positioned from the row's middle and spread far beyond
  // its 10 units.
  rowRect.set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 10});
  auto& scroller = view.add<game::GameScroller>();
  scroller.panel.reset(&rowRect);
  scroller.center.reset(centre.get<RectTransform>());
  // Slot 0 starts in the centre and the others follow to the right at 290, 580 and so on up to
  // 1450. With six cards the row repeats after 6 * 290 = 1740 units.
  for (int slot = 0; slot < 6; ++slot) {
    const Stable& horse = Horses[static_cast<size_t>(slot)];
    SceneObject& card =
        panel(row, "HorseCard" + std::to_string(slot),
              at({0.5f, 0.5f}, {static_cast<float>(slot) * CardSpacing, 0}, {250, 300}),
              {0.12f, 0.13f, 0.24f, 1}, 28.0f);
    SceneObject& medal =
        panel(card, "Silks", at({0.5f, 0}, {0, 92}, {150, 150}), horse.silksColour, 75.0f);
    medal.get<Image>()->raycastTarget = false;
    // An inset of 10 turns the 150-unit disc into one of 130, with radius 65 to match. The silks
    // colour stays visible as a rim around it.
    panel(medal, "Ring", fill(10), {0.46f, 0.56f, 0.7f, 1}, 65.0f).get<Image>()->raycastTarget =
        false;
    image(medal, "Coat", at({0.5f, 0.5f}, {4, 0}, {104, 104}), "horse", horse.coatColour)
        .raycastTarget = false;
    Text& name = label(card, "Name", at({0.5f, 0}, {0, 196}, {236, 44}), "", 30, pal::White,
                       Text::Align::Center, true);
    name.wrap = false;
    // The name is left empty above because it is not known here; the tag gets the label and the
    // slot number to fill it in.
    auto& tag = card.add<game::NameTag>();
    tag.label.reset(&name);
    tag.slot = slot;
    label(card, "Slot", at({0.5f, 0}, {0, 232}, {236, 28}),
          slot == 0 ? "YOUR HORSE" : "RIVAL " + std::to_string(slot), 20, pal::Accent,
          Text::Align::Center, true);
    label(card, "Look", at({0.5f, 0}, {0, 266}, {236, 28}),
          std::string(horse.coat) + ", " + horse.silks + " silks", 20, Dim);
    // Added in slot order, which is also the order from left to right at the start.
    scroller.bttn.emplace_back(&card);
  }
  // The row is moved by this component and not by the scroller, so the scroller has to be told
  // when a finger takes hold and lets go.
  auto& drag = view.add<DragEvents>();
  drag.moveTarget.reset(&rowRect);
  Handle<game::GameScroller> sh(&scroller);
  // The pointer position is ignored; only the moment the drag begins counts.
  drag.onBeginDragged.push_back([sh](Vec2) {
    if (game::GameScroller* g = sh.get()) g->StartDrag();
  });
  // Must stay paired with the begin callback, or the scroller would go on believing that a drag is
  // under way.
  drag.onEndDragged.push_back([sh](Vec2) {
    if (game::GameScroller* g = sh.get()) g->EndDrag();
  });
}

// Builds the stable screen: the carousel with the unlock rules below it. Its back button shares
// Button_SelectionBack with the track selection.
void panelState(SceneObject& canvas, MainMenu& menu, Handle<MainMenu> h) {
  SceneObject& p = screen(canvas, "PanelState");
  menu.MyPanels.emplace_back(&p);
  heading(p, "YOUR STABLE", 64.0f);
  label(p, "Hint", at({0.5f, 0}, {0, 118}, {900, 36}), "Swipe to meet the horses", 26, Dim);
  stableCarousel(p, -10.0f);
  SceneObject& rules = panel(p, "Rules", at({0.5f, 1}, {0, -150}, {1040, 56}), Card, 28.0f);
  rules.get<Image>()->raycastTarget = false;
  label(rules, "Text", fill(),
        "Desert always open  -  Mountain: desert 3rd or better  -  Snow: mountain 2nd or better",
        22, Dim);
  backButton(p, "Button_StateBack", call(h, &MainMenu::Button_SelectionBack));
}

// Builds the settings: switches on the left, six name fields on the right, and a confirmation
// layer for the restore. The countdown switch reads and writes the preferences directly, while
// music, sound and names go through the menu.
void panelSetting(SceneObject& canvas, MainMenu& menu, Handle<MainMenu> h) {
  SceneObject& p = screen(canvas, "PanelSetting");
  menu.MyPanels.emplace_back(&p);
  heading(p, "SETTINGS", 60.0f);

  // This card spans -605 to -175 and the names card -140 to 620, which leaves 35 units between
  // them.
  SceneObject& audio = panel(p, "CardAudio", at({0.5f, 0.5f}, {-390, 10}, {430, 470}), Card, 30);
  label(audio, "Title", at({0.5f, 0}, {0, 50}, {400, 50}), "OPTIONS", 32, pal::Accent,
        Text::Align::Center, true);
  Toggle& music =
      switchControl(audio, "ToggleMusic", at({0.5f, 0}, {0, 120}, {390, 80}), "MUSIC", "music");
  Toggle& sound =
      switchControl(audio, "ToggleSound", at({0.5f, 0}, {0, 205}, {390, 80}), "SOUND", "sound");
  // "3, 2, 1, GO!" before each race and after each resume; stored at once.
  Toggle& countdown =
      switchControl(audio, "ToggleCountdown", at({0.5f, 0}, {0, 290}, {390, 80}), "COUNT", "play");
  // The stored value is put in quietly, so that showing it does not count as a change by the
  // player. Only a stored 1 means on; any other number shows as off.
  countdown.setIsOnWithoutNotify(
      engine().prefs().getInt(game::keys::Countdown, game::keys::CountdownDefault) == 1);
  // Writes and saves at the tap instead of waiting for SAVE & BACK. If saving fails there is only
  // a warning in the log: the switch stays as tapped.
  countdown.onValueChanged.push_back([](bool on) {
    engine().prefs().setInt(game::keys::Countdown, on ? 1 : 0);
    if (!engine().prefs().save()) Log::warning("prefs: countdown switch not saved");
  });
  // The starting state of these two is not set here, unlike the countdown's; the menu gets handles
  // to both switches.
  menu.toggleMusic.reset(&music);
  menu.toggleSound.reset(&sound);
  // The new value is dropped on purpose: the menu operation takes no argument and can look at the
  // switch through its own handle.
  music.onValueChanged.push_back([h](bool) {
    if (MainMenu* m = h.get()) m->ToggleMusicClick();
  });
  sound.onValueChanged.push_back([h](bool) {
    if (MainMenu* m = h.get()) m->ToggleSoundClick();
  });

  // Restore default asks first: it wipes the best positions and the names. The question is
  // built last, so it lies over the whole settings screen.
  Handle<SceneObject> settings(&p);
  // Makes a callback that shows or hides the question. The child is looked up by name at the tap
  // because it does not exist yet when the restore button is built, so the string must match the
  // name given to the layer below.
  auto showConfirm = [settings](bool on) {
    return [settings, on] {
      if (SceneObject* s = settings.get())
        if (SceneObject* c = s->child("ConfirmRestore")) c->setActive(on);
    };
  };
  // Only opens the question; nothing is wiped until it is confirmed.
  labelSize(button(audio, "Button_Restore", at({0.5f, 1}, {0, -70}, {370, 90}), "RESTORE DEFAULT",
                   "restart", pal::Stop, showConfirm(true)),
            25.0f);

  SceneObject& names = panel(p, "CardNames", at({0.5f, 0.5f}, {240, 10}, {760, 470}), Card, 30);
  label(names, "Title", at({0.5f, 0}, {0, 50}, {700, 50}), "HORSE NAMES", 32, pal::Accent,
        Text::Align::Center, true);
  for (int slot = 0; slot < 6; ++slot) {
    // Even slots go to the left column and odd ones to the right.
    const float x = slot % 2 == 0 ? -180.0f : 180.0f;
    // The integer division puts two slots on one line. Slot 3 gives 3 / 2 = 1, so y = 245 in the
    // right column, with its caption at 211 and its field at 257.
    const float y = 140.0f + static_cast<float>(slot / 2) * 105.0f;
    const std::string caption = slot == 0 ? "YOUR HORSE" : "RIVAL " + std::to_string(slot);
    label(names, "Caption", at({0.5f, 0}, {x, y - 34}, {330, 30}), caption, 22, Dim,
          Text::Align::Left, true);
    InputField& f = nameField(names, "PlayersName" + std::to_string(slot),
                              at({0.5f, 0}, {x, y + 12}, {330, 62}), 28.0f);
    // The position in PlayersName is the slot number, so the fields must be added in slot order.
    menu.PlayersName.emplace_back(&f);
  }
  button(p, "Button_SettingBack", at({0.5f, 1}, {240, -52}, {330, 80}), "SAVE & BACK", "check",
         pal::Go, call(h, &MainMenu::Button_SettingBack));

  // A child of the settings panel, so it disappears with it. As a screen() it also blocks the
  // switches and fields underneath while the question is open.
  SceneObject& confirm = screen(p, "ConfirmRestore", {0, 0, 0, 0.6f});
  SceneObject& ask =
      panel(confirm, "Card", at({0.5f, 0.5f}, {0, 0}, {720, 380}), DialogCard, 36.0f);
  label(ask, "Title", at({0.5f, 0}, {0, 80}, {660, 60}), "RESTORE DEFAULT?", 42, pal::White,
        Text::Align::Center, true);
  label(ask, "Text", at({0.5f, 0}, {0, 165}, {640, 80}),
        "Best positions, horse names and switches all go back to a fresh start.", 28, Dim);
  // The store is wiped: the countdown switch shows its default again.
  button(ask, "Button_RestoreYes", at({0.5f, 1}, {-150, -70}, {260, 90}), "RESTORE", "restart",
         pal::Stop, [h, hide = showConfirm(false), countdownHandle = Handle<Toggle>(&countdown)] {
           // Has to run first: the countdown switch is read back from the preferences right after,
           // and would otherwise show the value from before the restore.
           if (MainMenu* m = h.get()) m->Button_RestoreDefault();
           // Set without notifying, because the switch's listener would write the default straight
           // back into the preferences that were just cleared.
           if (Toggle* t = countdownHandle.get())
             t->setIsOnWithoutNotify(
                 engine().prefs().getInt(game::keys::Countdown, game::keys::CountdownDefault) == 1);
           hide();
         });
  button(ask, "Button_RestoreNo", at({0.5f, 1}, {150, -70}, {260, 90}), "KEEP", "arrow_left",
         pal::PanelLight, showConfirm(false));
  // Hidden once its contents are complete, so the settings open without the question.
  confirm.setActive(false);
}

// Builds the quit question. Leaving and staying are both decided by the menu; the buttons only
// pass the answer on.
void panelQuit(SceneObject& canvas, MainMenu& menu, Handle<MainMenu> h) {
  SceneObject& p = screen(canvas, "PanelQuitMenu", pal::Shade);
  menu.MyPanels.emplace_back(&p);
  SceneObject& card = panel(p, "Card", at({0.5f, 0.5f}, {0, 0}, {720, 380}), DialogCard, 36.0f);
  image(card, "Horse", at({0.5f, 0}, {0, 75}, {90, 90}), "horse", pal::Accent).raycastTarget =
      false;
  label(card, "Title", at({0.5f, 0}, {0, 160}, {660, 60}), "LEAVING ALREADY?", 42, pal::White,
        Text::Align::Center, true);
  label(card, "Text", at({0.5f, 0}, {0, 215}, {660, 40}), "Do you want to quit the game?", 28, Dim);
  button(card, "Button_Yes", at({0.5f, 1}, {-150, -66}, {260, 90}), "YES", "", pal::Stop,
         call(h, &MainMenu::Button_Yes));
  button(card, "Button_No", at({0.5f, 1}, {150, -66}, {260, 90}), "NO", "", pal::Go,
         call(h, &MainMenu::Button_No));
}

// Builds the panel with the loading bar. It has no buttons and so takes no handle; the menu moves
// the bar through menu.slider.
void panelLoading(SceneObject& canvas, MainMenu& menu) {
  SceneObject& p = screen(canvas, "PanelLoading", {0.05f, 0.06f, 0.14f, 0.72f});
  menu.MyPanels.emplace_back(&p);
  titleArt(p, {0, 250}, 90.0f);
  Slider& bar = slider(p, "Slider", at({0.5f, 0.5f}, {0, 120}, {720, 34}));
  bar.cornerRadius = 17.0f;
  bar.fillColor = pal::Accent;
  menu.slider.reset(&bar);
  label(p, "Text", at({0.5f, 0.5f}, {0, 185}, {700, 50}), "LOADING THE TRACK...", 30, Dim,
        Text::Align::Center, true);
}

// The music holder: survives loads and carries the menu music, which starts switched off
// and follows the stored "music" switch.
void musicHolder(Scene& scene) {
  // The sound sits on a child object, so it can be switched off without switching off the
  // GameMusic component that controls it.
  SceneObject& holder = scene.create("GameMusic");
  // The tag comes from GameMusic itself, so code that searches for the holder by that constant and
  // this builder cannot drift apart.
  holder.setTag(std::string(game::GameMusic::Tag));
  auto& gm = holder.add<game::GameMusic>();
  SceneObject& music = holder.addChild("Music");
  auto& source = music.add<AudioSource>();
  source.clip = art::synthClip("music_menu");
  source.loop = true;
  source.volume = 0.45f;
  // Done after the clip, loop and volume are set, so the source is fully prepared when the child
  // is switched on later.
  music.setActive(false);
  gm.Music.reset(&music);
}

} // namespace

// Builds the opening screen on the first visit and hands over to buildLoadingScreen on later ones.
// SplashScreen is given the bar, the percentage label, the time to take and the scene to open
// next.
void buildSplash(Scene& scene, const SceneConfig&, bool firstVisit) {
  // Later visits in a run: the bar only, on the way back to the menu.
  if (!firstVisit) {
    buildLoadingScreen(scene);
    return;
  }
  SceneObject& canvas = makeCanvas(scene, "Canvas");
  backdrop(scene, canvas, false);
  titleArt(canvas, {0, 260}, 130.0f);
  label(canvas, "Subtitle", at({0.5f, 0}, {0, 380}, {900, 50}), "JUMP  -  STEER  -  WIN", 32,
        pal::White, Text::Align::Center, true);
  Slider& bar = slider(canvas, "Slider", at({0.5f, 1}, {0, -200}, {640, 30}));
  bar.cornerRadius = 15.0f;
  bar.fillColor = pal::Accent;
  Text& percent = label(canvas, "TextProgress", at({0.5f, 1}, {0, -250}, {300, 50}), "0%", 34,
                        pal::White, Text::Align::Center, true);
  auto& splash = canvas.add<game::SplashScreen>();
  splash.slider.reset(&bar);
  splash.TextProgress.reset(&percent);
  // Must equal the name under which the menu scene is registered in the build list.
  splash.levelToLoad = "MainMenu";
  splash.waitTime = SplashSeconds;
}

// Builds the plain loading screen, which game::Loading drives through its Slide handle. The
// backdrop uses hills, so there is no background picker to keep.
void buildLoadingScreen(Scene& scene) {
  SceneObject& canvas = makeCanvas(scene, "Canvas");
  backdrop(scene, canvas, false);
  titleArt(canvas, {0, 250}, 90.0f);
  Slider& bar = slider(canvas, "Slide", at({0.5f, 1}, {0, -200}, {640, 30}));
  bar.cornerRadius = 15.0f;
  bar.fillColor = pal::Accent;
  label(canvas, "Text", at({0.5f, 1}, {0, -250}, {400, 50}), "LOADING...", 30, pal::White,
        Text::Align::Center, true);
  canvas.add<game::Loading>().Slide.reset(&bar);
}

// Builds the quick-race screen around a Racing_Mode component: track selection at the base, with
// the booster briefing and the locked notice as layers over it. The picker returned by backdrop is
// not kept, as this screen has no arrows for it.
void buildQuickRace(Scene& scene, const SceneConfig&) {
  SceneObject& canvas = makeCanvas(scene, "Canvas");
  backdrop(scene, canvas, true);
  auto& rm = canvas.add<game::Racing_Mode>();
  Handle<game::Racing_Mode> h(&rm);
  // The counterpart of call() for Racing_Mode. The explicit std::function return type lets the
  // result go straight into the TrackCard fields and the button calls.
  auto op = [h](void (game::Racing_Mode::*f)()) -> std::function<void()> {
    return [h, f] {
      if (game::Racing_Mode* r = h.get()) (r->*f)();
    };
  };
  using RM = game::Racing_Mode;

  // The speaker shows while the menu music is with us.
  SceneObject& sound = panel(canvas, "Sound", at({1, 0}, {-64, 64}, {84, 84}), pal::PanelLight, 42);
  // An indicator and not a button, so it must not take taps.
  sound.get<Image>()->raycastTarget = false;
  image(sound, "Icon", at({0.5f, 0.5f}, {0, 0}, {50, 50}), "sound", pal::White).raycastTarget =
      false;

  // Stays active, so it is the first thing the player sees; the two layers built after it draw on
  // top when shown.
  SceneObject& selection = screen(canvas, "PanelSelection");
  rm.PanelSelection.reset(&selection);
  heading(selection, "QUICK RACE");
  trackCards(selection,
             {{
                 {"CardDesert",
                  "DESERT",
                  Desert,
                  "ButtonDesert",
                  op(&RM::ButtonDesertClick),
                  nullptr,
                  {},
                  "",
                  &rm.buttonDesertOpen,
                  nullptr,
                  &rm.TextGold},
                 {"CardMountain", "MOUNTAIN", Mountain, "ButtonMountainOpen",
                  op(&RM::ButtonMountainOpenClick), "ButtonMountainClose",
                  op(&RM::ButtonMountainCloseClick), "Desert: 3rd or better",
                  &rm.buttonMountainOpen, &rm.buttonMountainClose, &rm.TextGold1},
                 {"CardSnow", "SNOW", Snow, "ButtonSnowOpen", op(&RM::ButtonSnowOpenClick),
                  "ButtonSnowClose", op(&RM::ButtonSnowCloseClick), "Mountain: 2nd or better",
                  &rm.buttonSnowOpen, &rm.buttonSnowClose, &rm.TextGold2},
             }});
  backButton(selection, "ButtonBack", op(&RM::ButtonBackClick));
  // Restore default asks first; the question lies over the whole screen.
  Handle<SceneObject> selectionHandle(&selection);
  // As in the settings, the question is found by name at the tap, because it is created after the
  // button that opens it.
  auto ask = [selectionHandle](bool on) {
    return [selectionHandle, on] {
      if (SceneObject* s = selectionHandle.get())
        if (SceneObject* c = s->child("ConfirmRestore")) c->setActive(on);
    };
  };
  labelSize(button(selection, "ButtonRestoreDefault", at({1, 1}, {-190, -76}, {320, 88}),
                   "RESTORE DEFAULT", "restart", pal::Stop, ask(true)),
            24.0f);
  SceneObject& confirm = screen(selection, "ConfirmRestore", {0, 0, 0, 0.6f});
  SceneObject& question =
      panel(confirm, "Card", at({0.5f, 0.5f}, {0, 0}, {720, 380}), DialogCard, 36.0f);
  label(question, "Title", at({0.5f, 0}, {0, 80}, {660, 60}), "RESTORE DEFAULT?", 42, pal::White,
        Text::Align::Center, true);
  label(question, "Text", at({0.5f, 0}, {0, 165}, {640, 80}),
        "Everything stored goes back to a fresh start, and the desert race begins.", 28, Dim);
  button(question, "ButtonRestoreYes", at({0.5f, 1}, {-150, -70}, {260, 90}), "RESTORE", "restart",
         pal::Stop, op(&RM::ButtonRestoreDefaultClick));
  button(question, "ButtonRestoreNo", at({0.5f, 1}, {150, -70}, {260, 90}), "KEEP", "arrow_left",
         pal::PanelLight, ask(false));
  // Closed at the start; only the restore button opens it.
  confirm.setActive(false);

  // Kept apart from the selection as a child of the canvas, so it can be shown over the track
  // cards or without them.
  SceneObject& booster = screen(canvas, "PanelBooster", pal::Shade);
  rm.PanelBooster.reset(&booster);
  SceneObject& ready =
      panel(booster, "Card", at({0.5f, 0.5f}, {0, 0}, {760, 420}), DialogCard, 36.0f);
  SceneObject& ring =
      panel(ready, "Booster", at({0.5f, 0}, {-220, 130}, {130, 130}), pal::Accent, 65.0f);
  ring.get<Image>()->raycastTarget = false;
  image(ring, "Bolt", at({0.5f, 0.5f}, {0, 0}, {80, 80}), "bolt", Ink).raycastTarget = false;
  label(ready, "Title", at({0.5f, 0}, {80, 100}, {460, 60}), "READY TO RACE?", 42, pal::White,
        Text::Align::Left, true);
  label(ready, "Text", at({0.5f, 0}, {80, 170}, {460, 90}),
        "Grab the boosters, jump the obstacles, beat five rivals.", 26, Dim, Text::Align::Left);
  labelSize(button(ready, "ButtonOk", at({0.5f, 1}, {0, -80}, {300, 110}), "OK", "play", pal::Go,
                   op(&RM::ButtonOkClick)),
            48.0f);

  SceneObject& error = screen(canvas, "PanelError", pal::Shade);
  rm.PanelError.reset(&error);
  SceneObject& locked =
      panel(error, "Card", at({0.5f, 0.5f}, {0, 0}, {720, 440}), DialogCard, 36.0f);
  image(locked, "Lock", at({0.5f, 0}, {0, 80}, {90, 90}), "lock", pal::Accent).raycastTarget =
      false;
  // Left empty here; Racing_Mode writes the reason through its textError handle.
  Text& message = label(locked, "textError", at({0.5f, 0}, {0, 215}, {640, 140}), "", 32,
                        pal::White, Text::Align::Center, true);
  rm.textError.reset(&message);
  button(locked, "ButtonErrorOk", at({0.5f, 1}, {0, -62}, {260, 88}), "OK", "check", pal::Go,
         op(&RM::ButtonErrorOkClick));
  // Both layers are complete and registered before they are hidden, so Racing_Mode reaches them
  // through its handles even while they are inactive.
  booster.setActive(false);
  error.setActive(false);
}

// Assembles the menu scene: listener and music holder first, then the canvas with backdrop,
// MainMenu component and panels. The component must exist before the panels, since they fill its
// handles and bind their buttons to it.
void buildMainMenu(Scene& scene, const SceneConfig& config) {
  SceneObject& listener = scene.create("Listener");
  listener.add<AudioListener>();
  musicHolder(scene);

  SceneObject& canvas = makeCanvas(scene, "Canvas");
  // The dereference depends on passing true: backdrop returns null for the plain version.
  game::RandomBackground& background = *backdrop(scene, canvas, true);
  auto& menu = canvas.add<MainMenu>();
  menu.moreGamesUrl = config.moreGamesUrl;
  // One handle is shared by copy among the panel builders, so their callbacks all lead to this
  // menu.
  Handle<MainMenu> h(&menu);
  // The order of these calls is both the drawing order and the order of MyPanels. A new panel has
  // to register itself there, or the loop below will not hide it.
  panelMenu(canvas, menu, h, background);
  panelPlayer(canvas, menu, h);
  panelSelection(canvas, menu, h);
  panelBoosters(canvas, menu, h);
  panelError(canvas, menu, h);
  panelState(canvas, menu, h);
  panelSetting(canvas, menu, h);
  panelQuit(canvas, menu, h);
  panelLoading(canvas, menu);
  // Until the menu starts, only the main panel shows.
  for (const Handle<SceneObject>& p : menu.MyPanels)
    if (SceneObject* o = p.get()) o->setActive(o->name() == "PanelMenu");
}

} // namespace gallop::scenes
