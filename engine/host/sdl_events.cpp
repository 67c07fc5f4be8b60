/*
 * Drains SDL's queue once per frame, passing input on to the engine and returning the quit and
 * screenshot requests for the host to act on. Focus loss and backgrounding share the paused_ flag,
 * so losing focus and then going to the background notifies the engine once. The host calls begin
 * before the first poll and end before the window closes.
 */
#include "engine/host/sdl_events.h"

#include "engine/host/sdl_window.h"
#include "engine/runtime/engine.h"

#include <SDL.h>

namespace gallop {

void SdlEvents::begin(bool controllers) {
  if (controllers) input_.openControllers();
  SDL_StopTextInput(); // typing starts only when a text field asks for it
  paused_ = false;
}

void SdlEvents::openControllers() { input_.openControllers(); }

void SdlEvents::end() {
  input_.closeControllers();
  SDL_StopTextInput();
}

FrameEvents SdlEvents::poll(Engine& engine, SdlWindow& window) {
  int winW = 0, winH = 0, w = 0, h = 0;
  window.sizes(winW, winH, w, h);
  // Refreshed before any event is handled, so pointer positions after a resize scale by the
  // current sizes.
  input_.setSizes(winW, winH, w, h);

  FrameEvents out;
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    switch (ev.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING: out.quit = true; break;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND: notifyPaused(engine); break;
    // Coming back only re-arms the notification; the engine gets no resume call from here.
    case SDL_APP_DIDENTERFOREGROUND: paused_ = false; break;
    case SDL_WINDOWEVENT: handleWindowEvent(engine, ev.window.event); break;
    case SDL_KEYDOWN:
      // Holding F11 would otherwise toggle fullscreen on every auto-repeat; the repeats still
      // reach input_ below.
      if (!ev.key.repeat)
        handleKeyDown(window, ev.key.keysym.scancode, (ev.key.keysym.mod & KMOD_ALT) != 0, out);
      input_.handle(ev, engine.input);
      break;
    default: input_.handle(ev, engine.input); break;
    }
  }
  return out;
}

void SdlEvents::handleWindowEvent(Engine& engine, int windowEvent) {
  if (windowEvent == SDL_WINDOWEVENT_FOCUS_LOST) {
    // The releases of whatever is held now will not arrive.
    SdlInput::releaseAll(engine.input);
    notifyPaused(engine);
  } else if (windowEvent == SDL_WINDOWEVENT_FOCUS_GAINED) {
    paused_ = false;
  }
}

void SdlEvents::handleKeyDown(SdlWindow& window, int scancode, bool alt, FrameEvents& out) {
  if (scancode == SDL_SCANCODE_F11 ||
      (alt && (scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER)))
    window.toggleFullscreen();
  if (scancode == SDL_SCANCODE_F12) out.screenshotKey = true;
}

void SdlEvents::notifyPaused(Engine& engine) {
  if (!paused_) engine.applicationPaused();
  paused_ = true;
}

void SdlEvents::syncTextInput(Engine& engine) { input_.syncTextInput(engine.input); }

} // namespace gallop
