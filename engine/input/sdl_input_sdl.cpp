/*
 * Translates SDL events into changes on the caller's Input: edges and held states for keys and pad
 * buttons, pointers in drawable pixels, typed text and stick values. Positions depend on the sizes
 * last passed to setSizes, so a resize has to reach it before the events that follow. Open
 * controllers sit in one list, filled by a scan or by hot-plug events and searched by SDL's
 * instance id. Text input is switched by a separate call, since handle only reads the flag that
 * asks for it.
 */
#include "engine/input/sdl_input_sdl.h"

#include "engine/core/log.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace gallop {

namespace {

// Records a press only on the change from up to down, so a repeated down event adds no second
// edge. A release just clears the held state, as Input has no released array for pads.
void setPad(Input& input, PadButton b, bool down) {
  const auto i = static_cast<size_t>(b);
  if (down && !input.padHeld[i]) input.padPressed[i] = true;
  input.padHeld[i] = down;
}

// On false `out` is left unset, so the result must be tested before `out` is used.
bool padButtonOf(uint8_t button, PadButton& out) {
  switch (button) {
  case SDL_CONTROLLER_BUTTON_A: out = PadButton::A; return true;
  case SDL_CONTROLLER_BUTTON_B: out = PadButton::B; return true;
  case SDL_CONTROLLER_BUTTON_X: out = PadButton::X; return true;
  case SDL_CONTROLLER_BUTTON_Y: out = PadButton::Y; return true;
  case SDL_CONTROLLER_BUTTON_START: out = PadButton::Start; return true;
  case SDL_CONTROLLER_BUTTON_BACK: out = PadButton::Back; return true;
  case SDL_CONTROLLER_BUTTON_DPAD_LEFT: out = PadButton::DpadLeft; return true;
  case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: out = PadButton::DpadRight; return true;
  case SDL_CONTROLLER_BUTTON_DPAD_UP: out = PadButton::DpadUp; return true;
  case SDL_CONTROLLER_BUTTON_DPAD_DOWN: out = PadButton::DpadDown; return true;
  default: return false;
  }
}

// Finger ids are kept apart from the mouse's -1 and -2.
long fingerId(SDL_FingerID id) { return static_cast<long>(id & 0x7fffffffffffLL); }

// Keys that repeat while held when a text field has focus (editing keys).
bool repeatsInText(Key k) {
  return k == Key::Backspace || k == Key::Delete || k == Key::Left || k == Key::Right ||
         k == Key::Home || k == Key::End;
}

} // namespace

SdlInput::~SdlInput() { closeControllers(); }

// Works on scancodes, which name a key's place on the keyboard, so W, A, S and D keep their
// positions on other layouts.
Key SdlInput::keyOf(int scancode) {
  switch (scancode) {
  case SDL_SCANCODE_LEFT: return Key::Left;
  case SDL_SCANCODE_RIGHT: return Key::Right;
  case SDL_SCANCODE_UP: return Key::Up;
  case SDL_SCANCODE_DOWN: return Key::Down;
  case SDL_SCANCODE_SPACE: return Key::Space;
  case SDL_SCANCODE_RETURN:
  case SDL_SCANCODE_RETURN2:
  case SDL_SCANCODE_KP_ENTER: return Key::Enter;
  case SDL_SCANCODE_ESCAPE:
  case SDL_SCANCODE_AC_BACK: return Key::Escape; // a phone's back button
  case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
  case SDL_SCANCODE_DELETE: return Key::Delete;
  case SDL_SCANCODE_HOME: return Key::Home;
  case SDL_SCANCODE_END: return Key::End;
  case SDL_SCANCODE_TAB: return Key::Tab;
  case SDL_SCANCODE_A: return Key::A;
  case SDL_SCANCODE_D: return Key::D;
  case SDL_SCANCODE_P: return Key::P;
  case SDL_SCANCODE_Z: return Key::Z;
  case SDL_SCANCODE_W: return Key::W;
  case SDL_SCANCODE_S: return Key::S;
  case SDL_SCANCODE_F3: return Key::F3;
  case SDL_SCANCODE_F11: return Key::F11;
  case SDL_SCANCODE_F12: return Key::F12;
  case SDL_SCANCODE_LALT: return Key::LeftAlt;
  case SDL_SCANCODE_RALT: return Key::RightAlt;
  default: return Key::Unknown;
  }
}

// SDL's range is -32768 to 32767, so the lowest value divides to just below -1 and needs the
// clamp. Values past the dead zone are not rescaled: raw 8000 gives 0.244 and reads as 0, while
// 16384 gives about 0.5.
float SdlInput::stickValue(int16_t raw) {
  const float v = std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
  return std::abs(v) < DeadZone ? 0.0f : v;
}

// A window 1280 wide with a drawable 2560 wide gives a scale of 2, so mouse x 100 becomes 200. A
// size of zero or less falls back to a scale of 1, which avoids a division by zero.
void SdlInput::setSizes(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight) {
  scaleX_ = windowWidth > 0 && drawableWidth > 0
                ? static_cast<float>(drawableWidth) / static_cast<float>(windowWidth)
                : 1.0f;
  scaleY_ = windowHeight > 0 && drawableHeight > 0
                ? static_cast<float>(drawableHeight) / static_cast<float>(windowHeight)
                : 1.0f;
  drawableWidth_ = static_cast<float>(std::max(drawableWidth, 1));
  drawableHeight_ = static_cast<float>(std::max(drawableHeight, 1));
}

