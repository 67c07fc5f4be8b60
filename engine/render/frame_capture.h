#pragma once
// Frame capture: reading a rendered frame back as RGBA, writing it as a PNG, and an
// offscreen renderer that draws engine frames into a pixel buffer through a hidden
// window (with SDL_VIDEODRIVER=offscreen no display is needed at all).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gallop {

class World;
class GlContext;
struct UiDrawList;
class Renderer;

// Reads the bound framebuffer into `rgba` (width × height × 4 bytes, top row first).
void readPixels(int width, int height, std::vector<uint8_t>& rgba);
// Writes an RGBA image (top row first) as a PNG; false with a reason on failure.
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string& error);

// Draws engine frames into an offscreen colour + depth target and reads them back.
class OffscreenRenderer {
public:
  OffscreenRenderer();
  ~OffscreenRenderer(); // closes the target, the context and the window
  OffscreenRenderer(const OffscreenRenderer&) = delete;
  OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

  // Starts SDL video, makes a hidden window with a GL context and a width × height
  // target. Returns false with a reason when no GL context can be made.
  bool open(int width, int height, const std::string& fontPath, std::string& error);
  // Sets the engine's screen size to the target's, renders one frame (scene and UI) and
  // reads it into `rgba` (top row first).
  void renderFrame(World& engine, std::vector<uint8_t>& rgba);
  // Draws a UI draw list over the last frame in the target and reads it back.
  void renderUi(const UiDrawList& list, std::vector<uint8_t>& rgba);
  // The renderer inside (valid after a successful open).
  Renderer& renderer() { return *renderer_; }
  // True when the context is OpenGL ES 3.0.
  bool gles() const;

private:
  void close();
  std::unique_ptr<GlContext> context_;
  std::unique_ptr<Renderer> renderer_;
  unsigned fbo_ = 0, color_ = 0, depth_ = 0;
  int width_ = 0, height_ = 0;
  bool videoStarted_ = false;
};

} // namespace gallop
