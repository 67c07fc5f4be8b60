#include "app/options.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace gallop::app {

namespace {

// Splits "TEXT@SECONDS" at its last '@'. False when there is no '@', no text, or the time is
// not a number of seconds from 0 on.
bool parseTimedStep(const std::string& arg, TimedStep& out) {
  const size_t at = arg.rfind('@');
  if (at == std::string::npos || at == 0 || at + 1 >= arg.size()) return false;
  const std::string time = arg.substr(at + 1);
  size_t used = 0;
  double seconds = 0;
  try {
    seconds = std::stod(time, &used);
  } catch (const std::exception&) {
    return false;
  }
  if (used != time.size() || !(seconds >= 0.0) || seconds > 1e7) return false;
  out.text = arg.substr(0, at);
  out.at = seconds;
  return true;
}

bool parseTimedSteps(const std::vector<std::string>& args, const char* flag,
                     std::vector<TimedStep>& out) {
  for (const std::string& a : args) {
    TimedStep step;
    if (!parseTimedStep(a, step)) {
      std::cerr << "gallop: " << flag << " takes TEXT@SECONDS, for example " << flag
                << " PLAY@1.5 (got '" << a << "')\n";
      return false;
    }
    out.push_back(std::move(step));
  }
  return true;
}

} // namespace

int parseOptions(int argc, char** argv, Options& o) {
  CLI::App cli{"Gallop: a 3D horse race. Jump the obstacles, grab the boosters, beat five rivals."};
  std::uint64_t seed = 0;
  cli.add_option("--scene", o.scene, "scene to start, by name or build index (default: 0)");
  cli.add_flag("--headless", o.headless, "no window or audio device; a simulated display");
  cli.add_option("--fps", o.fps,
                 "simulated display rate when headless (the game steps 60 times a second)")
      ->check(CLI::Range(1, 1000));
  cli.add_flag("--autopilot", o.autopilot, "a bot plays the player's horse");
  cli.add_option("--seconds", o.seconds, "stop after this many seconds")
      ->check(CLI::Range(0.0, 1e7));
  cli.add_option("--frames", o.frames, "stop after this many frames")
      ->check(CLI::Range(0L, 1000000000L));
  auto* seedOpt = cli.add_option("--seed", seed, "seed for the random source (replayable runs)");
  cli.add_option("--prefs", o.prefsPath, "preferences file (default: per-user data folder)");
  cli.add_option("--report", o.reportPath, "write a JSON report at exit to PATH, or - for stdout");
  cli.add_option("--screenshot", o.screenshotPath, "write a PNG screenshot to PATH");
  cli.add_option("--screenshot-at", o.screenshotAt, "seconds after start for --screenshot")
      ->check(CLI::Range(0.0, 1e6));
  cli.add_option("--settings", o.settingsPath, "settings file (JSON)");
  cli.add_option("--width", o.width, "window width")->check(CLI::Range(160, 16384));
  cli.add_option("--height", o.height, "window height")->check(CLI::Range(120, 16384));
  cli.add_flag("--fullscreen", o.fullscreen, "start fullscreen");
  std::vector<std::string> presses, typing;
  cli.add_option("--press", presses,
                 "tap the visible control with this name or label at SECONDS (NAME@SECONDS)")
      ->take_all()
      ->allow_extra_args(false);
  cli.add_option("--type", typing, "type TEXT into the focused field at SECONDS (TEXT@SECONDS)")
      ->take_all()
      ->allow_extra_args(false);
  cli.add_option("--simulate", o.simulate,
                 "run N seeded autopilot races per track (seeds 1..N) headless, print the figures")
      ->check(CLI::Range(1L, 10000000L));
  cli.add_option("--jobs", o.jobs, "worker processes for --simulate (default: one per core)")
      ->check(CLI::Range(1, 1024));
  cli.add_flag("--debug-draw", o.debugDraw,
               "start with the debug overlay shown: markers, waypoints, colliders (F3 toggles)");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return cli.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << "gallop: " << e.what() << "\n(run gallop --help for the flags)\n";
    return 2;
  }
  if (*seedOpt) o.seed = seed;
  if (!parseTimedSteps(presses, "--press", o.presses) ||
      !parseTimedSteps(typing, "--type", o.typing))
    return 2;

  std::filesystem::path settingsFile = o.settingsPath;
  bool explicitSettings = !o.settingsPath.empty();
  if (!explicitSettings) settingsFile = defaultSettingsPath();
  std::error_code ec;
  if (explicitSettings || std::filesystem::exists(settingsFile, ec)) {
    std::string error;
    auto s = loadSettings(settingsFile, error);
    if (!s) {
      std::cerr << "gallop: " << error << "\n";
      return 2;
    }
    o.settings = *s;
  }
  return -1;
}

} // namespace gallop::app
