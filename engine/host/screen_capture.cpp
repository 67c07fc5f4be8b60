/*
 * Writes drawn frames as PNGs, on a key press or once when unscaled time reaches the asked moment.
 * The host calls afterRender before the swap, while the frame can still be read back, then finish
 * after the last frame.
 */
#include "engine/host/screen_capture.h"

#include "engine/core/log.h"
#include "engine/render/frame_capture.h"

#include <filesystem>

namespace gallop {

std::string nextScreenshotName() {
  std::error_code ec;
  for (int n = 1; n < 100000; ++n) {
    std::string name = "gallop-" + std::to_string(n) + ".png";
    if (!std::filesystem::exists(name, ec)) return name;
  }
  return "gallop-overflow.png";
}

ScreenCapture::ScreenCapture(std::string path, double atSeconds)
    : path_(std::move(path)), at_(atSeconds) {}

void ScreenCapture::afterRender(int width, int height, double unscaledTime, bool keyPressed) {
  if (keyPressed) save(nextScreenshotName(), width, height, false);
  // The 1e-9 absorbs rounding in summed frame times: 1.9999999999 still counts as 2.
  if (wanted() && !taken_ && unscaledTime + 1e-9 >= at_) {
    // Set before saving, so a failed write is not retried every frame.
    taken_ = true;
    save(path_, width, height, true);
  }
}

void ScreenCapture::save(const std::string& name, int width, int height, bool counts) {
  readPixels(width, height, pixels_);
  std::string error;
  if (writePng(name, width, height, pixels_, error)) {
    Log::info("screenshot saved: " + name);
  } else {
    Log::error("screenshot not saved: " + error);
    if (counts) failed_ = true;
  }
}

bool ScreenCapture::finish() {
  if (wanted() && !taken_) {
    Log::error("screenshot not saved: the run ended before " + std::to_string(at_) +
               " s of game time");
    return false;
  }
  return !failed_;
}

} // namespace gallop
