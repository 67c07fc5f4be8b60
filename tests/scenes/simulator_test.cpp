// The race simulator end to end: its figures do not depend on the number of workers, and
// every race is counted once. Also the start-up figures of a headless run's report.

#include "tests/scenes/binary_run.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

using gallop::test::BinaryResult;

// Runs the binary and keeps its standard output only (the JSON report).
BinaryResult run(const std::string& args) {
  return gallop::test::runCommand(std::string(GALLOP_BINARY) + " " + args + " 2>/dev/null");
}

} // namespace

TEST(Simulator, FiguresAreTheSameForAnyNumberOfWorkersAndCountEveryRace) {
  const BinaryResult one = run("--simulate 4 --scene sand --jobs 1 --report -");
  const BinaryResult three = run("--simulate 4 --scene sand --jobs 3 --report -");
  ASSERT_EQ(one.code, 0);
  ASSERT_EQ(three.code, 0);
  EXPECT_EQ(one.out, three.out);

  nlohmann::json j = nlohmann::json::parse(one.out, nullptr, false);
  ASSERT_FALSE(j.is_discarded()) << one.out;
  ASSERT_EQ(j["tracks"].size(), 1u);
  const auto& sand = j["tracks"][0];
  EXPECT_EQ(sand["scene"], "sand");
  EXPECT_EQ(sand["races"], 4);
  long placed = sand["unplaced"];
  for (long n : sand["places"])
    placed += n;
  EXPECT_EQ(placed, 4) << "every race has a place or none";
  for (const auto& rival : sand["rivals"]) {
    long counted = rival["unplaced"];
    for (long n : rival["places"])
      counted += n;
    EXPECT_EQ(counted, 4);
  }
}

TEST(Simulator, RefusesWhatIsNotATrack) {
  EXPECT_EQ(run("--simulate 2 --scene MainMenu").code, 2);
  EXPECT_EQ(run("--simulate 0").code, 2);
  EXPECT_EQ(run("--simulate 2 --jobs 0").code, 2);
}

TEST(StartupReport, HeadlessRunsReportTheirStagesAndNoFirstFrame) {
  const BinaryResult r =
      run("--headless --scene sand --frames 5 --prefs /dev/null/none --report -");
  nlohmann::json j = nlohmann::json::parse(r.out, nullptr, false);
  ASSERT_FALSE(j.is_discarded()) << r.out;
  EXPECT_TRUE(j["first_frame_ms"].is_null());
  ASSERT_TRUE(j["startup"].is_object());
  for (const char* stage : {"options", "engine", "prefs_and_adverts", "first_scene"}) {
    ASSERT_TRUE(j["startup"].contains(stage)) << stage;
    EXPECT_GE(j["startup"][stage].get<double>(), 0.0) << stage;
  }
}
