#pragma once
// SdlHost: the windowed frame loop. Opens an SDL2 window with an OpenGL 3.3 core (or
// OpenGL ES 3.0) context, feeds SDL events into Input, steps the engine with real time,
// hands the frame's sounds to the audio device, renders the scene and the UI, and presents.
//
// One frame: pace -> poll events (SdlEvents) -> engine.step(realDt) -> presentAudio ->
// render scene and UI -> screenshots (ScreenCapture) -> present and sync (SdlWindow) ->
// sleep out the refresh interval where there is no vsync (FramePacer).
//
// Start-up puts nothing before the first frame that it does not show: the window opens with
// the programs a menu draws, and either the first scene shows at once (the splash) or a
// loading screen does while the first scene is built and the renderer warmed up. The
// controllers, the app's own work (afterFirstFrame) and the renderer's warm-up follow the
// first present; the audio device opens once there is something to hear.

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace gallop {

class AudioDevice;
class Scene;

class Engine;
class SdlWindow;
class SdlEvents;
class FramePacer;
class ScreenCapture;

// Timing figures of one windowed run.
struct RenderStats {
  long frames = 0;               // frames rendered and presented
  double firstFrameMs = 0.0;     // launch (SdlHostOptions::launchTime) to the first present, ms
  double windowMs = 0.0;         // opening the window, its context and the renderer, ms
  double videoMs = 0.0;          // of which SDL's video subsystem, ms
  double contextMs = 0.0;        // the window and its GL context, ms
  double rendererMs = 0.0;       // the renderer's GL set-up (the menu programs, the atlas), ms
  double firstSceneMs = 0.0;     // building the first scene (startScene), ms
  double firstFrameWorkMs = 0.0; // the first frame itself (events, step, render, present), ms
  double warmUpMs = 0.0;         // after a loading frame: the scene's meshes and the rest of
                                 // the renderer's programs, ms (0 when the splash shows first)
  std::vector<float> frameMs;    // per-frame work (events, step, render, swap, sync), ms,
                                 // for every frame after the first
  std::string glRenderer;        // GL_RENDERER of the context ("" before a context existed)
  std::string glVersion;         // GL_VERSION of the context
  bool gles = false;             // true when the context is OpenGL ES 3.0
  double paceMs = 0.0;           // refresh interval the host sleeps out per frame, ms (0: vsync)

  // Median of frameMs (0 without frames).
  double medianMs() const;
  // 99th percentile of frameMs, nearest rank (0 without frames).
  double p99Ms() const;
};

// How SdlHost runs: window, limits, screenshot, font, pacing.
struct SdlHostOptions {
  int width = 1280;           // window size in screen units (the drawable may be larger)
  int height = 720;           // window height in screen units
  bool fullscreen = false;    // desktop fullscreen at start (F11 / Alt+Enter toggle)
  long frames = -1;           // stop after this many frames (-1: no limit)
  double seconds = -1;        // stop after this much unscaled game time (-1: no limit)
  std::string screenshotPath; // write one PNG here at game time screenshotAt ("" none)
  double screenshotAt = 0;    // unscaled seconds since start; with neither frames nor
                              // seconds set, the run ends right after the screenshot
  std::string fontPath;       // UI font override ("" : $GALLOP_FONT, then the system font)
  bool vsync = true;          // swap interval 1 (adaptive when the driver offers it)
  // Builds the first scene: once the window is open, before the first frame, or with a
  // loading screen, right after the loading frame is up.
  std::function<void()> startScene;
  // Builds the screen the first frame shows while startScene and the renderer's warm-up run
  // (null: the first scene itself is the first frame). It is drawn once, from a world of
  // its own that never steps.
  std::function<void(Scene&)> loadingScreen;
  // Runs once the first frame is up, before the first scene is built when a loading frame
  // came first (the app starts its background work here).
  std::function<void()> afterFirstFrame;
  // When the process started (the app records it first thing in main), for firstFrameMs.
  std::chrono::steady_clock::time_point launchTime = std::chrono::steady_clock::now();
};

class SdlHost {
public:
  SdlHost();
  ~SdlHost(); // nothing stays open after run
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  // Runs the game in a window until it quits or a limit is reached; returns the exit code
  // (0, or 1 when no window or GL context could be made, after one clear message).
  int run(Engine& engine, const SdlHostOptions& options);
  // Figures of the last run.
  RenderStats stats() const { return stats_; }

private:
  // One frame of the loop; false when the run is over.
  bool frame(Engine& engine, SdlWindow& window, SdlEvents& events, FramePacer& pacer,
             ScreenCapture& capture, const SdlHostOptions& options);
  // Frame timing.
  void recordFrame(FramePacer& pacer, const SdlHostOptions& options);
  // Draws and presents the loading screen as the first frame.
  void showLoadingFrame(SdlWindow& window, FramePacer& pacer, const SdlHostOptions& options);
  // What follows the first present: the controllers and the app's afterFirstFrame.
  void afterFirstFrame(SdlWindow& window, SdlEvents& events, const SdlHostOptions& options);
  // Starts opening the audio device on a worker the first time a frame has a sound to play.
  void openAudioWhenHeard(Engine& engine);
  // Hands the engine the audio device once it is open (with `wait`, waits for it).
  void takeAudioDevice(Engine& engine, bool wait);

  RenderStats stats_;
  std::future<std::unique_ptr<AudioDevice>> audioOpening_; // the device being opened, if any
  bool audioAsked_ = false; // the device has been asked for (it opens once per run)
};

} // namespace gallop
