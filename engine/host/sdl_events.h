#pragma once
// SdlEvents: turns the SDL events of one frame into the engine's Input and into what the
// host must do about them — quit, pause notifications on focus loss or going to the
// background, the fullscreen toggle (F11, Alt+Enter) and the screenshot key (F12).

#include "engine/input/sdl_input_sdl.h"

namespace gallop {

class Engine;
class SdlWindow;

// What one frame's events ask of the host.
struct FrameEvents {
  bool quit = false;          // the window closed or the app is terminating
  bool screenshotKey = false; // F12 went down this frame
};

class SdlEvents {
public:
  // Opens the controllers attached now when `controllers` (later ones hot-plug), and
  // leaves typing off until a text field asks for it.
  void begin(bool controllers);
  // Opens the controllers attached now (once the controller subsystem runs; later ones
  // hot-plug).
  void openControllers();
  // Closes the controllers and stops typing.
  void end();
  // Polls every pending event into engine.input, adding to what the last step left, with
  // pointer positions scaled to the window's drawable.
  FrameEvents poll(Engine& engine, SdlWindow& window);
  // Starts or stops SDL's text input to follow what the UI wants.
  void syncTextInput(Engine& engine);

private:
  void handleWindowEvent(Engine& engine, int windowEvent);
  void handleKeyDown(SdlWindow& window, int scancode, bool alt, FrameEvents& out);
  void notifyPaused(Engine& engine);

  SdlInput input_;
  bool paused_ = false; // the pause notification went out for the current focus loss
};

} // namespace gallop