bool SdlInput::handle(const SDL_Event& e, Input& input) {
  switch (e.type) {
  case SDL_KEYDOWN: {
    const Key k = keyOf(e.key.keysym.scancode);
    // Unmapped keys all share the Unknown slot, so they are dropped here rather than marking that
    // slot as held.
    if (k == Key::Unknown) return true;
    if (e.key.repeat) {
      // Held editing keys repeat inside a text field; elsewhere a held key stays one press.
      if (input.textInputWanted && repeatsInText(k)) input.pressed[static_cast<size_t>(k)] = true;
      return true;
    }
    input.keyDown(k);
    return true;
  }
  case SDL_KEYUP: {
    const Key k = keyOf(e.key.keysym.scancode);
    if (k != Key::Unknown) input.keyUp(k);
    return true;
  }
  case SDL_TEXTINPUT: input.text += e.text.text; return true;
  case SDL_MOUSEMOTION: {
    if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
    const Vec2 p = scaled(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
    input.mousePosition = p;
    // Each mouse button has its own pointer. pointerMove ignores an id that is not in the list, so
    // both can be moved without checking which is down.
    input.pointerMove(-1, p);
    input.pointerMove(-2, p);
    return true;
  }
  case SDL_MOUSEBUTTONDOWN:
  case SDL_MOUSEBUTTONUP: {
    // A touch also arrives as a synthesised mouse event; the finger event is the one used.
    if (e.button.which == SDL_TOUCH_MOUSEID) return true;
    if (e.button.button != SDL_BUTTON_LEFT && e.button.button != SDL_BUTTON_RIGHT) return true;
    const bool secondary = e.button.button == SDL_BUTTON_RIGHT;
    const long id = secondary ? -2 : -1;
    const Vec2 p = scaled(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
    input.mousePosition = p;
    if (e.type == SDL_MOUSEBUTTONDOWN)
      input.pointerDown(id, p, false, secondary);
    else
      input.pointerUp(id, p);
    return true;
  }
  case SDL_FINGERDOWN:
  case SDL_FINGERMOTION:
  case SDL_FINGERUP: {
    // Fingers arrive as 0 to 1, so x 0.5 on a drawable 1280 wide lands at 640; the window scale
    // plays no part.
    const Vec2 p{e.tfinger.x * drawableWidth_, e.tfinger.y * drawableHeight_};
    const long id = fingerId(e.tfinger.fingerId);
    if (e.type == SDL_FINGERDOWN)
      input.pointerDown(id, p, true, false);
    else if (e.type == SDL_FINGERMOTION)
      input.pointerMove(id, p);
    else
      input.pointerUp(id, p);
    return true;
  }
  // `which` is a device index here but an instance id in the removal event, so the two helpers
  // take different numbers.
  case SDL_CONTROLLERDEVICEADDED: openController(e.cdevice.which); return true;
  case SDL_CONTROLLERDEVICEREMOVED:
    closeController(e.cdevice.which);
    // A pad pulled out mid-press must not leave buttons or the stick stuck.
    input.padHeld.fill(false);
    input.padLeftX = input.padLeftY = 0.0f;
    return true;
  case SDL_CONTROLLERBUTTONDOWN:
  case SDL_CONTROLLERBUTTONUP: {
    PadButton b;
    if (padButtonOf(e.cbutton.button, b)) setPad(input, b, e.type == SDL_CONTROLLERBUTTONDOWN);
    return true;
  }
  case SDL_CONTROLLERAXISMOTION:
    if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) input.padLeftX = stickValue(e.caxis.value);
    if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) input.padLeftY = stickValue(e.caxis.value);
    return true;
  default: return false;
  }
}

// Goes through keyUp and pointerUp so that the next step sees ordinary release edges. Pointers are
// only marked as up and stay in the vector until beginFrame, which keeps this loop valid.
void SdlInput::releaseAll(Input& input) {
  for (int k = 0; k < KeyCount; ++k)
    if (input.held[static_cast<size_t>(k)]) input.keyUp(static_cast<Key>(k));
  for (Pointer& p : input.pointers)
    if (!p.up) input.pointerUp(p.id, p.position);
  input.padHeld.fill(false);
  input.padLeftX = input.padLeftY = 0.0f;
}

void SdlInput::openControllers() {
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    openController(i);
}

void SdlInput::openController(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  // The instance id is known before opening, so a duplicate is turned away without opening the
  // device again.
  const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  for (const Pad& p : pads_)
    if (p.instance == instance) return; // already open (added at start and announced)
  SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
  if (!c) {
    Log::warning(std::string("cannot open a game controller: ") + SDL_GetError());
    return;
  }
  pads_.push_back({c, SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c))});
  const char* name = SDL_GameControllerName(c);
  Log::info(std::string("game controller connected: ") + (name ? name : "unnamed"));
}

// An id that is not in the list, such as that of a pad that failed to open, is ignored.
void SdlInput::closeController(int32_t instance) {
  for (size_t i = 0; i < pads_.size(); ++i)
    if (pads_[i].instance == instance) {
      SDL_GameControllerClose(pads_[i].controller);
      pads_.erase(pads_.begin() + static_cast<long>(i));
      Log::info("game controller disconnected");
      return;
    }
}

void SdlInput::closeControllers() {
  for (Pad& p : pads_)
    if (p.controller) SDL_GameControllerClose(p.controller);
  pads_.clear();
}

void SdlInput::syncTextInput(const Input& input) {
  // SDL is called only when the wish changes, so this can run every frame.
  if (input.textInputWanted == textInputOn_) return;
  textInputOn_ = input.textInputWanted;
  if (textInputOn_)
    SDL_StartTextInput();
  else
    SDL_StopTextInput();
}

} // namespace gallop
