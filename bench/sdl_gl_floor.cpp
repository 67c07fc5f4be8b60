// sdl_gl_floor: the floor of the stack. A bare SDL2 window with an OpenGL context that
// clears and swaps 600 frames at 1280×720, syncing once per frame as the game does, then
// prints the median and 99th-percentile frame time, the time to the first presented frame
// and the peak resident memory. Whatever the game costs above these figures is its own.
//
//   sdl_gl_floor [FRAMES] [--shaded]
//
// --shaded also draws one full-screen triangle a frame with the smallest shader program
// there is: the least that a frame which draws anything costs. On a software driver that
// first draw brings in its shader compiler, so this is the floor of any game that draws.

#include <SDL.h>
#include <epoxy/gl.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// Opens a window with a GL 3.3 core context, or an ES 3.0 one when core is refused.
SDL_GLContext makeContext(SDL_Window*& window, int width, int height, bool& gles) {
  const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE;
  for (int attempt = 0; attempt < 2; ++attempt) {
    gles = attempt == 1;
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    window = SDL_CreateWindow("sdl_gl_floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                              height, flags);
    if (!window) continue;
    if (SDL_GLContext ctx = SDL_GL_CreateContext(window)) return ctx;
    SDL_DestroyWindow(window);
    window = nullptr;
  }
  return nullptr;
}

// One program: a triangle that covers the screen, made from gl_VertexID, in one colour.
GLuint makeShadedProgram(bool gles) {
  const char* version =
      gles ? "#version 300 es\nprecision mediump float;\n" : "#version 330 core\n";
  const char* vertex =
      "void main() {\n"
      "  vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));\n"
      "  gl_Position = vec4(p, 0.0, 1.0);\n"
      "}\n";
  const char* fragment = "uniform vec4 uColor;\nout vec4 fragColor;\n"
                         "void main() { fragColor = uColor; }\n";
  GLuint program = glCreateProgram();
  for (auto [type, body] :
       {std::pair{GL_VERTEX_SHADER, vertex}, std::pair{GL_FRAGMENT_SHADER, fragment}}) {
    const GLuint shader = glCreateShader(type);
    const char* parts[2] = {version, body};
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    glAttachShader(program, shader);
    glDeleteShader(shader);
  }
  glLinkProgram(program);
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (!linked) {
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

} // namespace

int main(int argc, char** argv) {
  const auto launch = Clock::now();
  int frames = 600;
  bool shaded = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--shaded")
      shaded = true;
    else
      frames = std::max(1, std::atoi(argv[i]));
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "sdl_gl_floor: no video: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = nullptr;
  bool gles = false;
  SDL_GLContext ctx = makeContext(window, 1280, 720, gles);
  if (!ctx) {
    std::fprintf(stderr, "sdl_gl_floor: no OpenGL context: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  SDL_GL_SetSwapInterval(1);
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window, &w, &h);
  GLuint program = 0, vao = 0;
  GLint color = -1;
  if (shaded) {
    program = makeShadedProgram(gles);
    if (!program) {
      std::fprintf(stderr, "sdl_gl_floor: the shaded program does not link\n");
      SDL_GL_DeleteContext(ctx);
      SDL_DestroyWindow(window);
      SDL_Quit();
      return 1;
    }
    color = glGetUniformLocation(program, "uColor");
    glGenVertexArrays(1, &vao);
  }

  std::vector<double> times;
  times.reserve(static_cast<size_t>(frames));
  double firstFrameMs = 0.0;
  bool quit = false;
  for (int i = 0; i < frames && !quit; ++i) {
    const auto t0 = Clock::now();
    SDL_Event ev;
    while (SDL_PollEvent(&ev))
      if (ev.type == SDL_QUIT) quit = true;
    glViewport(0, 0, w, h);
    const float k = static_cast<float>(i % 120) / 120.0f;
    glClearColor(0.3f + 0.4f * k, 0.6f, 0.9f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (shaded) {
      glUseProgram(program);
      glBindVertexArray(vao);
      glUniform4f(color, 0.9f, 0.6f - 0.4f * k, 0.3f, 1.0f);
      glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    SDL_GL_SwapWindow(window);
    glFinish();
    const auto t1 = Clock::now();
    if (i == 0)
      firstFrameMs = msBetween(launch, t1);
    else
      times.push_back(msBetween(t0, t1));
  }

  std::sort(times.begin(), times.end());
  auto rank = [&](double q) {
    if (times.empty()) return 0.0;
    size_t k = static_cast<size_t>(q * static_cast<double>(times.size()) + 0.999999);
    k = std::clamp<size_t>(k, 1, times.size());
    return times[k - 1];
  };
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  std::printf("renderer: %s (%s)\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
              gles ? "GLES 3.0" : "GL 3.3 core");
  std::printf("drawable: %dx%d, frames: %zu\n", w, h, times.size() + 1);
  std::printf("frame_ms_median: %.3f\n", rank(0.5));
  std::printf("frame_ms_p99: %.3f\n", rank(0.99));
  std::printf("first_frame_ms: %.3f\n", firstFrameMs);
  std::printf("peak_rss_mb: %.1f\n", static_cast<double>(ru.ru_maxrss) / 1024.0);

  if (shaded) {
    glDeleteVertexArrays(1, &vao);
    glDeleteProgram(program);
  }
  SDL_GL_DeleteContext(ctx);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
