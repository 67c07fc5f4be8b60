/*
 * Draws frames into a framebuffer behind a hidden window and brings the pixels back to memory,
 * where they can be saved as a PNG. open() builds the chain in order (SDL video, GL context,
 * renderer, framebuffer) and close() takes it down in reverse. renderFrame() and renderUi() bind
 * the framebuffer, draw at the size stored by open(), and let readPixels() fetch the result.
 * Images are tightly packed RGBA with the top row first, the layout writePng() takes.
 */
#include "engine/render/frame_capture.h"

#include "engine/core/world.h"
#include "engine/render/gl_context.h"
#include "engine/render/renderer.h"

#include <SDL.h>
#include <epoxy/gl.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO_UNUSED
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include <algorithm>

namespace gallop {

void readPixels(int width, int height, std::vector<uint8_t>& rgba) {
  if (width <= 0 || height <= 0) {
    rgba.clear();
    return;
  }
  const size_t row = static_cast<size_t>(width) * 4;
  rgba.resize(row * static_cast<size_t>(height));
  // This is context state and stays at 1 after the call.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  // GL reads bottom row first; flip in place.
  for (int y = 0; y < height / 2; ++y) {
    // Row y trades places with row height - 1 - y: at height 5 that is 0 with 4 and 1 with 3, and
    // the middle row stays put.
    uint8_t* a = rgba.data() + static_cast<size_t>(y) * row;
    uint8_t* b = rgba.data() + static_cast<size_t>(height - 1 - y) * row;
    std::swap_ranges(a, a + row, b);
  }
  // The window's alpha is meaningless; make the image opaque.
  for (size_t i = 3; i < rgba.size(); i += 4)
    rgba[i] = 255;
}

bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string& error) {
  // A larger buffer is accepted and its tail ignored; a 2 × 3 image needs at least 24 bytes.
  if (width <= 0 || height <= 0 ||
      rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    error = "no image to write";
    return false;
  }
  if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

OffscreenRenderer::OffscreenRenderer() = default;

OffscreenRenderer::~OffscreenRenderer() { close(); }

// Copes with a half-opened or already closed object, so open() uses it for every failure after SDL
// has started. GL names can only be deleted while their context lives, hence the order:
// framebuffer objects, renderer, context, SDL video.
void OffscreenRenderer::close() {
  if (context_ && context_->window()) {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (color_) glDeleteRenderbuffers(1, &color_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
  }
  fbo_ = color_ = depth_ = 0;
  renderer_.reset();
  context_.reset();
  // SDL counts subsystem starts, so this gives back only the one start open() made.
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  videoStarted_ = false;
}

bool OffscreenRenderer::gles() const { return context_ && context_->gles(); }

bool OffscreenRenderer::open(int width, int height, const std::string& fontPath,
                             std::string& error) {
  // Opening again replaces the earlier target instead of leaking it.
  close();
  if (width <= 0 || height <= 0) {
    error = "the target size must be positive";
    return false;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("no video: ") + SDL_GetError();
    return false;
  }
  // Set before anything else can fail, so that close() balances the SDL start.
  videoStarted_ = true;
  context_ = std::make_unique<GlContext>();
  GlContextOptions o;
  o.width = width;
  o.height = height;
  o.hidden = true;
  o.vsync = false;
  if (!context_->create(o, error)) {
    close();
    return false;
  }
  renderer_ = std::make_unique<Renderer>();
  if (!renderer_->init(context_->gles(), fontPath, error)) {
    close();
    return false;
  }
  width_ = width;
  height_ = height;
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glGenRenderbuffers(1, &color_);
  glBindRenderbuffer(GL_RENDERBUFFER, color_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
  glGenRenderbuffers(1, &depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    error = "the offscreen target is incomplete";
    close();
    return false;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return true;
}

// If open() has not succeeded there is no renderer, and the caller gets an empty buffer rather
// than an error.
void OffscreenRenderer::renderFrame(World& engine, std::vector<uint8_t>& rgba) {
  if (!renderer_) {
    rgba.clear();
    return;
  }
  engine.screenWidth = width_;
  engine.screenHeight = height_;
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  renderer_->render(engine, width_, height_);
  glFinish();
  readPixels(width_, height_, rgba);
  // Unbinding waits until here because readPixels() reads whichever framebuffer is bound.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

} // namespace gallop

namespace gallop {

// Needs no world and leaves the engine's screen size alone; otherwise the steps match
// renderFrame().
void OffscreenRenderer::renderUi(const UiDrawList& list, std::vector<uint8_t>& rgba) {
  if (!renderer_) {
    rgba.clear();
    return;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  renderer_->renderUi(list, width_, height_);
  glFinish();
  readPixels(width_, height_, rgba);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

} // namespace gallop
