#pragma once
// GlContext: an SDL window with an OpenGL context. Desktop asks for OpenGL 3.3 core first
// and falls back to OpenGL ES 3.0; phones (and GALLOP_GLES=1) ask for ES 3.0 first. Both
// run the same shaders behind a different version header (shaderHeader).

#include <string>

struct SDL_Window;

namespace gallop {

// How to open the window and its context.
struct GlContextOptions {
  int width = 1280; // window size in screen units
  int height = 720;
  bool hidden = false;          // no visible window (offscreen rendering, tests)
  bool fullscreen = false;      // desktop fullscreen
  bool vsync = true;            // swap interval 1 (adaptive when offered)
  const char* title = "Gallop"; // window title
};

class GlContext {
public:
  GlContext() = default;
  ~GlContext(); // destroy()
  GlContext(const GlContext&) = delete;
  GlContext& operator=(const GlContext&) = delete;

  // Opens the window and makes its context current. SDL video must be initialised.
  // Returns false with a one-line reason in `error` when no context can be made.
  bool create(const GlContextOptions& options, std::string& error);
  // Closes the context and the window (safe to call twice).
  void destroy();

  // The window (nullptr before create or after destroy).
  SDL_Window* window() const { return window_; }
  // True when the context is OpenGL ES 3.0.
  bool gles() const { return gles_; }
  // Size of the drawable in pixels (larger than the window on high-DPI screens).
  void drawableSize(int& width, int& height) const;
  // Presents the back buffer.
  void swap();

  // The first lines of every shader for this kind of context.
  static const char* shaderHeader(bool gles);

private:
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool gles_ = false;
};

} // namespace gallop
