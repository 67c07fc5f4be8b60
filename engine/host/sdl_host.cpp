#include "engine/host/sdl_host.h"

#include "engine/audio/audio_device.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/sdl_input_sdl.h"
#include "engine/render/frame_capture.h"
#include "engine/render/gl_context.h"
#include "engine/render/renderer.h"

#if __has_include("engine/audio/audio_mixer.h")
#include "engine/audio/audio_mixer.h"
#define GALLOP_HAS_PRESENT_AUDIO 1
#endif
#if __has_include("engine/audio/sdl_mixer_device.h")
#include "engine/audio/sdl_mixer_device.h"
#define GALLOP_HAS_SDL_MIXER 1
#endif

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <thread>

namespace gallop {

namespace {

using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// The first free gallop-<n>.png in the current folder, so no screenshot overwrites another.
std::string nextScreenshotName() {
  std::error_code ec;
  for (int n = 1; n < 100000; ++n) {
    std::string name = "gallop-" + std::to_string(n) + ".png";
    if (!std::filesystem::exists(name, ec)) return name;
  }
  return "gallop-overflow.png";
}

double percentile(std::vector<float> v, double q) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  // Nearest rank: the smallest value with at least q of the samples at or below it.
  size_t k = static_cast<size_t>(std::ceil(q * static_cast<double>(v.size())));
  k = std::clamp<size_t>(k, 1, v.size());
  return v[k - 1];
}

} // namespace

double RenderStats::medianMs() const { return percentile(frameMs, 0.5); }
double RenderStats::p99Ms() const { return percentile(frameMs, 0.99); }

SdlHost::SdlHost() = default;
SdlHost::~SdlHost() = default;

