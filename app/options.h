#pragma once
// Options: the command line of the gallop binary.

#include "app/settings.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gallop::app {

using Clock = std::chrono::steady_clock;

// A scripted step: a tap on a control (by name or label) or typed text, at a time.
struct TimedStep {
  std::string text; // the control's name or label, or the text to type
  double at = 0;    // seconds since the start
};

struct Options {
  std::string scene;                 // --scene NAME|INDEX; empty: build index 0
  bool headless = false;             // --headless: no window or audio, fixed step
  int fps = 60;                      // --fps: fixed steps per second when headless
  bool autopilot = false;            // --autopilot: a bot plays the player's horse
  double seconds = -1;               // --seconds: stop after this much time (-1: none)
  long frames = -1;                  // --frames: stop after this many frames (-1: none)
  std::optional<std::uint64_t> seed; // --seed: seeds the random source
  std::string prefsPath;             // --prefs: the preferences file
  std::string reportPath;            // --report: JSON report at exit ("-" for stdout)
  std::string screenshotPath;        // --screenshot: PNG path
  double screenshotAt = 0;           // --screenshot-at: seconds after start
  std::string settingsPath;          // --settings: JSON settings file
  int width = 1280;                  // --width: window width in pixels
  int height = 720;                  // --height: window height in pixels
  bool fullscreen = false;           // --fullscreen
  bool uncapped = false;             // --uncapped: no vsync or pacing, frames back to back
  std::vector<TimedStep> presses;    // --press NAME@SECONDS (repeatable)
  std::vector<TimedStep> typing;     // --type TEXT@SECONDS (repeatable)
  std::vector<TimedStep> swipes;     // --swipe NAME@SECONDS (repeatable)
  long simulate = 0;                 // --simulate N: N seeded autopilot races per track
  int jobs = 0;                      // --jobs J: simulator worker processes (0: one per core)
  bool debugDraw = false;            // --debug-draw: start with the debug overlay shown (F3)
  bool verbose = false;              // --verbose: info lines on the console too
  int races = 0;                     // --races: with --autopilot, run this many races (0: one)
  Settings settings;                 // read from the settings file
};

// Parses the command line and the settings file. Returns -1 to go on, or an exit code:
// 0 after --help, 2 after a malformed flag or settings file (with a message on stderr).
int parseOptions(int argc, char** argv, Options& out);

// Reads a flag's number: the whole text, finite, within min..max. Returns "" or a message
// naming the flag, the value and what was expected.
template <class T>
std::string parseNumber(std::string_view flag, const std::string& text, T min, T max, T& out);

} // namespace gallop::app
