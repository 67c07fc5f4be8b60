#include "game/race/race_keys.h"

#include "engine/runtime/engine.h"

namespace gallop::game {

namespace {

// True while the button shows and takes clicks, so a key press on it counts.
bool clickable(const Handle<Button>& h) {
  const Button* b = h.get();
  return b && b->interactable && b->isActiveAndEnabled();
}

void click(const Handle<Button>& h) {
  if (Button* b = h.get()) b->click(); // a hidden or greyed-out button ignores the click
}

} // namespace

void RaceKeys::update() {
  const Input& in = engine().input;
  if (in.textInputWanted) return; // typing into a field is not a shortcut

  if (in.wasPressed(Key::Space) || in.wasPressed(Key::Up) || in.padWasPressed(PadButton::A))
    click(jumpButton);
  if (in.wasPressed(Key::Z)) click(zoomButton);
  if (in.wasPressed(Key::Escape) || in.wasPressed(Key::P) || in.padWasPressed(PadButton::Start))
    click(clickable(resumeButton) ? resumeButton : pauseButton);
}

} // namespace gallop::game
