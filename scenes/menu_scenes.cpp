#include "scenes/menu_scenes.h"

#include "art/clips.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/prefs/prefs.h"
#include "engine/runtime/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/toggle.h"
#include "game/state/keys.h"
#include "scenes/ui_kit.h"

#include <string>

namespace gallop::scenes {

namespace {

namespace pal = palette;

// Moves on to the main menu after a short while (real time, so a paused clock cannot stall it).
class SplashTimer : public ComponentOf<SplashTimer> {
public:
  float seconds = 1.5f; // how long the title shows
  void update() override {
    elapsed_ += engine().time.unscaledDeltaTime;
    if (elapsed_ >= seconds && !done_) {
      done_ = true;
      engine().scenes.load("MainMenu");
    }
  }

private:
  float elapsed_ = 0.0f;
  bool done_ = false;
};

// Refreshes the menu's track buttons and best positions from the store every frame.
class TrackList : public ComponentOf<TrackList> {
public:
  Handle<Button> mountain, snow;
  Handle<SceneObject> mountainLock, snowLock; // lock icons shown on closed tracks
  Handle<Text> sandBest, mountainBest, snowBest;
  void update() override {
    Prefs& p = engine().prefs();
    int sand = p.getInt(game::keys::Sand, game::keys::BestDefault);
    int mount = p.getInt(game::keys::Mountain, game::keys::BestDefault);
    int sn = p.getInt(game::keys::Snow, game::keys::BestDefault);
    open(mountain, mountainLock, game::keys::mountainOpen(sand));
    open(snow, snowLock, game::keys::snowOpen(mount));
    setBest(sandBest, sand);
    setBest(mountainBest, mount);
    setBest(snowBest, sn);
  }

private:
  static void open(const Handle<Button>& b, const Handle<SceneObject>& lock, bool isOpen) {
    if (Button* button = b.get()) button->interactable = isOpen;
    if (SceneObject* l = lock.get(); l && l->activeSelf() == isOpen) l->setActive(!isOpen);
  }
  static void setBest(const Handle<Text>& t, int v) {
    if (Text* text = t.get()) {
      std::string s = v > 0 ? "BEST: " + std::to_string(v) : "BEST: -";
      if (text->text != s) text->text = s;
    }
  }
};

} // namespace

void buildSplash(Scene& scene, const SceneConfig&) {
  scene.environment.clearOnly = true;
  scene.environment.skyTop = {0.2f, 0.35f, 0.7f};
  scene.environment.skyHorizon = {0.95f, 0.7f, 0.4f};
  SceneObject& canvas = makeCanvas(scene, "Canvas");
  label(canvas, "Title", at({0.5f, 0.5f}, {0, -30}, {900, 160}), "GALLOP", 140, pal::White,
        Text::Align::Center, true);
  label(canvas, "Subtitle", at({0.5f, 0.5f}, {0, 80}, {900, 60}), "jump - steer - win", 34,
        {1, 1, 1, 0.85f});
  canvas.add<SplashTimer>();
}

void buildMainMenu(Scene& scene, const SceneConfig&) {
  scene.environment.clearOnly = true;
  scene.environment.skyTop = {0.16f, 0.3f, 0.62f};
  scene.environment.skyHorizon = {0.98f, 0.76f, 0.45f};
  SceneObject& listener = scene.create("Listener");
  listener.add<AudioListener>();
  auto& music = listener.add<AudioSource>();
  music.clip = art::synthClip("music_menu");
  music.loop = true;
  music.volume = 0.45f;
  listener.setActive(true);
  if (engine().prefs().getInt(game::keys::Music, game::keys::MusicDefault) != 1)
    music.setEnabled(false);

  SceneObject& canvas = makeCanvas(scene, "Canvas");
  label(canvas, "Title", at({0.5f, 0}, {0, 90}, {900, 120}), "GALLOP", 104, pal::White,
        Text::Align::Center, true);
  label(canvas, "Pick", at({0.5f, 0}, {0, 165}, {900, 50}), "Pick a track", 32, {1, 1, 1, 0.85f});

  // Music and sound effects switches (both off on a fresh install), saved at once.
  Handle<AudioSource> musicHandle(&music);
  struct Switch {
    const char* name;
    const char* text;
    const char* sprite;
    std::string_view key;
    float x;
  } switches[] = {{"ToggleMusic", "MUSIC", "music", game::keys::Music, -130.0f},
                  {"ToggleSound", "SOUND", "sound", game::keys::Sound, 130.0f}};
  for (const Switch& sw : switches) {
    SceneObject& o = canvas.addChild(sw.name);
    o.add<RectTransform>().set({0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {sw.x, -24}, {220, 56});
    auto& bg = o.add<Image>();
    bg.color = pal::Panel;
    bg.cornerRadius = 28.0f;
    auto& t = o.add<Toggle>();
    t.boxColor = {1, 1, 1, 0.9f};
    t.checkColor = pal::Go;
    t.setIsOnWithoutNotify(engine().prefs().getInt(sw.key, 0) == 1);
    image(o, "Icon", at({1, 0.5f}, {-36, 0}, {34, 34}), sw.sprite, pal::White).raycastTarget =
        false;
    label(o, "Label", at({0.5f, 0.5f}, {6, 0}, {110, 40}), sw.text, 24, pal::White,
          Text::Align::Center, true);
    std::string key(sw.key);
    bool isMusic = sw.key == game::keys::Music;
    t.onValueChanged.push_back([key, isMusic, musicHandle](bool on) {
      engine().prefs().setInt(key, on ? 1 : 0);
      (void)engine().prefs().save(); // a failure is logged and retried at the next save
      if (isMusic)
        if (AudioSource* m = musicHandle.get()) m->setEnabled(on);
    });
  }

  button(canvas, "Button_Exit", at({1, 0}, {-90, 56}, {140, 72}), "EXIT", "", pal::PanelLight,
         [] { engine().quit(); });

  auto& list = canvas.add<TrackList>();
  struct Entry {
    const char* scene;
    const char* title;
    const char* hint;
    Vec4 color;
  } entries[] = {
      {"sand", "DESERT", "Always open", {0.93f, 0.68f, 0.3f, 1}},
      {"mountain", "MOUNTAIN", "Finish the desert 3rd or better", {0.35f, 0.65f, 0.4f, 1}},
      {"snow", "SNOW", "Finish the mountain 2nd or better", {0.55f, 0.75f, 0.95f, 1}}};
  for (int i = 0; i < 3; ++i) {
    const Entry& en = entries[i];
    float x = (static_cast<float>(i) - 1.0f) * 360.0f;
    SceneObject& card = panel(canvas, std::string("Card_") + en.scene,
                              at({0.5f, 0.5f}, {x, 60}, {320, 360}), pal::Panel, 26.0f);
    std::string sceneName = en.scene;
    Button& b = button(card, std::string("Button_") + en.scene, at({0.5f, 0}, {0, 120}, {260, 170}),
                       en.title, "", en.color, [sceneName] { engine().scenes.load(sceneName); });
    Text& best = label(card, "Best", at({0.5f, 0}, {0, 245}, {300, 40}), "BEST: -", 28, pal::Accent,
                       Text::Align::Center, true);
    label(card, "Hint", at({0.5f, 0}, {0, 300}, {300, 60}), en.hint, 20, {1, 1, 1, 0.7f});
    if (i == 0) list.sandBest.reset(&best);
    Image& lock = image(b.object(), "Lock", at({1, 0}, {-26, 26}, {44, 44}), "lock", pal::White);
    lock.raycastTarget = false;
    lock.object().setActive(false);
    if (i == 1) list.mountainLock.reset(&lock.object());
    if (i == 2) list.snowLock.reset(&lock.object());
    if (i == 1) {
      list.mountain.reset(&b);
      list.mountainBest.reset(&best);
    }
    if (i == 2) {
      list.snow.reset(&b);
      list.snowBest.reset(&best);
    }
  }
}

} // namespace gallop::scenes
