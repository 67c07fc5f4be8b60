#pragma once
// SdlInput: turns SDL events into the engine's Input — keys, typed text, the mouse
// (pointer -1 for the left button, -2 for the right), touch fingers, and game controllers
// with hot-plug. Pointer positions are in drawable pixels (window coordinates scaled on
// high-DPI screens); touch positions arrive normalised and are scaled by the drawable size.

#include "engine/input/input.h"

#include <cstdint>
#include <vector>

union SDL_Event;
struct _SDL_GameController;

namespace gallop {

class SdlInput {
public:
  // Stick values closer to the centre than this read as 0.
  static constexpr float DeadZone = 0.25f;

  SdlInput() = default;
  ~SdlInput(); // closes the controllers
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  // Window size (screen units) and drawable size (pixels); pointers are scaled between
  // the two.
  void setSizes(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);
  // Applies one event to `input`; returns true when it was an input event.
  bool handle(const SDL_Event& event, Input& input);
  // Lets go of every held key, pointer and controller button (the window lost focus, so
  // their releases will not arrive).
  static void releaseAll(Input& input);
  // Opens every controller attached now (later ones arrive as hot-plug events).
  void openControllers();
  // Closes every open controller.
  void closeControllers();
  // Number of open controllers.
  int controllers() const { return static_cast<int>(pads_.size()); }
  // Starts or stops SDL text input (the on-screen keyboard on phones) to follow
  // input.textInputWanted; call once per frame.
  void syncTextInput(const Input& input);

  // The engine key for an SDL scancode (Key::Unknown for keys the game does not use).
  static Key keyOf(int scancode);
  // The stick value with the dead zone applied, from a raw SDL axis value.
  static float stickValue(int16_t raw);

private:
  struct Pad {
    _SDL_GameController* controller = nullptr;
    int32_t instance = -1;
  };
  void openController(int deviceIndex);
  void closeController(int32_t instance);
  Vec2 scaled(float x, float y) const { return {x * scaleX_, y * scaleY_}; }

  float scaleX_ = 1.0f, scaleY_ = 1.0f;
  float drawableWidth_ = 1280.0f, drawableHeight_ = 720.0f;
  std::vector<Pad> pads_;
  bool textInputOn_ = false;
};

} // namespace gallop
