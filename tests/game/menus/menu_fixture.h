#pragma once
// A small hand-built main-menu scene for the menu tests: one MainMenu with its nine
// panels, the two toggles, the name entry's label, six name fields, the five track
// buttons, the three best-position labels, the error label and the loading slider.
// The build list holds 1 "MainMenu" (this scene) and 2 to 4 the three tracks (one object
// each), so loads can be followed.

#include "engine/prefs/prefs.h"
#include "engine/runtime/engine.h"
#include "engine/ui/input_field.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "game/menus/main_menu.h"
#include "game/state/keys.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace gallop::game::test {

inline constexpr std::array<const char*, 9> MenuPanels = {
    "PanelMenu",  "PanelPlayer",  "PanelSelection", "PanelBoosters", "PanelError",
    "PanelState", "PanelSetting", "PanelQuitMenu",  "PanelLoading"};

struct MenuFixture {
  Engine e;
  MainMenu* menu = nullptr;
  std::array<InputField*, 6> names{};
  Toggle* music = nullptr;
  Toggle* sound = nullptr;
  Text* typed = nullptr;
  SceneObject *mountainOpen = nullptr, *mountainClose = nullptr, *snowOpen = nullptr,
              *snowClose = nullptr;
  std::array<Text*, 3> gold{};
  Text* error = nullptr;
  Slider* slider = nullptr;

  // Stores `setup` values first, then loads the menu and runs its first frame.
  explicit MenuFixture(const std::function<void(Prefs&)>& setup = {}) {
    if (setup) setup(e.prefs());
    e.scenes.add(1, "MainMenu", [this](Scene& s) { build(s); });
    e.scenes.add(2, "sand", [](Scene& s) { s.create("Sand"); });
    e.scenes.add(3, "mountain", [](Scene& s) { s.create("Mountain"); });
    e.scenes.add(4, "snow", [](Scene& s) { s.create("Snow"); });
    EXPECT_TRUE(e.scenes.loadNow(1));
    e.step(0.0f);
  }

  void build(Scene& s) {
    menu = &s.create("Menu").add<MainMenu>();
    for (const char* name : MenuPanels)
      menu->MyPanels.emplace_back(&s.create(name));
    music = &s.create("ToggleMusic").add<Toggle>();
    sound = &s.create("ToggleSound").add<Toggle>();
    music->onValueChanged.push_back([this](bool) { menu->ToggleMusicClick(); });
    sound->onValueChanged.push_back([this](bool) { menu->ToggleSoundClick(); });
    menu->toggleMusic.reset(music);
    menu->toggleSound.reset(sound);
    typed = &s.create("PlayerName").add<Text>();
    menu->PlayerName.reset(typed);
    for (int i = 0; i < 6; ++i) {
      names[static_cast<size_t>(i)] = &s.create("Name" + std::to_string(i)).add<InputField>();
      menu->PlayersName.emplace_back(names[static_cast<size_t>(i)]);
    }
    menu->buttonDesertOpen.reset(&s.create("DesertOpen"));
    menu->buttonDesertOpen->setActive(false);
    mountainOpen = &s.create("MountainOpen");
    mountainClose = &s.create("MountainClose");
    snowOpen = &s.create("SnowOpen");
    snowClose = &s.create("SnowClose");
    menu->buttonMountainOpen.reset(mountainOpen);
    menu->buttonMountainClose.reset(mountainClose);
    menu->buttonSnowOpen.reset(snowOpen);
    menu->buttonSnowClose.reset(snowClose);
    for (size_t i = 0; i < 3; ++i)
      gold[i] = &s.create("TextGold" + std::to_string(i)).add<Text>();
    menu->TextGold.reset(gold[0]);
    menu->TextGold1.reset(gold[1]);
    menu->TextGold2.reset(gold[2]);
    error = &s.create("textError").add<Text>();
    menu->textError.reset(error);
    slider = &s.create("Slider").add<Slider>();
    menu->slider.reset(slider);
    menu->moreGamesUrl = "https://example.org/more";
  }

  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i)
      e.step(1.0f / 60.0f);
  }
  Prefs& prefs() { return e.prefs(); }

  // The names of the visible panels, in list order, joined by blanks.
  std::string visible() const {
    std::string out;
    for (const auto& h : menu->MyPanels)
      if (h && h->activeSelf()) out += (out.empty() ? "" : " ") + h->name();
    return out;
  }
};

} // namespace gallop::game::test
