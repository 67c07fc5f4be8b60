// The gallop binary end to end: headless autopilot races report what ARCHITECTURE promises,
// and bad flags or settings exit with code 2 and a message.

#include "tests/scenes/binary_run.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Result = gallop::test::BinaryResult;

// Runs the binary with arguments (already shell-quoted) and captures stdout and stderr; with
// `whole`, `args` is the whole command line.
Result run(const std::string& args, bool whole = false) {
  return gallop::test::runCommand((whole ? args : std::string(GALLOP_BINARY) + " " + args) +
                                  " 2>&1");
}

std::filesystem::path tempDir() {
  auto d = std::filesystem::temp_directory_path() / ("gallop-bin-" + std::to_string(::getpid()));
  std::filesystem::create_directories(d);
  return d;
}

} // namespace

TEST(GallopBinary, HeadlessAutopilotRaceReportsAFinishedRace) {
  auto dir = tempDir();
  auto report = dir / "report.json";
  auto prefs = dir / "prefs.json";
  Result r = run("--headless --scene sand --autopilot --seed 1 --seconds 120 --prefs " +
                 prefs.string() + " --report " + report.string());
  ASSERT_EQ(r.code, 0) << r.out;
  std::ifstream in(report);
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  ASSERT_FALSE(j.is_discarded());
  EXPECT_EQ(j["scene"], "sand");
  EXPECT_EQ(j["build_index"], 2);
  EXPECT_EQ(j["outcome"], "finished");
  auto panels = j["panels"];
  EXPECT_NE(std::find(panels.begin(), panels.end(), "PanelSuccess"), panels.end());
  ASSERT_EQ(j["horses"].size(), 6u);
  for (const auto& h : j["horses"]) {
    for (const char* key : {"slot", "name", "state", "position", "distance_to_target", "jumps",
                            "boosters", "waypoint", "place", "finish_time", "dust"})
      EXPECT_TRUE(h.contains(key)) << key;
  }
  EXPECT_EQ(j["horses"][0]["state"], "finished");
  EXPECT_EQ(j["placed"]["Enemy"], 6);
  EXPECT_EQ(j["placed"]["Boost"], 7);
  // The stored best position is the player's place, and it was saved to the file.
  int place = j["horses"][0]["place"];
  EXPECT_EQ(j["prefs"]["ints"]["sand"], place);
  bool distanceShown = false;
  for (const auto& t : j["texts"])
    if (t["object"] == "TextDistance" && t["text"] == "DISTANCE\n530m") distanceShown = true;
  EXPECT_TRUE(distanceShown);
  std::ifstream saved(prefs);
  nlohmann::json sj = nlohmann::json::parse(saved, nullptr, false);
  ASSERT_FALSE(sj.is_discarded()) << "preferences are saved at exit";
  EXPECT_EQ(sj["ints"]["sand"], place);
  std::filesystem::remove_all(dir);
}

