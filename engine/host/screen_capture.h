#pragma once
// ScreenCapture: the windowed host's screenshots — the F12 key's numbered gallop-N.png in
// the current folder, and the one PNG a run asks for at a given game time.

#include <cstdint>
#include <string>
#include <vector>

namespace gallop {

class ScreenCapture {
public:
  // A run that wants `path` ("" none) written once `atSeconds` of unscaled time have passed.
  ScreenCapture(std::string path, double atSeconds);

  // After a frame is drawn and before it is presented: saves the key's screenshot when
  // `keyPressed`, and the asked-for one when its time has come.
  void afterRender(int width, int height, double unscaledTime, bool keyPressed);
  // True when a screenshot was asked for at a time.
  bool wanted() const { return !path_.empty(); }
  // True once the asked-for screenshot was written (or failed).
  bool taken() const { return taken_; }
  // At the end of the run: an asked-for screenshot that never came is logged. Returns
  // false when the asked-for screenshot failed or never came.
  [[nodiscard]] bool finish();

private:
  void save(const std::string& name, int width, int height, bool counts);

  std::string path_;
  double at_ = 0.0;
  bool taken_ = false;
  bool failed_ = false;
  std::vector<uint8_t> pixels_;
};

// The first free gallop-<n>.png in the current folder, so no screenshot overwrites another.
std::string nextScreenshotName();

} // namespace gallop
