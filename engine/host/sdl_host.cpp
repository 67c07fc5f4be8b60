#include "engine/host/sdl_host.h"

#include "engine/audio/audio_device.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/sdl_mixer_device.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/host/frame_pacer.h"
#include "engine/host/screen_capture.h"
#include "engine/host/sdl_events.h"
#include "engine/host/sdl_window.h"
#include "engine/render/renderer.h"
#include "engine/runtime/engine.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__linux__)
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace gallop {

namespace {

using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

double percentile(std::vector<float> v, double q) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  // Nearest rank: the smallest value with at least q of the samples at or below it.
  size_t k = static_cast<size_t>(std::ceil(q * static_cast<double>(v.size())));
  k = std::clamp<size_t>(k, 1, v.size());
  return v[k - 1];
}

// Asks for short time slices for the calling thread, the one that draws. The software
// rasteriser's threads keep every core busy while a frame is drawn; when the frame is done
// and this thread wakes to send the next, it otherwise waits for one of them to use up a
// whole default slice (a few ms), which made the slowest frames. Linux takes a slice asked
// for by an ordinary thread from 6.12 on; elsewhere, or when the kernel refuses, nothing
// changes. The thread's other settings (its nice value) are kept.
void askShortSlices() {
#if defined(__linux__) && defined(SYS_sched_getattr) && defined(SYS_sched_setattr)
  struct SchedAttr { // the kernel's sched_attr, first version
    uint32_t size, policy;
    uint64_t flags;
    int32_t nice;
    uint32_t priority;
    uint64_t runtime, deadline, period;
  } attr{};
  if (syscall(SYS_sched_getattr, 0, &attr, sizeof attr, 0) != 0) return;
  if (attr.policy != 0) return; // only for ordinary (SCHED_OTHER) threads
  attr.size = sizeof attr;
  attr.runtime = 200'000; // ns
  syscall(SYS_sched_setattr, 0, &attr, 0);
#endif
}

} // namespace

double RenderStats::medianMs() const { return percentile(frameMs, 0.5); }
double RenderStats::p99Ms() const { return percentile(frameMs, 0.99); }

SdlHost::SdlHost() = default;
SdlHost::~SdlHost() = default;

int SdlHost::run(Engine& engine, const SdlHostOptions& o) {
  stats_ = {};
  const auto opening = Clock::now();
  SdlWindow window;
  SdlWindowOptions wo;
  wo.width = o.width;
  wo.height = o.height;
  wo.fullscreen = o.fullscreen;
  wo.vsync = o.vsync;
  wo.fontPath = o.fontPath;
  if (!window.open(wo)) return window.noDisplay() ? 2 : 1;
  // After the context, so that the rasteriser's threads, made with it, keep the default.
  askShortSlices();
  stats_.windowMs = msBetween(opening, Clock::now());
  stats_.videoMs = window.videoMs();
  stats_.contextMs = window.contextMs();
  stats_.rendererMs = window.rendererMs();
  stats_.gles = window.gles();
  stats_.glRenderer = window.glRenderer();
  stats_.glVersion = window.glVersion();
  // External links open in the platform's browser.
  engine.openUrl = [](const std::string& url) {
    if (SDL_OpenURL(url.c_str()) == 0)
      Log::info("host: link opened (" + url + ")");
    else
      Log::warning("host: link not opened (" + std::string(SDL_GetError()) + ")");
  };

  SdlEvents events;
  events.begin(false); // the controllers start after the first frame
  FramePacer pacer;
  pacer.begin(o.vsync);
  stats_.paceMs = pacer.paceMs();
  ScreenCapture capture(o.screenshotPath, o.screenshotAt);
  stats_.frameMs.reserve(o.frames > 0 ? static_cast<size_t>(o.frames) : size_t{1} << 16);

  auto startScene = [&] {
    const auto t = Clock::now();
    if (o.startScene) o.startScene();
    stats_.firstSceneMs = msBetween(t, Clock::now());
  };
  if (o.loadingScreen) {
    showLoadingFrame(window, pacer, o);
    afterFirstFrame(window, events, o);
    startScene();
    // The scene's meshes and every program are made, and the scene drawn out of sight, while
    // the loading frame shows, so the scene's frames pay none of it; that wait is not game time.
    const auto t = Clock::now();
    int winW = 0, winH = 0, w = 0, h = 0;
    window.sizes(winW, winH, w, h);
    engine.screenWidth = w;
    engine.screenHeight = h;
    window.renderer().prepareScene(engine, w, h);
    stats_.warmUpMs = msBetween(t, Clock::now());
    pacer.restartClock();
  } else {
    startScene();
  }

  while (frame(engine, window, events, pacer, capture, o)) {
  }
  int code = capture.finish() ? 0 : 1;
  if (const std::string& failure = window.renderer().failure(); !failure.empty()) {
    Log::error("cannot start the renderer: " + failure);
    code = 1;
  }

  takeAudioDevice(engine, true); // the device closes with the engine, as one opened in time
  engine.shutdown();
  events.end();
  // The GL objects go while their context lives; the audio device stays with the engine
  // (SDL's audio is the device's to close).
  window.close();
  return code;
}

