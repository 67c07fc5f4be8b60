#include "engine/host/headless_host.h"

#include "engine/audio/audio_mixer.h"
#include "engine/runtime/engine.h"

#include <algorithm>

namespace gallop {

long HeadlessHost::run(Engine& engine, const HeadlessOptions& options,
                       const std::function<void(Engine&)>& afterFrame) {
  const int fps = options.fps > 0 ? options.fps : 60;
  const double period = 1.0 / fps;
  // A simulated frame never stalls: every step its time calls for runs.
  engine.fixedStep.maxSteps = 0;
  long frames = 0;
  // With neither limit set, run one minute of game time rather than forever.
  long maxFrames = options.frames;
  if (maxFrames < 0 && options.seconds < 0) maxFrames = 60L * fps;
  if (options.seconds >= 0) {
    long bySeconds = static_cast<long>(options.seconds * fps + 0.5);
    maxFrames = maxFrames < 0 ? bySeconds : std::min(maxFrames, bySeconds);
  }
  while (frames < maxFrames && !engine.quitRequested) {
    engine.runFrame(period);
    presentAudio(engine, engine.audio()); // the null device records what would be heard
    ++frames;
    if (afterFrame) afterFrame(engine);
  }
  return frames;
}

} // namespace gallop
