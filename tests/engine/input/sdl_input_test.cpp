// SDL events into Input: keys and repeats, typed text, the mouse scaled to drawable
// pixels, touches (and the mouse events SDL makes up for them), game controller buttons
// and the stick's dead zone.

#include "engine/input/sdl_input_sdl.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

namespace gallop {
namespace {

// The event is zeroed first, so fields a test does not set have a known value.
SDL_Event key(Uint32 type, SDL_Scancode sc, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.scancode = sc;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

// `which` names the source device. Passing SDL_TOUCH_MOUSEID imitates the mouse events SDL derives
// from touches.
SDL_Event mouseButton(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  e.button.which = which;
  return e;
}

TEST(SdlInput, KeysRepeatOnlyForEditingInsideTextFields) {
  SdlInput sdl;
  Input in;
  sdl.handle(key(SDL_KEYDOWN, SDL_SCANCODE_SPACE), in);
  EXPECT_TRUE(in.wasPressed(Key::Space));
  EXPECT_TRUE(in.isHeld(Key::Space));
  // Ends the press but not the hold, so the repeat that follows is the only thing that could
  // report a new press.
  in.beginFrame();
  sdl.handle(key(SDL_KEYDOWN, SDL_SCANCODE_SPACE, true), in);
  EXPECT_FALSE(in.wasPressed(Key::Space)) << "holding the jump key is one jump";
  // From here a text field is assumed to have focus, and a repeated Backspace counts as a fresh
  // press, unlike the Space above.
  in.textInputWanted = true;
  sdl.handle(key(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE), in);
  in.beginFrame();
  sdl.handle(key(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE, true), in);
  EXPECT_TRUE(in.wasPressed(Key::Backspace)) << "a held backspace keeps deleting";
  sdl.handle(key(SDL_KEYUP, SDL_SCANCODE_SPACE), in);
  EXPECT_FALSE(in.isHeld(Key::Space));

  struct Case {
    SDL_Scancode sc;
    Key key;
  };
  // Some keys share a meaning: both Enter keys give Enter, and the Android back button acts as
  // Escape. Q stands for the keys without a mapping, which give Unknown.
  const Case map[] = {{SDL_SCANCODE_A, Key::A},           {SDL_SCANCODE_D, Key::D},
                      {SDL_SCANCODE_Z, Key::Z},           {SDL_SCANCODE_P, Key::P},
                      {SDL_SCANCODE_W, Key::W},           {SDL_SCANCODE_S, Key::S},
                      {SDL_SCANCODE_LEFT, Key::Left},     {SDL_SCANCODE_RIGHT, Key::Right},
                      {SDL_SCANCODE_UP, Key::Up},         {SDL_SCANCODE_DOWN, Key::Down},
                      {SDL_SCANCODE_RETURN, Key::Enter},  {SDL_SCANCODE_KP_ENTER, Key::Enter},
                      {SDL_SCANCODE_ESCAPE, Key::Escape}, {SDL_SCANCODE_AC_BACK, Key::Escape},
                      {SDL_SCANCODE_DELETE, Key::Delete}, {SDL_SCANCODE_HOME, Key::Home},
                      {SDL_SCANCODE_END, Key::End},       {SDL_SCANCODE_TAB, Key::Tab},
                      {SDL_SCANCODE_F3, Key::F3},         {SDL_SCANCODE_F11, Key::F11},
                      {SDL_SCANCODE_F12, Key::F12},       {SDL_SCANCODE_LALT, Key::LeftAlt},
                      {SDL_SCANCODE_RALT, Key::RightAlt}, {SDL_SCANCODE_Q, Key::Unknown}};
  for (const Case& c : map)
    EXPECT_EQ(SdlInput::keyOf(c.sc), c.key) << c.sc;
}

TEST(SdlInput, TextArrivesAsTyped) {
  SdlInput sdl;
  Input in;
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  // The last two bytes are one accented letter in UTF-8, so the text must pass through byte for
  // byte.
  std::strcpy(e.text.text, "Ad\xC3\xA9");
  sdl.handle(e, in);
  std::strcpy(e.text.text, "!");
  sdl.handle(e, in);
  // Two events without a beginFrame between them: the second is appended to the first.
  EXPECT_EQ(in.text, "Ad\xC3\xA9!");
}

TEST(SdlInput, MouseIsScaledToDrawablePixelsAndTouchesArriveOnce) {
  SdlInput sdl;
  // Twice as many pixels as window units each way, so the click at (100, 50) arrives at (200,
  // 100).
  sdl.setSizes(640, 360, 1280, 720); // a high-DPI window
  Input in;
  sdl.handle(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 50), in);
  ASSERT_EQ(in.pointers.size(), 1u);
  // Mouse buttons are separate pointers with negative ids, -1 for left and -2 for right, while a
  // touch keeps its finger id.
  EXPECT_EQ(in.pointers[0].id, -1);
  EXPECT_FLOAT_EQ(in.pointers[0].position.x, 200.0f);
  EXPECT_FLOAT_EQ(in.pointers[0].position.y, 100.0f);
  EXPECT_FALSE(in.pointers[0].touch);
  sdl.handle(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 10, 10), in);
  ASSERT_EQ(in.pointers.size(), 2u);
  EXPECT_EQ(in.pointers[1].id, -2);
  EXPECT_TRUE(in.pointers[1].secondary);
  EXPECT_TRUE(in.secondaryPressed());
  sdl.handle(mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 110, 60), in);
  // The released pointer stays in the list, marked as up and moved to where the button was let go,
  // so the frame can still act on it.
  EXPECT_TRUE(in.pointers[0].up);
  EXPECT_FLOAT_EQ(in.pointers[0].position.x, 220.0f);

