#include "engine/host/sdl_window.h"

#include "engine/core/log.h"
#include "engine/render/gl_context.h"
#include "engine/render/renderer.h"

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <epoxy/gl.h>

namespace gallop {

namespace {

constexpr const char* NoDisplayMessage =
    "no display: set DISPLAY, or use --headless or SDL_VIDEODRIVER=offscreen for screenshots";

std::string glString(GLenum name) {
  const auto* s = glGetString(name);
  return s ? reinterpret_cast<const char*>(s) : "";
}

} // namespace

SdlWindow::SdlWindow() = default;
SdlWindow::~SdlWindow() { close(); }

bool SdlWindow::open(const SdlWindowOptions& o) {
  using Clock = std::chrono::steady_clock;
  auto lap = [last = Clock::now()]() mutable {
    const auto now = Clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - last).count();
    last = now;
    return ms;
  };
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0"); // the mouse never pretends to be a finger
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  noDisplay_ = false;
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Log::error(std::string(NoDisplayMessage) + " (" + SDL_GetError() + ")");
    noDisplay_ = true;
    return false;
  }
  videoStarted_ = true;
  // Without a display SDL falls back to a driver that shows nothing; unless that driver was
  // asked for, a window was wanted and none can be shown.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  const bool windowless =
      driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
                 std::strcmp(driver, "evdev") == 0);
  if (windowless && !(asked && SDL_strcasecmp(asked, driver) == 0)) {
    Log::error(std::string(NoDisplayMessage) + " (SDL found only the '" + driver + "' driver)");
    noDisplay_ = true;
    close();
    return false;
  }
  // The renderer's CPU-side set-up runs on workers while the context is made.
  renderer_ = std::make_unique<Renderer>();
  renderer_->prepare(o.fontPath);
  videoMs_ = lap();
  context_ = std::make_unique<GlContext>();
  GlContextOptions co;
  co.width = o.width;
  co.height = o.height;
  co.fullscreen = o.fullscreen;
  co.vsync = o.vsync;
  std::string error;
  if (!context_->create(co, error)) {
    Log::error("cannot start the renderer: " + error);
    close();
    return false;
  }
  contextMs_ = lap();
  if (!renderer_->init(context_->gles(), o.fontPath, error)) {
    Log::error("cannot start the renderer: " + error);
    close();
    return false;
  }
  rendererMs_ = lap();
  glRenderer_ = glString(GL_RENDERER);
  glVersion_ = glString(GL_VERSION);
  Log::info("renderer: " + glRenderer_ + " (" + (gles() ? "OpenGL ES 3.0" : "OpenGL 3.3") + ")");
  return true;
}

bool SdlWindow::startControllers() {
  if (!videoStarted_) return false;
  if (!controllers_) controllers_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  return controllers_;
}

void SdlWindow::close() {
  if (context_) dropFence(true);
  renderer_.reset(); // its GL objects go while the context lives
  if (context_) context_->destroy();
  context_.reset();
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
  videoStarted_ = false;
  controllers_ = false;
}

SDL_Window* SdlWindow::window() const { return context_ ? context_->window() : nullptr; }

bool SdlWindow::gles() const { return context_ && context_->gles(); }

void SdlWindow::sizes(int& windowWidth, int& windowHeight, int& drawableWidth,
                      int& drawableHeight) const {
  windowWidth = windowHeight = drawableWidth = drawableHeight = 0;
  if (!context_) return;
  SDL_GetWindowSize(context_->window(), &windowWidth, &windowHeight);
  context_->drawableSize(drawableWidth, drawableHeight);
}

bool SdlWindow::minimised() const {
  return window() && (SDL_GetWindowFlags(window()) & SDL_WINDOW_MINIMIZED) != 0;
}

void SdlWindow::toggleFullscreen() {
  if (!window()) return;
  const bool full = (SDL_GetWindowFlags(window()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void SdlWindow::present(bool waitForThis) {
  context_->swap();
  if (waitForThis) {
    glFinish();
    dropFence();
    return;
  }
  // The fence marks the end of this frame; the flush starts the GPU on it now (a swap of an
  // offscreen surface flushes nothing). Then wait for the frame before, so the next frame's
  // logic and drawing overlap this one's rasterisation but never run two frames ahead.
  GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  glFlush();
  dropFence(true);
  inFlight_ = fence;
}

void SdlWindow::dropFence(bool wait) {
  if (!inFlight_) return;
  GLsync fence = static_cast<GLsync>(inFlight_);
  if (wait) glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 1'000'000'000); // 1 s at most
  glDeleteSync(fence);
  inFlight_ = nullptr;
}

} // namespace gallop