int SdlHost::run(Engine& engine, const SdlHostOptions& o) {
  stats_ = {};
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0"); // the mouse never pretends to be a finger
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Log::error(std::string("cannot open a window: no display is available (") + SDL_GetError() +
               "). Run with --headless, or set SDL_VIDEODRIVER=offscreen to render without one.");
    return 1;
  }
  const bool padsOn = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;

  GlContext context;
  GlContextOptions co;
  co.width = o.width;
  co.height = o.height;
  co.fullscreen = o.fullscreen;
  co.vsync = o.vsync;
  std::string error;
  if (!context.create(co, error)) {
    Log::error("cannot start the renderer: " + error);
    SDL_Quit();
    return 1;
  }
  auto renderer = std::make_unique<Renderer>();
  if (!renderer->init(context.gles(), o.fontPath, error)) {
    Log::error("cannot start the renderer: " + error);
    renderer.reset(); // its GL objects go while the context lives
    context.destroy();
    SDL_Quit();
    return 1;
  }
  stats_.gles = context.gles();
  if (const auto* r = glGetString(GL_RENDERER))
    stats_.glRenderer = reinterpret_cast<const char*>(r);
  if (const auto* v = glGetString(GL_VERSION)) stats_.glVersion = reinterpret_cast<const char*>(v);
  Log::info("renderer: " + stats_.glRenderer + " (" +
            (stats_.gles ? "OpenGL ES 3.0" : "OpenGL 3.3") + ")");

  SdlInput input;
  if (padsOn) input.openControllers();
  SDL_StopTextInput(); // typing starts only when a text field asks for it
  // External links open in the platform's browser.
  engine.openUrl = [](const std::string& url) {
    if (SDL_OpenURL(url.c_str()) == 0)
      Log::info("host: link opened (" + url + ")");
    else
      Log::warning("host: link not opened (" + std::string(SDL_GetError()) + ")");
  };

  // Without vsync from the driver, a real display is paced to its refresh rate; the
  // offscreen driver runs unpaced (it is how frame costs are measured).
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool offscreen = driver && std::strcmp(driver, "offscreen") == 0;
  double paceMs = 0.0;
  if (o.vsync && !offscreen && SDL_GL_GetSwapInterval() == 0) {
    SDL_DisplayMode mode;
    const int rate =
        SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
    paceMs = 1000.0 / rate;
  }

  const bool wantShot = !o.screenshotPath.empty();
  const bool stopAfterShot = wantShot && o.frames < 0 && o.seconds < 0;
  bool shotTaken = false;
  int code = 0;
  std::vector<uint8_t> pixels;
  stats_.frameMs.reserve(o.frames > 0 ? static_cast<size_t>(o.frames) : size_t{1} << 16);

  bool running = true;
  bool paused = false; // the pause notification went out for the current focus loss
  auto last = Clock::now();
  while (running) {
    const auto frameStart = Clock::now();
    const float realDt =
        static_cast<float>(std::chrono::duration<double>(frameStart - last).count());
    last = frameStart;

    int winW = 0, winH = 0, w = 0, h = 0;
    SDL_GetWindowSize(context.window(), &winW, &winH);
    context.drawableSize(w, h);
    input.setSizes(winW, winH, w, h);

    engine.input.beginFrame();
    bool screenshotKey = false;
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
      switch (ev.type) {
      case SDL_QUIT:
      case SDL_APP_TERMINATING: running = false; break;
      case SDL_APP_WILLENTERBACKGROUND:
      case SDL_APP_DIDENTERBACKGROUND:
        if (!paused) engine.applicationPaused();
        paused = true;
        break;
      case SDL_APP_DIDENTERFOREGROUND: paused = false; break;
      case SDL_WINDOWEVENT:
        if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          SdlInput::releaseAll(engine.input);
          if (!paused) engine.applicationPaused();
          paused = true;
        } else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
          paused = false;
        }
        break;
      case SDL_KEYDOWN:
        if (!ev.key.repeat) {
          const SDL_Scancode sc = ev.key.keysym.scancode;
          const bool alt = (ev.key.keysym.mod & KMOD_ALT) != 0;
          if (sc == SDL_SCANCODE_F11 ||
              (alt && (sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER))) {
            const bool full =
                (SDL_GetWindowFlags(context.window()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
            SDL_SetWindowFullscreen(context.window(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
          }
          if (sc == SDL_SCANCODE_F12) screenshotKey = true;
        }
        input.handle(ev, engine.input);
        break;
      default: input.handle(ev, engine.input); break;
      }
    }
    if (!running) break;

    engine.screenWidth = w;
    engine.screenHeight = h;
    engine.step(realDt);
#ifdef GALLOP_HAS_PRESENT_AUDIO
    presentAudio(engine);
#endif
    renderer->render(engine, w, h);

    if (screenshotKey) {
      readPixels(w, h, pixels);
      const std::string name = nextScreenshotName();
      if (writePng(name, w, h, pixels, error))
        Log::info("screenshot saved: " + name);
      else
        Log::error("screenshot not saved: " + error);
    }
    if (wantShot && !shotTaken && engine.time.unscaledTime + 1e-9 >= o.screenshotAt) {
      shotTaken = true;
      readPixels(w, h, pixels);
      if (writePng(o.screenshotPath, w, h, pixels, error)) {
        Log::info("screenshot saved: " + o.screenshotPath);
      } else {
        Log::error("screenshot not saved: " + error);
        code = 1;
      }
    }

    context.swap();
    glFinish(); // one frame in flight at most
    const auto frameEnd = Clock::now();
    if (stats_.frames == 0) {
      stats_.firstFrameMs = msBetween(o.launchTime, frameEnd);
#ifdef GALLOP_HAS_SDL_MIXER
      // The sound device opens once the first picture is up (probing for one can take a
      // while). None means a silent game: makeSdlMixerDevice logs once and returns none.
      if (auto device = makeSdlMixerDevice()) engine.setAudio(std::move(device));
      last = Clock::now(); // the wait for the device is not game time
#endif
    } else {
      stats_.frameMs.push_back(static_cast<float>(msBetween(frameStart, frameEnd)));
    }
    ++stats_.frames;

    input.syncTextInput(engine.input);
    if (engine.quitRequested) running = false;
    if (o.frames >= 0 && stats_.frames >= o.frames) running = false;
    if (o.seconds >= 0 && engine.time.unscaledTime + 1e-9 >= o.seconds) running = false;
    if (stopAfterShot && shotTaken) running = false;

    // A minimised window has nothing to show and its swaps may not wait: idle instead.
    if (w <= 0 || h <= 0 || (SDL_GetWindowFlags(context.window()) & SDL_WINDOW_MINIMIZED))
      SDL_Delay(16);
    else if (paceMs > 0.0) {
      const double spent = msBetween(frameStart, Clock::now());
      if (spent < paceMs)
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(paceMs - spent));
    }
  }
  if (wantShot && !shotTaken) {
    Log::error("screenshot not saved: the run ended before " + std::to_string(o.screenshotAt) +
               " s of game time");
    code = 1;
  }

  engine.shutdown();
  input.closeControllers();
  SDL_StopTextInput();
  // Release the GL objects while their context lives; the audio device stays with the
  // engine (SDL's audio is the device's to close).
  renderer.reset();
  context.destroy();
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
  return code;
}

} // namespace gallop