void SdlHost::showLoadingFrame(SdlWindow& window, FramePacer& pacer, const SdlHostOptions& o) {
  pacer.beginFrame();
  int winW = 0, winH = 0, w = 0, h = 0;
  window.sizes(winW, winH, w, h);
  {
    World standIn; // the world() of the screen's components while it lives
    standIn.screenWidth = w;
    standIn.screenHeight = h;
    auto scene = std::make_unique<Scene>("loading", -1);
    o.loadingScreen(*scene);
    standIn.scenes.setActive(std::move(scene));
    window.renderer().render(standIn, w, h);
  }
  window.present(true);
  recordFrame(pacer, o);
}

void SdlHost::afterFirstFrame(SdlWindow& window, SdlEvents& events, const SdlHostOptions& o) {
  if (window.startControllers()) events.openControllers();
  if (o.afterFirstFrame) o.afterFirstFrame();
}

bool SdlHost::frame(Engine& engine, SdlWindow& window, SdlEvents& events, FramePacer& pacer,
                    ScreenCapture& capture, const SdlHostOptions& o) {
  const float realDt = pacer.beginFrame();
  takeAudioDevice(engine, false);
  // The events add to the input the last step left; the next step takes them all.
  const FrameEvents asked = events.poll(engine, window);
  if (asked.quit) return false;

  int winW = 0, winH = 0, w = 0, h = 0;
  window.sizes(winW, winH, w, h);
  engine.screenWidth = w;
  engine.screenHeight = h;
  engine.runFrame(realDt); // the fixed steps this frame's real time calls for
  presentAudio(engine, engine.audio());
  // Behind the splash, one piece of the renderer's warm-up per frame, before the frame's
  // own drawing (which clears what it touched).
  if (stats_.frames > 0) window.renderer().warmUpStep();
  openAudioWhenHeard(engine);
  window.renderer().render(engine, w, h);
  capture.afterRender(w, h, engine.time.unscaledTime, asked.screenshotKey);
  window.present(stats_.frames == 0); // the first frame is timed until it is drawn
  recordFrame(pacer, o);
  if (stats_.frames == 1) afterFirstFrame(window, events, o);
  if (!window.renderer().failure().empty()) return false;

  events.syncTextInput(engine);
  bool running = !engine.quitRequested;
  if (o.frames >= 0 && stats_.frames >= o.frames) running = false;
  if (o.seconds >= 0 && engine.time.unscaledTime + 1e-9 >= o.seconds) running = false;
  // With neither limit set, a run that asked for a screenshot ends right after it.
  if (capture.taken() && o.frames < 0 && o.seconds < 0) running = false;

  pacer.endFrame(w <= 0 || h <= 0 || window.minimised());
  return running;
}

void SdlHost::takeAudioDevice(Engine& engine, bool wait) {
  if (!audioOpening_.valid()) return;
  if (!wait && audioOpening_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
  if (auto device = audioOpening_.get()) engine.setAudio(std::move(device));
}

void SdlHost::openAudioWhenHeard(Engine& engine) {
  if (audioAsked_) return;
  const auto* silent = dynamic_cast<const NullAudioDevice*>(&engine.audio());
  if (!silent || silent->last.empty()) return;
  // The sound device opens on a worker the first time there is something to hear: loading
  // the mixer and probing for a device take a while and some megabytes, no frame waits for
  // it, and a game with its sound switched off never pays for it. None means a silent game:
  // makeSdlMixerDevice logs once and returns none.
  audioAsked_ = true;
  audioOpening_ = std::async(std::launch::async, makeSdlMixerDevice);
}

void SdlHost::recordFrame(FramePacer& pacer, const SdlHostOptions& o) {
  const auto frameEnd = Clock::now();
  if (stats_.frames == 0) {
    stats_.firstFrameMs = msBetween(o.launchTime, frameEnd);
    stats_.firstFrameWorkMs = msBetween(pacer.frameStart(), frameEnd);
  } else {
    stats_.frameMs.push_back(static_cast<float>(msBetween(pacer.frameStart(), frameEnd)));
  }
  ++stats_.frames;
}

} // namespace gallop
