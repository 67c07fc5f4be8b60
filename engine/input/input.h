#pragma once
// Input: the state of keys, text, pointers and game controllers for one step. The host adds
// each displayed frame's events; the engine clears the edges (presses, releases, text,
// lifted pointers) after the step that saw them, so each counts in exactly one step. Tests
// fill it by hand.

#include "engine/core/math.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace gallop {

// Keys the game and the UI use; anything else arrives as Key::Unknown.
enum class Key {
  Unknown,
  Left,
  Right,
  Up,
  Down,
  Space,
  Enter,
  Escape,
  Backspace,
  Delete,
  Home,
  End,
  Tab,
  A,
  D,
  P,
  Z,
  W,
  S,
  F3,
  F11,
  F12,
  LeftAlt,
  RightAlt,
  Count
};
inline constexpr int KeyCount = static_cast<int>(Key::Count);

// Controller buttons (a standard pad layout).
enum class PadButton { A, B, X, Y, Start, Back, DpadLeft, DpadRight, DpadUp, DpadDown, Count };
inline constexpr int PadButtonCount = static_cast<int>(PadButton::Count);

// One pointer: the mouse (id -1 primary, -2 secondary button) or a touch finger (id >= 0).
struct Pointer {
  long id = -1;           // -1 mouse left, -2 mouse right, otherwise a finger id
  Vec2 position{0.0f};    // pixels from the top-left corner of the window
  bool down = false;      // went down this frame
  bool held = false;      // is down now (includes the frame it went down)
  bool up = false;        // went up this frame (then removed at the next frame)
  bool secondary = false; // the secondary (right) mouse button
  bool touch = false;     // a finger, not the mouse
};

struct Input {
  // The array slot of a key or a controller button.
  static constexpr std::size_t slot(Key k) { return static_cast<std::size_t>(k); }
  static constexpr std::size_t slot(PadButton b) { return static_cast<std::size_t>(b); }

  // The input that the running engine fills once per step; modules below the runtime read
  // it here. An empty input while no owner has set one.
  static Input& active();
  // The input set by setActive, or null.
  static Input* activePointer();
  // Makes `input` the active one (null: none); its owner calls this.
  static void setActive(Input* input);

  std::array<bool, KeyCount> held{};     // keys down now
  std::array<bool, KeyCount> pressed{};  // keys that went down this frame
  std::array<bool, KeyCount> released{}; // keys that went up this frame
  std::string text;                      // UTF-8 text typed this frame
  std::vector<Pointer> pointers;         // pointers down now or released this frame
  Vec2 mousePosition{0.0f};              // last mouse position in pixels

  std::array<bool, PadButtonCount> padHeld{};    // controller buttons down now
  std::array<bool, PadButtonCount> padPressed{}; // controller buttons that went down
  float padLeftX = 0.0f; // left stick x, -1 (left) to 1 (right), dead zone applied
  float padLeftY = 0.0f; // left stick y, -1 (up) to 1 (down)

  bool textInputWanted = false; // set by the UI while a text field has focus

  bool isHeld(Key k) const { return held[slot(k)]; }
  bool wasPressed(Key k) const { return pressed[slot(k)]; }
  bool padIsHeld(PadButton b) const { return padHeld[slot(b)]; }
  bool padWasPressed(PadButton b) const { return padPressed[slot(b)]; }

  // Starts a new step's worth of input: clears the edges and drops pointers released in
  // the step that ended.
  void beginFrame() {
    pressed.fill(false);
    released.fill(false);
    padPressed.fill(false);
    text.clear();
    std::erase_if(pointers, [](const Pointer& p) { return p.up; });
    for (auto& p : pointers)
      p.down = false;
  }
  // Host/test helpers: a key goes down or up.
  void keyDown(Key k) {
    if (!held[slot(k)]) pressed[slot(k)] = true;
    held[slot(k)] = true;
  }
  void keyUp(Key k) {
    held[slot(k)] = false;
    released[slot(k)] = true;
  }
  // Host/test helpers: a pointer goes down, moves or goes up.
  void pointerDown(long id, Vec2 pos, bool isTouch = false, bool isSecondary = false) {
    Pointer p;
    p.id = id;
    p.position = pos;
    p.down = p.held = true;
    p.touch = isTouch;
    p.secondary = isSecondary;
    pointers.push_back(p);
  }
  void pointerMove(long id, Vec2 pos) {
    for (auto& p : pointers)
      if (p.id == id && !p.up) p.position = pos;
  }
  void pointerUp(long id, Vec2 pos) {
    for (auto& p : pointers)
      if (p.id == id && !p.up) {
        p.position = pos;
        p.held = false;
        p.up = true;
      }
  }
  // True when the secondary pointer button went down this frame.
  bool secondaryPressed() const {
    for (auto& p : pointers)
      if (p.secondary && p.down) return true;
    return false;
  }
};

} // namespace gallop