// The report's countdown counts down at the gate and is null once the race runs; the player's
// horse throws up dust while it gallops.
TEST(GallopBinary, ReportsTheCountdownAndTheDust) {
  auto dir = tempDir();
  struct Case {
    const char* seconds;
    bool counting;
    bool dust;
  } cases[] = {{"1", true, false}, {"6", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    auto report = dir / "report.json";
    Result r =
        run(std::string("--headless --scene sand --autopilot --seed 1 --seconds ") + c.seconds +
            " --prefs " + (dir / "prefs.json").string() + " --report " + report.string());
    ASSERT_EQ(r.code, 0) << r.out;
    std::ifstream in(report);
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(j.is_discarded());
    ASSERT_TRUE(j.contains("countdown"));
    if (c.counting) {
      ASSERT_TRUE(j["countdown"].is_number());
      EXPECT_NEAR(j["countdown"].get<double>(), 2.0, 0.05);
    } else {
      EXPECT_TRUE(j["countdown"].is_null());
    }
    EXPECT_EQ(j["horses"][0]["dust"], c.dust);
  }
  std::filesystem::remove_all(dir);
}

// --fps is the display rate a headless run simulates: the race itself is the same.
TEST(GallopBinary, ReportsOfASeededRaceAgreeAt30And144Fps) {
  auto dir = tempDir();
  std::array<nlohmann::json, 2> reports;
  const std::array<int, 2> rates = {30, 144};
  for (size_t i = 0; i < rates.size(); ++i) {
    auto prefs = dir / ("prefs" + std::to_string(i) + ".json");
    auto report = dir / ("report" + std::to_string(i) + ".json");
    Result r = run("--headless --scene snow --autopilot --seed 4 --seconds 120 --fps " +
                   std::to_string(rates[i]) + " --prefs " + prefs.string() + " --report " +
                   report.string());
    ASSERT_EQ(r.code, 0) << r.out;
    std::ifstream in(report);
    reports[i] = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(reports[i].is_discarded()) << r.out;
  }
  EXPECT_EQ(reports[0]["frames"], 120 * 30);
  EXPECT_EQ(reports[1]["frames"], 120 * 144);
  EXPECT_EQ(reports[0]["outcome"], reports[1]["outcome"]);
  for (size_t h = 0; h < 6; ++h) {
    EXPECT_EQ(reports[0]["horses"][h]["place"], reports[1]["horses"][h]["place"]) << h;
    EXPECT_EQ(reports[0]["horses"][h]["finish_time"], reports[1]["horses"][h]["finish_time"]) << h;
  }
  std::filesystem::remove_all(dir);
}

TEST(GallopBinary, BadInputExitsWithCodeTwoAndAMessage) {
  auto dir = tempDir();
  auto bad = dir / "settings.json";
  std::ofstream(bad) << "{\"ads\": {\"publishingApp\": \"yes\"}}";
  auto broken = dir / "broken.json";
  std::ofstream(broken) << "{\"ads\": {}\n not json";
  std::ofstream(dir / "empty.json") << "";
  std::ofstream(dir / "large.json") << std::string(2 * 1024 * 1024, ' ');
  ASSERT_EQ(::mkfifo((dir / "pipe.json").c_str(), 0644), 0);
  std::filesystem::create_directories(dir / "folder.json");
  const std::string h = "--headless --prefs " + (dir / "prefs.json").string() + " ";
  struct Case {
    std::string args;
    std::string says;
  } cases[] = {
      {h + "--fps nine", "--fps: 'nine' is not a whole number"},
      {h + "--no-such-flag", "no-such-flag"},
      {h + "--frames -5", "--frames: '-5' is out of range"},
      {h + "--seconds abc", "--seconds: 'abc' is not a number"},
      {h + "--seconds nan", "--seconds: 'nan' is not a finite number"},
      {h + "--seed -1", "--seed: '-1' is negative"},
      {h + "--races 0 --autopilot", "--races: '0' is out of range"},
      {h + "--screenshot x.png", "--screenshot: a headless run draws nothing"},
      {h + "--report " + (dir / "no" / "r.json").string(), "--report: cannot write"},
      {h + "--report " + dir.string(), "--report: cannot write"},
      {h + "--settings " + bad.string(), "ads.publishingApp: expected true or false"},
      {h + "--settings " + broken.string(), "not valid JSON at line 2, column"},
      {h + "--settings " + (dir / "empty.json").string(), "empty"},
      {h + "--settings " + (dir / "missing.json").string(), "not found"},
      {h + "--settings " + (dir / "large.json").string(), "too large"},
      {h + "--settings " + (dir / "pipe.json").string(), "a named pipe, not a regular file"},
      {h + "--settings " + (dir / "folder.json").string(), "a folder, not a regular file"},
      {h + "--settings /dev/zero", "a device, not a regular file"},
      {h + "--scene nowhere", "unknown scene 'nowhere'"},
      {h + "--scene 9", "unknown scene '9'"},
  };
  for (const Case& c : cases) {
    Result r = run("timeout 20 " + std::string(GALLOP_BINARY) + " " + c.args, true);
    EXPECT_EQ(r.code, 2) << c.args << "\n" << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
    EXPECT_EQ(r.out.find("gallop:"), r.out.rfind("gallop:")) << "said once\n" << r.out;
    EXPECT_EQ(r.out.find("[gallop "), std::string::npos) << "and not logged again\n" << r.out;
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "prefs.json")) << "nothing ran, nothing saved";
  std::filesystem::remove_all(dir);
}

