// Keys and controller buttons act only through the on-screen controls they stand for: on
// the real desert track, each input is tried from each panel state.

#include "engine/prefs/prefs.h"
#include "engine/runtime/engine.h"
#include "game/race/game_manager.h"
#include "game/race/movement.h"
#include "game/state/keys.h"
#include "scenes/build_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace gallop;
using namespace gallop::game;

namespace {

constexpr float Dt = 1.0f / 60.0f;

struct Input1 {
  const char* what;
  std::function<void(Input&)> press;
};

// What an input did in one step, as far as these tests look.
struct Effect {
  bool jumped = false;
  bool zoomed = false;
  bool steered = false;
  std::string panel; // the visible panel afterwards
};

const char* visiblePanel(Engine& e) {
  for (const char* name : {"PanelGame", "PanelPause", "PanelFail", "PanelSuccess", "PanelLoading"})
    if (SceneObject* p = e.find(name); p && p->activeInHierarchy()) return name;
  return "";
}

Effect tryInput(void (*reach)(), const Input1& input, bool countdown) {
  Engine e;
  e.prefs().setInt(std::string(keys::Countdown), countdown ? 1 : 0);
  scenes::registerBuildList(e.scenes, scenes::SceneConfig{});
  EXPECT_TRUE(e.scenes.loadNow(2));
  e.step(Dt); // every component has started; "PanelGame" shows
  reach();
  e.input.beginFrame();
  e.step(Dt);
  Movement* horse = Movement::Instance.get();
  const float x = horse->object().position().x;
  e.input.beginFrame();
  input.press(e.input);
  e.step(Dt);
  Effect out;
  out.jumped = horse->Onjump;
  out.zoomed = horse->Onzoom;
  out.steered = horse->object().position().x != x;
  out.panel = visiblePanel(e);
  return out;
}

} // namespace

TEST(RaceControls, KeysAndPadActOnlyThroughTheVisibleControls) {
  struct State {
    const char* panel;
    void (*reach)();
    bool countdown = false; // the race opens with its countdown
  } states[] = {
      {"PanelGame", [] {}},
      {"PanelPause", [] { GameManager::Instance->Button_Paused(); }},
      {"PanelFail", [] { Movement::Instance->OnLose = true; }},
      {"PanelSuccess", [] { Movement::Instance->OnSuccess = true; }},
      // Restart straight from the race: loading hides the steering too.
      {"PanelLoading", [] { GameManager::Instance->Button_Restart(); }},
      // The countdown at the gate: the game panel shows, only PAUSE acts.
      {"PanelGame", [] {}, true},
  };
  const Input1 jumps[] = {{"Space", [](Input& in) { in.keyDown(Key::Space); }},
                          {"Up", [](Input& in) { in.keyDown(Key::Up); }},
                          {"pad A", [](Input& in) { in.padPressed[int(PadButton::A)] = true; }}};
  const Input1 steers[] = {
      {"Left", [](Input& in) { in.keyDown(Key::Left); }},
      {"D", [](Input& in) { in.keyDown(Key::D); }},
      {"d-pad left", [](Input& in) { in.padHeld[int(PadButton::DpadLeft)] = true; }},
      {"stick right", [](Input& in) { in.padLeftX = 1.0f; }}};
  const Input1 zoom{"Z", [](Input& in) { in.keyDown(Key::Z); }};
  const Input1 pauses[] = {
      {"Esc", [](Input& in) { in.keyDown(Key::Escape); }},
      {"P", [](Input& in) { in.keyDown(Key::P); }},
      {"pad Start", [](Input& in) { in.padPressed[int(PadButton::Start)] = true; }}};

  for (const State& s : states) {
    SCOPED_TRACE(std::string(s.panel) + (s.countdown ? " with the countdown" : ""));
    const bool racing = std::string(s.panel) == "PanelGame" && !s.countdown;
    auto tryInput = [&](void (*reach)(), const Input1& in) {
      return ::tryInput(reach, in, s.countdown);
    };
    for (const Input1& in : jumps) {
      Effect fx = tryInput(s.reach, in);
      EXPECT_EQ(fx.jumped, racing) << in.what;
      EXPECT_EQ(fx.panel, s.panel) << in.what;
    }
    for (const Input1& in : steers)
      EXPECT_EQ(tryInput(s.reach, in).steered, racing) << in.what;
    EXPECT_EQ(tryInput(s.reach, zoom).zoomed, racing) << zoom.what;
    // Pause and resume follow the visible PAUSE and RESUME buttons.
    const char* after = racing || s.countdown                  ? "PanelPause"
                        : std::string(s.panel) == "PanelPause" ? "PanelGame"
                                                               : s.panel;
    for (const Input1& in : pauses)
      EXPECT_EQ(tryInput(s.reach, in).panel, after) << in.what;
  }
}
