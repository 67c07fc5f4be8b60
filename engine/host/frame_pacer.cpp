#include "engine/host/frame_pacer.h"

#include <SDL.h>

#include <cstring>
#include <thread>

namespace gallop {

void FramePacer::begin(bool vsyncWanted) {
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool offscreen = driver && std::strcmp(driver, "offscreen") == 0;
  paceMs_ = 0.0;
  // The offscreen driver's swaps never wait, whatever interval it reports: pace it too, so
  // it never spins. Frame costs are measured before the sleep, so they stay the work alone
  // (the game's, plus any wait for the GPU to finish the frame before).
  if (vsyncWanted && (offscreen || SDL_GL_GetSwapInterval() == 0)) {
    SDL_DisplayMode mode;
    const int rate =
        SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
    paceMs_ = 1000.0 / rate;
  }
  last_ = frameStart_ = Clock::now();
}

float FramePacer::beginFrame() {
  frameStart_ = Clock::now();
  const float realDt =
      static_cast<float>(std::chrono::duration<double>(frameStart_ - last_).count());
  last_ = frameStart_;
  return realDt;
}

void FramePacer::endFrame(bool minimised) {
  // A minimised window has nothing to show and its swaps may not wait: idle instead.
  if (minimised) {
    SDL_Delay(16);
    return;
  }
  if (paceMs_ <= 0.0) return;
  const double spent =
      std::chrono::duration<double, std::milli>(Clock::now() - frameStart_).count();
  if (spent < paceMs_)
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(paceMs_ - spent));
}

} // namespace gallop
