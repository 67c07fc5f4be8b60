#include "game/race/countdown.h"

#include "engine/prefs/prefs.h"
#include "engine/runtime/engine.h"
#include "game/state/keys.h"

#include <cmath>

namespace gallop::game {

namespace {

// Sums of step lengths drift by a few ulps: 180 steps of 1/60 s make 3 s.
constexpr float Slack = 1e-4f;

constexpr const char* Numbers[] = {"", "1", "2", "3", "4", "5", "6", "7", "8", "9"};

bool panelUp(const char* name) {
  SceneObject* o = engine().find(name);
  return o && o->activeInHierarchy();
}

void play(const Handle<AudioSource>& source) {
  if (AudioSource* s = source.get(); s && s->isActiveAndEnabled()) s->play();
}

} // namespace

std::optional<float> Countdown::secondsLeft() const {
  if (!counting_) return std::nullopt;
  return remaining_;
}

bool Countdown::pausePanelUp() { return panelUp("PanelPause"); }
bool Countdown::gamePanelUp() { return panelUp("PanelGame"); }

void Countdown::holdControls(bool held) {
  for (const Handle<Button>* b : {&jumpButton, &zoomButton})
    if (Button* button = b->get()) button->interactable = !held;
  if (SceneObject* arrows = controls.get()) arrows->setActive(!held);
}

void Countdown::show(const char* text) {
  Text* t = label.get();
  if (!t) return;
  if (t->text != text) t->text = text;
  t->object().setActive(text[0] != '\0');
}

void Countdown::begin() {
  if (engine().prefs().getInt(keys::Countdown, keys::CountdownDefault) != 1) return;
  counting_ = true;
  remaining_ = seconds > 0.0f ? seconds : 0.0f;
  shown_ = 0;
  goLeft_ = 0.0f;
  engine().time.timeScale = 0.0f;
  holdControls(true);
  showNumber();
}

void Countdown::showNumber() {
  const int n = static_cast<int>(std::ceil(remaining_ - Slack));
  if (n == shown_ || n <= 0 || n >= 10) return;
  shown_ = n;
  show(Numbers[n]);
  play(tick);
}

void Countdown::start() {
  show("");
  begin();
}

void Countdown::lateUpdate() {
  Engine& e = engine();
  const bool paused = pausePanelUp();

  if (counting_) {
    if (paused) {
      // The pause panel owns the race now (it has hidden the arrows); the resume shows them
      // and counts again from the top.
      counting_ = false;
      for (const Handle<Button>* b : {&jumpButton, &zoomButton})
        if (Button* button = b->get()) button->interactable = true;
      show("");
      pausedSeen_ = true;
      return;
    }
    e.time.timeScale = 0.0f; // the race stays at the gate, whatever asked otherwise
    remaining_ -= e.time.unscaledDeltaTime;
    if (remaining_ > Slack) {
      showNumber();
      return;
    }
    // "GO!": the race runs from the next step on.
    counting_ = false;
    shown_ = 0;
    holdControls(false);
    e.time.timeScale = 1.0f;
    goLeft_ = goSeconds;
    show("GO!");
    play(goSound);
    return;
  }

  if (goLeft_ > 0.0f) {
    goLeft_ -= e.time.unscaledDeltaTime;
    if (goLeft_ <= 0.0f || !gamePanelUp()) {
      goLeft_ = 0.0f;
      show("");
    }
  }

  // A resume: the pause panel went away and the game panel is back.
  if (pausedSeen_ && !paused && gamePanelUp()) begin();
  pausedSeen_ = paused;
}

} // namespace gallop::game
