#pragma once
// SdlWindow: the window, its GL context and the renderer that draws into it. Opening
// starts SDL's video subsystem (the controllers follow once a frame is up, see
// startControllers); closing releases the GL objects while their context lives and stops
// what was started.

#include <memory>
#include <string>

struct SDL_Window;

namespace gallop {

class GlContext;
class Renderer;

// What the window needs to open.
struct SdlWindowOptions {
  int width = 1280;        // window size in screen units
  int height = 720;        // window height in screen units
  bool fullscreen = false; // desktop fullscreen at start
  bool vsync = true;       // swap interval 1 (adaptive when the driver offers it)
  std::string fontPath;    // UI font override ("" : the renderer's default lookup)
};

class SdlWindow {
public:
  SdlWindow();
  ~SdlWindow(); // close()
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Opens the window, its context and the renderer. False after one clear log line when
  // there is no display or no usable GL context; nothing stays open then.
  [[nodiscard]] bool open(const SdlWindowOptions& options);
  // True when the last open failed because there is no display to show a window on.
  bool noDisplay() const { return noDisplay_; }
  // Releases the renderer, the context and SDL's video (safe to call twice).
  void close();

  // Starts SDL's game controller subsystem (it scans the input devices, which takes a few
  // ms that the first frame need not wait for). True when it runs.
  bool startControllers();
  // True when SDL's game controller subsystem started.
  bool controllersAvailable() const { return controllers_; }
  // How long the last open took in its stages, ms: SDL's video, the window with its
  // context, and the renderer's GL set-up.
  double videoMs() const { return videoMs_; }
  double contextMs() const { return contextMs_; }
  double rendererMs() const { return rendererMs_; }
  // The renderer (valid while open).
  Renderer& renderer() { return *renderer_; }
  // The SDL window (null while closed).
  SDL_Window* window() const;
  // True when the context is OpenGL ES 3.0.
  bool gles() const;
  // GL_RENDERER and GL_VERSION of the context ("" while closed).
  const std::string& glRenderer() const { return glRenderer_; }
  const std::string& glVersion() const { return glVersion_; }

  // Window size in screen units and drawable size in pixels.
  void sizes(int& windowWidth, int& windowHeight, int& drawableWidth, int& drawableHeight) const;
  // True while the window is minimised (nothing to show, and swaps may not wait).
  bool minimised() const;
  // Switches between desktop fullscreen and a window.
  void toggleFullscreen();
  // Presents the frame and waits until the GPU has drawn the one before it, so the CPU
  // builds the next frame while the GPU draws this one, and at most one frame is in flight
  // (an offscreen driver would otherwise queue frames without bound). `waitForThis` waits
  // for this frame itself, for a frame whose time on screen is measured (the first).
  void present(bool waitForThis = false);

private:
  // Waits for the fence of the frame in flight when `wait`, then deletes it.
  void dropFence(bool wait = false);

  std::unique_ptr<GlContext> context_;
  std::unique_ptr<Renderer> renderer_;
  std::string glRenderer_;
  std::string glVersion_;
  void* inFlight_ = nullptr; // the fence of the frame the GPU may still be drawing
  bool videoStarted_ = false;
  bool noDisplay_ = false;
  bool controllers_ = false;
  double videoMs_ = 0.0, contextMs_ = 0.0, rendererMs_ = 0.0;
};

} // namespace gallop
