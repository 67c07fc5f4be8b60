/*
 * Turns the command line into an Options value plus a code that tells main whether to go on.
 * parseOptions lets CLI11 match the flags while most numbers stay plain text, then passes each
 * text through parseNumber, which hands back a message instead of printing it. Timed steps are
 * split next and the settings file is read last, so a malformed flag is reported before that file
 * is touched. These later helpers print their own messages, and parseOptions just turns their
 * false into exit code 2.
 */
#include "app/options.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace gallop::app {

namespace {

// Splits "TEXT@SECONDS" at its last '@'. False when there is no '@', no text, or the time is
// not a number of seconds from 0 on.
bool parseTimedStep(const std::string& arg, TimedStep& out) {
  // The last '@' divides the two parts, so the text may hold one itself: "a@b@2" gives text "a@b"
  // at 2 seconds.
  const size_t at = arg.rfind('@');
  if (at == std::string::npos || at == 0 || at + 1 >= arg.size()) return false;
  const std::string time = arg.substr(at + 1);
  size_t used = 0;
  double seconds = 0;
  // std::stod throws both for text that is no number and for one too large for a double; either
  // counts as a malformed step.
  try {
    seconds = std::stod(time, &used);
  } catch (const std::exception&) {
    return false;
  }
  // stod stops at the first character it cannot use, so "1.5s" has used 3 of 4 characters and is
  // refused. The negated comparison also turns away NaN, and the upper bound turns away infinity.
  if (used != time.size() || !(seconds >= 0.0) || seconds > 1e7) return false;
  out.text = arg.substr(0, at);
  out.at = seconds;
  return true;
}

// Appends the steps in command-line order and stops at the first bad one, with the message already
// printed; steps before it stay in out.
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

template <class T>
std::string parseNumber(std::string_view flag, const std::string& text, T min, T max, T& out) {
  auto range = [&] {
    std::ostringstream r;
    // With the default six digits a bound of 1e7 would print as 1e+07; twelve digits show it as
    // 10000000.
    r << std::setprecision(12) << min << " to " << max;
    return r.str();
  };
  const std::string what = std::is_integral_v<T> ? "a whole number" : "a number";
  const std::string head = std::string(flag) + ": '" + text + "' ";
  T value{};
  const char* first = text.data();
  const char* last = text.data() + text.size();
  std::from_chars_result r{};
  if constexpr (std::is_integral_v<T>) {
    // from_chars takes no minus sign for unsigned types, so without this test "-3" for --seed
    // would be called "not a whole number".
    if (std::is_unsigned_v<T> && !text.empty() && text[0] == '-')
      return head + "is negative (expected " + what + " from " + range() + ")";
    r = std::from_chars(first, last, value);
  } else {
    r = std::from_chars(first, last, value, std::chars_format::general);
  }
  // An overflowing number passes this test because from_chars still moves ptr past all its digits;
  // it is reported below as out of range. "1.5" for a whole number stops at the dot and fails
  // here.
  if (text.empty() || r.ptr != last ||
      (r.ec != std::errc() && r.ec != std::errc::result_out_of_range))
    return head + "is not " + what + " (expected " + range() + ")";
  if constexpr (!std::is_integral_v<T>) {
    // from_chars accepts "inf" and "nan", and NaN would slip through both comparisons below.
    if (!std::isfinite(value)) return head + "is not a finite number (expected " + range() + ")";
  }
  // On overflow value keeps its initial 0, which can lie inside min..max (as for --seed), so the
  // error code has to be tested as well.
  if (r.ec == std::errc::result_out_of_range || value < min || value > max)
    return head + "is out of range (expected " + range() + ")";
  // Written only once every check has passed, so a refused value leaves the caller's default in
  // place.
  out = value;
  return {};
}

// The template's body is in this source file and the header only declares it, so a flag of another
// number type needs its own line here to link.
template std::string parseNumber<int>(std::string_view, const std::string&, int, int, int&);
template std::string parseNumber<long>(std::string_view, const std::string&, long, long, long&);
template std::string parseNumber<double>(std::string_view, const std::string&, double, double,
                                         double&);
template std::string parseNumber<std::uint64_t>(std::string_view, const std::string&, std::uint64_t,
                                                std::uint64_t, std::uint64_t&);

// Reads --settings, or the default settings file when there is one; false (with the message
// printed) when the file cannot be used.
static bool readSettings(Options& o) {
  std::filesystem::path settingsFile = o.settingsPath;
  const bool explicitSettings = !o.settingsPath.empty();
  if (!explicitSettings) settingsFile = defaultSettingsPath();
  std::error_code ec;
  // A default file that is not there is no error: the built-in Settings values stay. A path given
  // with --settings skips this test and goes straight to loadSettings.
  if (!explicitSettings && !std::filesystem::exists(settingsFile, ec)) return true;
  std::string error;
  auto s = loadSettings(settingsFile, error);
  if (!s) {
    std::cerr << "gallop: " << error << "\n";
    return false;
  }
  o.settings = *s;
  return true;
}

int parseOptions(int argc, char** argv, Options& o) {
  CLI::App cli{"Gallop: a 3D horse race. Jump the obstacles, grab the boosters, beat five rivals."};
  // Numbers are taken as text and checked here, so every message names the flag and the value.
  std::string fps, seconds, frames, seed, screenshotAt, width, height, races;
  cli.add_option("--scene", o.scene, "scene to start, by name or build index (default: 0)");
  cli.add_flag("--headless", o.headless, "no window or audio device; a simulated display");
  cli.add_option("--fps", fps,
                 "simulated display rate when headless (the game steps 60 times a second)");
  cli.add_flag("--autopilot", o.autopilot, "a bot plays the player's horse");
  cli.add_option("--seconds", seconds, "stop after this many seconds");
  cli.add_option("--frames", frames, "stop after this many frames");
  cli.add_option("--seed", seed, "seed for the random source, 0 or more (replayable runs)");
  cli.add_option("--prefs", o.prefsPath, "preferences file (default: per-user data folder)");
  cli.add_option("--report", o.reportPath, "write a JSON report at exit to PATH, or - for stdout");
  cli.add_option("--screenshot", o.screenshotPath, "write a PNG screenshot to PATH");
  cli.add_option("--screenshot-at", screenshotAt, "seconds after start for --screenshot");
  cli.add_option("--settings", o.settingsPath, "settings file (JSON)");
  cli.add_option("--width", width, "window width");
  cli.add_option("--height", height, "window height");
  cli.add_flag("--fullscreen", o.fullscreen, "start fullscreen");
  cli.add_flag("--uncapped", o.uncapped,
               "no vsync or frame pacing: frames run back to back (to measure throughput)");
  std::vector<std::string> presses, typing, swipes;
  // take_all keeps the value of every repeat, and allow_extra_args(false) limits each --press to
  // one value, so the vector does not swallow the arguments after it.
  cli.add_option("--press", presses,
                 "tap the visible control with this name or label at SECONDS (NAME@SECONDS)")
      ->take_all()
      ->allow_extra_args(false);
  cli.add_option("--swipe", swipes,
                 "swipe left across the visible object with this name at SECONDS (NAME@SECONDS)")
      ->take_all()
      ->allow_extra_args(false);
  cli.add_option("--type", typing, "type TEXT into the focused field at SECONDS (TEXT@SECONDS)")
      ->take_all()
      ->allow_extra_args(false);
  // This flag and --jobs are bound as numbers, so CLI11 checks their ranges and a bad value
  // arrives as a ParseError. The lower bound of 1 leaves 0 to mean that the flag was not given.
  cli.add_option("--simulate", o.simulate,
                 "run N seeded autopilot races per track (seeds 1..N) headless, print the figures")
      ->check(CLI::Range(1L, 10000000L));
  cli.add_option("--jobs", o.jobs, "worker processes for --simulate (default: one per core)")
      ->check(CLI::Range(1, 1024));
  cli.add_flag("--debug-draw", o.debugDraw,
               "start with the debug overlay shown: markers, waypoints, colliders (F3 toggles)");
  cli.add_flag("--verbose", o.verbose, "show the info lines of the log on the console too");
  cli.add_option("--races", races,
                 "with --autopilot: race this many times, RACE AGAIN after each finish and "
                 "HOME every tenth");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return cli.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << "gallop: " << e.what() << "\n(run gallop --help for the flags)\n";
    return 2;
  }
  std::string error;
  // Keeps the first error and skips the later checks. A flag left out has empty text, so its
  // default stands. min, max and out must share one type for parseNumber to deduce T, hence 0L for
  // --frames and 0.0 for --seconds.
  auto check = [&](const char* flag, const std::string& text, auto min, auto max, auto& out) {
    if (error.empty() && !text.empty()) error = parseNumber(flag, text, min, max, out);
  };
  check("--fps", fps, 1, 1000, o.fps);
  check("--seconds", seconds, 0.0, 1e7, o.seconds);
  check("--frames", frames, 0L, 1000000000L, o.frames);
  // Held apart from o.seed so that --seed 0 differs from no seed at all, where run seeds from the
  // system clock.
  std::uint64_t seedValue = 0;
  check("--seed", seed, std::uint64_t{0}, std::numeric_limits<std::uint64_t>::max(), seedValue);
  check("--screenshot-at", screenshotAt, 0.0, 1e6, o.screenshotAt);
  check("--width", width, 160, 16384, o.width);
  check("--height", height, 120, 16384, o.height);
  check("--races", races, 1, 1000000, o.races);
  if (error.empty() && o.headless && !o.screenshotPath.empty())
    error = "--screenshot: a headless run draws nothing to capture (drop --headless, and use "
            "SDL_VIDEODRIVER=offscreen without a display)";
  if (error.empty() && !races.empty() && !o.autopilot)
    error = "--races: races run one after another only with --autopilot";
  if (!error.empty()) {
    std::cerr << "gallop: " << error << "\n(run gallop --help for the flags)\n";
    return 2;
  }
  if (!seed.empty()) o.seed = seedValue;
  if (!parseTimedSteps(presses, "--press", o.presses) ||
      !parseTimedSteps(typing, "--type", o.typing) || !parseTimedSteps(swipes, "--swipe", o.swipes))
    return 2;

  return readSettings(o) ? -1 : 2;
}

} // namespace gallop::app
