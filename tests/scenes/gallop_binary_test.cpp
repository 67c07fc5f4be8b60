// The gallop binary end to end: headless autopilot races report what ARCHITECTURE promises,
// and bad flags or settings exit with code 2 and a message.

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

namespace {

struct Result {
  int code = -1;
  std::string out;
};

// Runs the binary with arguments (already shell-quoted) and captures stdout and stderr.
Result run(const std::string& args) {
  std::string cmd = std::string(GALLOP_BINARY) + " " + args + " 2>&1";
  Result r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf{};
  while (size_t n = fread(buf.data(), 1, buf.size(), p))
    r.out.append(buf.data(), n);
  int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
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
                            "boosters", "waypoint", "place", "finish_time"})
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
  std::ofstream(broken) << "{not json";
  struct Case {
    std::string args;
    const char* says;
  } cases[] = {
      {"--headless --fps nine", "fps"},
      {"--headless --no-such-flag", "no-such-flag"},
      {"--headless --frames -5", "frames"},
      {"--headless --settings " + bad.string(), "publishingApp"},
      {"--headless --settings " + broken.string(), "JSON"},
      {"--headless --settings " + (dir / "missing.json").string(), "cannot read"},
      {"--headless --scene nowhere", "unknown scene"},
  };
  for (const Case& c : cases) {
    Result r = run(c.args);
    EXPECT_EQ(r.code, 2) << c.args << "\n" << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
  }
  std::filesystem::remove_all(dir);
}