TEST(GallopBinary, RacesRunInOneProcessAndTheReportCountsThem) {
  auto dir = tempDir() / "races";
  std::filesystem::create_directories(dir);
  auto report = dir / "report.json";
  // Eleven races: ten RACE AGAIN or MENU presses, one of them through the main menu.
  Result r = run("--headless --scene sand --autopilot --races 11 --seed 2 --prefs " +
                 (dir / "prefs.json").string() + " --report " + report.string());
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.out.find("[gallop info]"), std::string::npos) << "info lines need --verbose";
  std::ifstream in(report);
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  ASSERT_FALSE(j.is_discarded());
  EXPECT_EQ(j["races"], 11);
  EXPECT_EQ(j["outcome"], "finished");
  std::filesystem::remove_all(dir);
}

TEST(GallopBinary, AFailedFinalSaveExitsWithCodeOne) {
  auto dir = tempDir() / "unsaved";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "blocker") << "a file where the prefs folder should be";
  Result r = run("--headless --scene sand --autopilot --seed 1 --seconds 120 --prefs " +
                 (dir / "blocker" / "prefs.json").string());
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_NE(r.out.find("final save failed"), std::string::npos) << r.out;
  std::filesystem::remove_all(dir);
}

// The report's peak memory is the game's own, not the peak of the process that started it.
TEST(GallopBinary, PeakMemoryLeavesOutTheLauncher) {
  auto dir = tempDir() / "rss";
  std::filesystem::create_directories(dir);
  auto report = dir / "report.json";
  std::vector<char> ballast(400u << 20);
  for (size_t i = 0; i < ballast.size(); i += 4096)
    ballast[i] = 1; // resident in the launcher, and so in the forked child before exec
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const std::string prefs = (dir / "prefs.json").string(), out = report.string();
    ::execl(GALLOP_BINARY, GALLOP_BINARY, "--headless", "--frames", "10", "--prefs", prefs.c_str(),
            "--report", out.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::ifstream in(report);
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  ASSERT_FALSE(j.is_discarded());
  EXPECT_LT(j["peak_rss_mb"].get<double>(), 300.0) << "the launcher held 400 MB";
  EXPECT_GT(j["peak_rss_mb"].get<double>(), 1.0);
  std::filesystem::remove_all(dir);
}

// A windowed run reports its start-up stages: the splash is its own first frame; a run
// that starts in another scene shows a loading frame first and prepares the scene behind
// it, and then runs that scene as usual, paced or (--uncapped) frame after frame.
TEST(GallopBinary, WindowedRunsReportTheirStartUpStages) {
  auto dir = tempDir() / "startup";
  std::filesystem::create_directories(dir);
  struct Case {
    const char* args;
    const char* scene;
    bool loadingFrame;
  };
  for (const Case& c : {Case{"", "splash", false}, Case{"--scene sand --autopilot", "sand", true},
                        Case{"--scene MainMenu", "MainMenu", true},
                        Case{"--scene sand --autopilot --uncapped", "sand", true}}) {
    SCOPED_TRACE(c.args);
    auto report = dir / "report.json";
    Result r = run("env SDL_VIDEODRIVER=offscreen " + std::string(GALLOP_BINARY) + " " + c.args +
                       " --frames 8 --report " + report.string() + " --prefs " +
                       (dir / "prefs.json").string(),
                   true);
    ASSERT_EQ(r.code, 0) << r.out;
    std::ifstream in(report);
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(j.is_discarded());
    EXPECT_EQ(j["loads"], nlohmann::json::array({c.scene})) << "the loading frame is no scene";
    EXPECT_EQ(j["frames"], 8);
    // The offscreen driver's swaps never wait, so a run is paced unless it asked not to be.
    const bool uncapped = std::string(c.args).find("--uncapped") != std::string::npos;
    EXPECT_EQ(j["render"]["pace_ms"].get<double>() > 0.0, !uncapped);
    const nlohmann::json& s = j["startup"];
    for (const char* stage :
         {"options", "engine", "prefs_and_adverts", "window", "window_video", "window_context",
          "window_renderer", "first_scene", "first_frame", "warm_up"}) {
      ASSERT_TRUE(s.contains(stage)) << stage;
      EXPECT_GE(s[stage].get<double>(), 0.0) << stage;
    }
    EXPECT_LE(s["window_context"].get<double>(), s["window"].get<double>());
    EXPECT_EQ(s["warm_up"].get<double>() > 0.0, c.loadingFrame);
    // The first frame comes after the stages that precede it (the scene's build, behind a
    // loading frame, does not).
    double before = s["options"].get<double>() + s["engine"].get<double>() +
                    s["prefs_and_adverts"].get<double>() + s["window"].get<double>() +
                    s["first_frame"].get<double>();
    if (!c.loadingFrame) before += s["first_scene"].get<double>();
    EXPECT_GE(j["first_frame_ms"].get<double>() + 0.1, before);
  }
  std::filesystem::remove_all(dir);
}

// The sound device is opened the first time there is something to hear: a game with its sound
// switched off (the default) never loads the mixer, and one with its music on opens it.
TEST(GallopBinary, TheSoundDeviceOpensOnlyWhenSomethingIsHeard) {
  auto dir = tempDir() / "sound";
  std::filesystem::create_directories(dir);
  for (bool on : {false, true}) {
    SCOPED_TRACE(on ? "music on" : "sound off");
    const auto prefs = dir / (on ? "on.json" : "off.json");
    if (on)
      std::ofstream(prefs) << R"({"format": 1, "ints": {"music": 1, "sound": 1},)"
                           << R"( "strings": {"MusicOn": "True", "SoundOn": "True"}})";
    auto report = dir / "report.json";
    Result r = run("env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " +
                       std::string(GALLOP_BINARY) + " --scene MainMenu --frames 20 --verbose" +
                       " --report " + report.string() + " --prefs " + prefs.string(),
                   true);
    ASSERT_EQ(r.code, 0) << r.out;
    // The device logs how it opened, or that there is none; either way it was asked for.
    const bool asked = r.out.find("audio: 44100 Hz") != std::string::npos ||
                       r.out.find("audio: no sound") != std::string::npos;
    EXPECT_EQ(asked, on) << r.out;
    std::ifstream in(report);
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(j.is_discarded());
    EXPECT_EQ(j["music_playing"], on);
  }
  std::filesystem::remove_all(dir);
}

// A window wanted where there is no display is an error, not an invisible game; a window
// whose swaps do not wait is paced.
TEST(GallopBinary, NoDisplayIsAnErrorAndAnOffscreenWindowIsPaced) {
  auto dir = tempDir() / "display";
  std::filesystem::create_directories(dir);
  const std::string prefs = " --prefs " + (dir / "prefs.json").string();
  Result none = run("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " +
                        std::string(GALLOP_BINARY) + " --frames 5" + prefs,
                    true);
  EXPECT_EQ(none.code, 2) << none.out;
  EXPECT_NE(none.out.find("no display: set DISPLAY, or use --headless or SDL_VIDEODRIVER=offscreen "
                          "for screenshots"),
            std::string::npos)
      << none.out;

  auto report = dir / "report.json";
  Result off = run("env SDL_VIDEODRIVER=offscreen " + std::string(GALLOP_BINARY) +
                       " --frames 5 --report " + report.string() + prefs,
                   true);
  ASSERT_EQ(off.code, 0) << off.out;
  std::ifstream in(report);
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  ASSERT_FALSE(j.is_discarded());
  EXPECT_GT(j["render"]["pace_ms"].get<double>(), 0.0);
  std::filesystem::remove_all(dir);
}

// A headless run and the simulator load none of the window's libraries; a windowed run (the
// default) loads them before the game starts.
TEST(GallopBinary, OnlyRunsThatMayOpenAWindowLoadItsLibraries) {
  auto dir = tempDir() / "libraries";
  std::filesystem::create_directories(dir);
  const std::string prefs = " --prefs " + (dir / "prefs.json").string();
  const std::string bin = std::string(GALLOP_BINARY);
  const struct {
    std::string args;
    bool loadsSdl;
  } cases[] = {
      {" --headless --scene sand --frames 5" + prefs, false},
      {" --simulate 1 --scene sand --jobs 1", false},
      {" --frames 5" + prefs, true},
  };
  for (const auto& c : cases) {
    Result r = run("env LD_DEBUG=libs SDL_VIDEODRIVER=offscreen " + bin + c.args, true);
    EXPECT_EQ(r.code, 0) << c.args << "\n" << r.out.substr(0, 2000);
    EXPECT_EQ(r.out.find("libSDL2-2.0.so") != std::string::npos, c.loadsSdl) << c.args;
  }
  std::filesystem::remove_all(dir);
}