  in = Input{};
  SDL_Event finger{};
  finger.type = SDL_FINGERDOWN;
  finger.tfinger.fingerId = 7;
  // Finger positions are fractions of the window, so they scale by the drawable size directly: 0.5
  // × 1280 = 640 and 0.25 × 720 = 180.
  finger.tfinger.x = 0.5f;
  finger.tfinger.y = 0.25f;
  sdl.handle(finger, in);
  // SDL also reports the touch as a mouse press; that copy must be dropped.
  sdl.handle(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 320, 90, SDL_TOUCH_MOUSEID), in);
  ASSERT_EQ(in.pointers.size(), 1u);
  EXPECT_EQ(in.pointers[0].id, 7);
  EXPECT_TRUE(in.pointers[0].touch);
  EXPECT_FLOAT_EQ(in.pointers[0].position.x, 640.0f);
  EXPECT_FLOAT_EQ(in.pointers[0].position.y, 180.0f);
  finger.type = SDL_FINGERMOTION;
  finger.tfinger.x = 0.75f;
  sdl.handle(finger, in);
  // The motion event updates the existing pointer: 0.75 × 1280 = 960.
  EXPECT_FLOAT_EQ(in.pointers[0].position.x, 960.0f);
  finger.type = SDL_FINGERUP;
  sdl.handle(finger, in);
  EXPECT_TRUE(in.pointers[0].up);
}

TEST(SdlInput, ControllerButtonsAndStickWithDeadZone) {
  SdlInput sdl;
  Input in;
  SDL_Event b{};
  b.type = SDL_CONTROLLERBUTTONDOWN;
  b.cbutton.button = SDL_CONTROLLER_BUTTON_A;
  sdl.handle(b, in);
  EXPECT_TRUE(in.padWasPressed(PadButton::A));
  EXPECT_TRUE(in.padIsHeld(PadButton::A));
  in.beginFrame();
  // No release is sent for A, so it remains held. The unplugging check at the end relies on that.
  b.cbutton.button = SDL_CONTROLLER_BUTTON_DPAD_LEFT;
  sdl.handle(b, in);
  EXPECT_FALSE(in.padWasPressed(PadButton::A));
  EXPECT_TRUE(in.padWasPressed(PadButton::DpadLeft));

  SDL_Event axis{};
  axis.type = SDL_CONTROLLERAXISMOTION;
  axis.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
  axis.caxis.value = 6000; // about 0.18: inside the dead zone
  sdl.handle(axis, in);
  EXPECT_EQ(in.padLeftX, 0.0f);
  axis.caxis.value = -20000;
  sdl.handle(axis, in);
  // Outside the dead zone the value is passed on as it is, about -0.61, and not stretched to start
  // from zero at the zone's edge.
  EXPECT_NEAR(in.padLeftX, -20000.0f / 32767.0f, 1e-4f);
  // The negative range is one step longer than the positive, so -32768 / 32767 falls just below -1
  // and has to be clamped.
  EXPECT_EQ(SdlInput::stickValue(-32768), -1.0f);

  // Losing focus lets go of everything held.
  Input held;
  sdl.handle(key(SDL_KEYDOWN, SDL_SCANCODE_LEFT), held);
  sdl.handle(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 5), held);
  // The event still carries the D-pad left button set above.
  sdl.handle(b, held);
  SdlInput::releaseAll(held);
  EXPECT_FALSE(held.isHeld(Key::Left));
  // The pointer is marked as released rather than removed, so whatever was following the press
  // sees it end.
  EXPECT_TRUE(held.pointers[0].up);
  EXPECT_FALSE(held.padIsHeld(PadButton::DpadLeft));

  // Pulling the pad out mid-press leaves nothing stuck.
  SDL_Event gone{};
  gone.type = SDL_CONTROLLERDEVICEREMOVED;
  // No pad with this id was ever added here, yet its removal must still let go of the buttons and
  // centre the stick.
  gone.cdevice.which = 12345;
  sdl.handle(gone, in);
  EXPECT_FALSE(in.padIsHeld(PadButton::A));
  EXPECT_EQ(in.padLeftX, 0.0f);
}

} // namespace
} // namespace gallop
