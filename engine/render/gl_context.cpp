/*
 * Opens an SDL window with an OpenGL context, trying desktop core and ES in an order set by the
 * platform or an environment variable. create() needs a new window for each attempt, because SDL
 * applies the GL attributes when a window is made; it then records which kind worked and sets the
 * swap interval. destroy() undoes this and also runs at the start of create().
 */
#include "engine/render/gl_context.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <cstring>

namespace gallop {

namespace {

// Phones only offer OpenGL ES; desktops prefer the core profile.
bool preferGles() {
  // Only the exact text "1" forces ES; any other value falls through to the platform test.
  if (const char* env = std::getenv("GALLOP_GLES"); env && std::strcmp(env, "1") == 0) return true;
  const char* platform = SDL_GetPlatform();
  return std::strcmp(platform, "Android") == 0 || std::strcmp(platform, "iOS") == 0;
}

void setAttributes(bool gles) {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                      gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
}

} // namespace

GlContext::~GlContext() { destroy(); }

bool GlContext::create(const GlContextOptions& o, std::string& error) {
  destroy();
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  const bool esFirst = preferGles();
  std::string reasons;
  for (int attempt = 0; attempt < 2; ++attempt) {
    // With esFirst true, attempt 0 gives ES and attempt 1 core; with it false, the two swap.
    const bool es = (attempt == 0) == esFirst;
    setAttributes(es);
    window_ = SDL_CreateWindow(o.title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               o.width > 0 ? o.width : 1280, o.height > 0 ? o.height : 720, flags);
    if (!window_) {
      error = std::string("cannot open a window: ") + SDL_GetError();
      return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (context_) {
      gles_ = es;
      break;
    }
    // The error text is copied before the window is destroyed, since later SDL calls may replace
    // it.
    reasons += std::string(es ? " OpenGL ES 3.0: " : " OpenGL 3.3 core: ") + SDL_GetError();
    SDL_DestroyWindow(window_);
    window_ = nullptr;
  }
  if (!context_) {
    error = "no OpenGL context could be made (" + reasons + " )";
    return false;
  }
  SDL_GL_MakeCurrent(window_, context_);
  if (o.vsync) {
    // Adaptive sync tears a late frame instead of halving the rate; plain vsync otherwise.
    if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
  } else {
    SDL_GL_SetSwapInterval(0);
  }
  return true;
}

// The context goes before the window it belongs to. Nulling both pointers makes a repeat call do
// nothing; gles_ keeps its last value.
void GlContext::destroy() {
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(window_);
  context_ = nullptr;
  window_ = nullptr;
}

void GlContext::drawableSize(int& width, int& height) const {
  width = height = 0;
  if (window_) SDL_GL_GetDrawableSize(window_, &width, &height);
}

void GlContext::swap() {
  if (window_) SDL_GL_SwapWindow(window_);
}

// GLSL wants the version line first, so this text goes ahead of the shader body. ES fragment
// shaders have no default float precision, which is why that branch sets one.
const char* GlContext::shaderHeader(bool gles) {
  return gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
              : "#version 330 core\n";
}

} // namespace gallop
