/*
 * Checks a key-value store of ints and strings, first in memory and then on disk, where a main
 * file is accompanied by a backup, a lock, temporary files and numbered `.corrupt-` copies. Most
 * file tests follow one path: set values, save, damage or move something, then open the same path
 * with a new Prefs and compare both values and raw bytes. The rule behind them is that no bytes
 * are lost, whatever is found at the path. Two tests fork a child process, to kill it during a
 * save or to let it hold the store while the parent tries to use it.
 */
#include "engine/core/log.h"
#include "engine/prefs/prefs.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace gallop;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes exactly as they are on disk. A file that cannot be opened reads as
// an empty string, not as an error.
std::string readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Replaces whatever the file held. The stream closes on return, so a store opened on the next line
// sees all the bytes; the folder has to exist already.
void writeBytes(const fs::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The suffix follows the whole file name, as in prefs.json.corrupt-1, and the numbers start at 1.
fs::path aside(const fs::path& file, int n) {
  return fs::path(file.string() + ".corrupt-" + std::to_string(n));
}

fs::path backupOf(const fs::path& file) { return fs::path(file.string() + ".bak"); }

// Every file in the folder, by name.
std::vector<std::string> listing(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration comes in no particular order, and callers compare the whole list.
  std::sort(names.begin(), names.end());
  return names;
}

// A fresh folder per test, removed afterwards.
class PrefsFile : public ::testing::Test {
protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    // Names of parameterised tests contain slashes, which would otherwise turn into nested
    // folders.
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    // The process id keeps test programs that run at the same time out of each other's folders.
    dir_ = fs::path(::testing::TempDir()) / ("gallop-prefs-" + std::to_string(::getpid())) / name;
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    file_ = dir_ / "prefs.json";
  }
  // Removes the folder of the whole process, not just this test's; tests within one process run
  // one after another, so no other is using it. Forked children end by `_exit` or a kill and never
  // get here.
  void TearDown() override { fs::remove_all(dir_.parent_path()); }

  fs::path dir_;
  fs::path file_;
};

} // namespace

TEST(PrefsValues, TypedReadsDefaultsAndTypeMismatch) {
  Prefs p;
  EXPECT_FALSE(p.dirty());
  p.setInt("sand", 4);
  p.setString("player0name", "Ada");
  p.setInt("neg", -7);
  EXPECT_TRUE(p.dirty());

  struct Case {
    const char* key;
    int intDefault;
    int wantInt;
    const char* stringDefault;
    const char* wantString;
  };
  const Case cases[] = {
      {"sand", 9, 4, "d", "d"},                 // an int read as a string yields the default
      {"neg", 9, -7, "", ""},                   // the empty default
      {"player0name", 9, 9, "player 0", "Ada"}, // a string read as an int yields the default
      {"missing", -1, -1, "player 3", "player 3"},
      {"Sand", 0, 0, "x", "x"}, // keys are case-sensitive
  };
  // Each key is read as both types, so a row also shows what the reader of the wrong type gets:
  // its own default, not a converted value.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(p.getInt(c.key, c.intDefault), c.wantInt);
    EXPECT_EQ(p.getString(c.key, c.stringDefault), c.wantString);
  }
  EXPECT_EQ(p.getInt("missing"), 0);
  EXPECT_EQ(p.getString("missing"), "");

  // A write of the other type replaces the value entirely.
  p.setString("sand", "four");
  EXPECT_EQ(p.getInt("sand", -1), -1);
  EXPECT_EQ(p.getString("sand"), "four");
  p.setInt("player0name", 1);
  EXPECT_EQ(p.getString("player0name", "none"), "none");
  EXPECT_EQ(p.getInt("player0name"), 1);

  // A store without a file saves to memory only; rewriting a held value changes nothing.
  EXPECT_TRUE(p.save());
  EXPECT_FALSE(p.dirty());
  p.setInt("player0name", 1);
  p.setString("sand", "four");
  EXPECT_FALSE(p.dirty());
  // With no file to read, loading must leave the held values as they are instead of emptying the
  // store.
  EXPECT_TRUE(p.load());
  EXPECT_EQ(p.getString("sand"), "four");

  p.deleteAll();
  // Clearing counts as a change, so the next save would write the empty store out.
  EXPECT_TRUE(p.dirty());
  EXPECT_TRUE(p.values().empty());
  EXPECT_FALSE(p.has("sand"));
  EXPECT_EQ(p.getInt("neg", 3), 3);
}

TEST_F(PrefsFile, RoundTripThroughAFolderThatDoesNotExistYet) {
  const fs::path file = dir_ / "deep" / "er" / "prefs.json";
  Prefs out(file);
  EXPECT_TRUE(out.load()) << "no file yet is a fresh store";
  // The two ends of the int range have to pass through the JSON text without being rounded or
  // refused.
  out.setInt("max", INT_MAX);
  out.setInt("min", INT_MIN);
  out.setInt("zero", 0);
  out.setString("empty", "");
  // Quotes and a line break need escaping in JSON, and the other letters take several bytes in
  // UTF-8.
  out.setString("player1name", "Åsa \"the\" 馬\nline two");
  out.setString("with space", "x");
  out.setString("", "empty key");
  ASSERT_TRUE(out.save());
  EXPECT_FALSE(out.dirty());

  Prefs in(file);
  ASSERT_TRUE(in.load());
  EXPECT_EQ(in.values(), out.values());
  EXPECT_FALSE(in.dirty());

  // The on-disk form other tools may read.
  auto doc = nlohmann::json::parse(readBytes(file));
  EXPECT_EQ(doc["format"], 1);
  EXPECT_EQ(doc["ints"]["min"], INT_MIN);
  EXPECT_EQ(doc["strings"]["empty"], "");
  EXPECT_EQ(listing(file.parent_path()),
            (std::vector<std::string>{"prefs.json", "prefs.json.lock"}))
      << "no temporary or backup file after the first save, only the lock";
}

TEST_F(PrefsFile, PreviousFileBecomesTheBackupAndServesWhenTheFileIsBroken) {
  Prefs p(file_);
  p.setInt("sand", 3);
  ASSERT_TRUE(p.save());
  p.setInt("sand", 1);
  ASSERT_TRUE(p.save());
  {
    Prefs bak(backupOf(file_));
    ASSERT_TRUE(bak.load());
    EXPECT_EQ(bak.getInt("sand"), 3) << "the backup holds the store before the last save";
  }

  const std::string garbage = "{\"format\": 1, \"ints\": {\"sand\": 1"; // cut off mid-write
  writeBytes(file_, garbage);
  LogCapture log;
  Prefs q(file_);
  EXPECT_TRUE(q.load());
  // The value comes from the backup: the broken file was last saved with 1, the save before it
  // with 3.
  EXPECT_EQ(q.getInt("sand"), 3);
  EXPECT_TRUE(q.dirty()) << "the restored store is written back at the next save point";
  EXPECT_TRUE(log.contains("prefs.json.corrupt-1"));
  EXPECT_TRUE(log.contains("backup"));
  EXPECT_EQ(readBytes(aside(file_, 1)), garbage);

  ASSERT_TRUE(q.save());
  Prefs r(file_);
  ASSERT_TRUE(r.load());
  EXPECT_EQ(r.getInt("sand"), 3);
  EXPECT_EQ(readBytes(aside(file_, 1)), garbage) << "the broken file outlives later saves";

  // With the main file gone altogether the backup serves as well.
  fs::remove(file_);
  Prefs s(file_);
  EXPECT_TRUE(s.load());
  EXPECT_EQ(s.getInt("sand"), 3);
}

// Files that are not a store: each is set aside intact and the store starts from defaults.
class PrefsBrokenFile : public PrefsFile, public ::testing::WithParamInterface<std::string> {};

TEST_P(PrefsBrokenFile, IsSetAsideIntactAndDefaultsFollow) {
  const std::string bytes = GetParam();
  writeBytes(file_, bytes);
  LogCapture log;
  Prefs p(file_);
  // False means that a file was there but nothing could be restored from it. A missing file, by
  // contrast, loads as true.
  EXPECT_FALSE(p.load());
  EXPECT_TRUE(p.values().empty());
  EXPECT_EQ(p.getInt("sand", 0), 0);
  // The broken file is moved, not copied, which leaves the path free for the save below.
  EXPECT_FALSE(fs::exists(file_));
  EXPECT_EQ(readBytes(aside(file_, 1)), bytes);
  EXPECT_TRUE(log.contains("prefs.json.corrupt-1")) << "the log says where the file went";

  p.setInt("sand", 2);
  ASSERT_TRUE(p.save());
  Prefs q(file_);
  ASSERT_TRUE(q.load());
  EXPECT_EQ(q.getInt("sand"), 2);
  EXPECT_EQ(readBytes(aside(file_, 1)), bytes);
}

// These fail as a whole: a missing, unknown or wrongly typed format, a section that is not an
// object, bytes that are not UTF-8. Single bad values inside a sound file are only skipped, as a
// later test shows. The last string is given its length because a plain literal would end at its
// first zero byte.
INSTANTIATE_TEST_SUITE_P(
    Contents, PrefsBrokenFile,
    ::testing::Values(std::string(""), std::string("not json at all"), std::string("{"),
                      std::string("[1, 2, 3]"), std::string("{\"ints\": {\"sand\": 1}}"),
                      std::string("{\"format\": 2, \"ints\": {\"sand\": 1}}"),
                      std::string("{\"format\": \"1\"}"), std::string("{\"format\": 1.5}"),
                      std::string("{\"format\": 1, \"ints\": [1]}"),
                      std::string("{\"format\": 1, \"strings\": \"Ada\"}"),
                      std::string("{\"format\": 1, \"strings\": {\"n\": \"\xff\xfe\"}}"),
                      std::string("\0\0\0\0", 4)));

TEST_F(PrefsFile, SettingAsideNeverReplacesAnEarlierCorruptFile) {
  writeBytes(aside(file_, 1), "first");
  writeBytes(aside(file_, 2), "second");
  writeBytes(file_, "third");
  writeBytes(backupOf(file_), "fourth");
  // Numbers 1 and 2 are taken, so the file gets 3. The backup is tried next, turns out broken as
  // well, and is numbered on its own from 1.
  Prefs p(file_);
  EXPECT_FALSE(p.load()) << "neither the file nor its backup is readable";
  EXPECT_EQ(readBytes(aside(file_, 1)), "first");
  EXPECT_EQ(readBytes(aside(file_, 2)), "second");
  EXPECT_EQ(readBytes(aside(file_, 3)), "third");
  EXPECT_EQ(readBytes(fs::path(backupOf(file_).string() + ".corrupt-1")), "fourth");
}

TEST_F(PrefsFile, BadValuesAreSkippedAndTheOriginalIsKept) {
  // Each bad entry fails in its own way. 4294967296 is 2 to the 32nd and -2147483649 is one below
  // the smallest int, so neither fits. The string "sand" repeats a key that the ints already hold,
  // and the int wins.
  const std::string bytes = R"({"format": 1,
    "ints": {"sand": 2, "frac": 1.5, "nul": null, "obj": {"a": 1}, "text": "3",
             "big": 4294967296, "low": -2147483649, "flag": true,
             "huge": 99999999999999999999},
    "strings": {"player0name": "Ada", "num": 5, "list": ["a"], "sand": "dup"},
    "future": {"whatever": 1}})";
  writeBytes(file_, bytes);
  LogCapture log;
  Prefs p(file_);
  EXPECT_TRUE(p.load());
  EXPECT_EQ(p.getInt("sand"), 2);
  EXPECT_EQ(p.getString("player0name"), "Ada");
  EXPECT_EQ(p.values().size(), 2u);
  // The quotes around each key stop it from matching part of another word. "sand" needs its
  // section named as well, since only the string of that name is skipped.
  for (const char* key : {"\"frac\"", "\"nul\"", "\"obj\"", "\"text\"", "\"big\"", "\"low\"",
                          "\"flag\"", "\"num\"", "\"list\"", "strings \"sand\""}) {
    EXPECT_TRUE(log.contains(key)) << key << " is named in the warning";
  }
  EXPECT_TRUE(log.contains("\"huge\" (outside the 32-bit range)"))
      << "a whole number past 64 bits is not called fractional";
  EXPECT_EQ(readBytes(file_), bytes) << "loading never rewrites the file";
  // Here the file is copied aside and also stays in place, because it still serves as the store.
  EXPECT_EQ(readBytes(aside(file_, 1)), bytes);

  ASSERT_TRUE(p.save());
  EXPECT_EQ(readBytes(aside(file_, 1)), bytes) << "what was skipped survives the save";
  EXPECT_FALSE(fs::exists(aside(file_, 2))) << "the original is kept once, not at every save";
}

TEST_F(PrefsFile, SaveSetsAsideABrokenFileInsteadOfBackingItUp) {
  Prefs p(file_);
  p.setInt("sand", 5);
  ASSERT_TRUE(p.save());
  p.setInt("sand", 4);
  ASSERT_TRUE(p.save()); // backup: sand 5

  // Something else scribbles over the file between our saves.
  writeBytes(file_, "scribble");
  p.setInt("sand", 3);
  ASSERT_TRUE(p.save());
  // A save has to look at the present file before turning it into the backup. The scribble goes
  // aside and the backup keeps 5; the store with 4 was already lost when the scribble replaced it.
  EXPECT_EQ(readBytes(aside(file_, 1)), "scribble");
  Prefs bak(backupOf(file_));
  ASSERT_TRUE(bak.load());
  EXPECT_EQ(bak.getInt("sand"), 5) << "a broken file never becomes the backup";
  Prefs q(file_);
  ASSERT_TRUE(q.load());
  EXPECT_EQ(q.getInt("sand"), 3);
}

TEST_F(PrefsFile, FailuresAreReportedAndNothingIsLost) {
  LogCapture log;
  {
    // The folder cannot be created: a file sits where it should be.
    writeBytes(dir_ / "blocker", "keep me");
    // The path runs through a plain file, so its folder cannot be made and the save has to fail
    // without touching that file.
    Prefs p(dir_ / "blocker" / "prefs.json");
    p.setInt("sand", 1);
    EXPECT_FALSE(p.save());
    EXPECT_TRUE(p.dirty()) << "a failed save leaves the changes pending";
    EXPECT_EQ(readBytes(dir_ / "blocker"), "keep me");
  }
  {
    // A folder sits at the file's path: it is neither moved nor replaced, and the run does
    // not save (it says so at load).
    fs::create_directories(file_ / "inside");
    Prefs p(file_);
    EXPECT_FALSE(p.load());
    EXPECT_FALSE(p.saving());
    p.setInt("sand", 1);
    // Once `saving()` is false a save reports success though nothing is written, so callers do not
    // treat every save point of such a run as a new failure.
    EXPECT_TRUE(p.save());
    EXPECT_TRUE(fs::is_directory(file_ / "inside"));
    EXPECT_FALSE(fs::exists(aside(file_, 1)));
    EXPECT_TRUE(log.contains("this run does not save"));
  }
  {
    // Something in the way of the save itself (not there at load).
    fs::path other = dir_ / "other.json";
    Prefs p(other);
    EXPECT_TRUE(p.load());
    // The folder appears after a good load, so saving is still switched on and this save is a real
    // failure. That is why it answers false where the block above got true.
    fs::create_directories(other / "inside");
    p.setInt("sand", 1);
    EXPECT_FALSE(p.save());
    EXPECT_TRUE(fs::is_directory(other / "inside"));
  }
  EXPECT_TRUE(log.contains("cannot save"));
}

TEST_F(PrefsFile, StringsThatAreNotUtf8StillSave) {
  LogCapture log;
  Prefs p(file_);
  // The literal is split because a hex escape takes every hex digit that follows, and both "d" and
  // "a" are hex digits.
  p.setString("player0name", "A\xff"
                             "da");
  p.setInt("sand", 2);
  ASSERT_TRUE(p.save());
  EXPECT_TRUE(log.contains("UTF-8"));
  Prefs q(file_);
  ASSERT_TRUE(q.load());
  // The one bad byte comes back as U+FFFD, the replacement character, which is three bytes long in
  // UTF-8. The letters around it and the other value are kept.
  EXPECT_EQ(q.getString("player0name"), "A\xEF\xBF\xBD"
                                        "da");
  EXPECT_EQ(q.getInt("sand"), 2);
}

TEST(PrefsPath, FormerLocationFollowsTheEnvironment) {
  // Copies the value into a string, since the pointer from getenv may not survive the setenv calls
  // below. An unset variable stays distinct from an empty one, so it can be restored as unset.
  auto saved = [](const char* name) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  const auto xdg = saved("XDG_DATA_HOME");
  const auto home = saved("HOME");
  auto set = [](const char* name, const char* value) {
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  };

  struct Case {
    const char* xdg;
    const char* home;
    const char* want;
  };
  // The order of choice is an absolute XDG_DATA_HOME, then HOME, then the current folder. A
  // relative or empty XDG_DATA_HOME is passed over, and an empty HOME counts as none.
  const Case cases[] = {
      {"/data", "/home/ada", "/data/gallop/prefs.json"},
      {"relative", "/home/ada", "/home/ada/.local/share/gallop/prefs.json"},
      {"", "/home/ada", "/home/ada/.local/share/gallop/prefs.json"},
      {nullptr, "/home/ada", "/home/ada/.local/share/gallop/prefs.json"},
      {nullptr, "", "./gallop-prefs.json"},
      {nullptr, nullptr, "./gallop-prefs.json"},
  };
  for (const auto& c : cases) {
    set("XDG_DATA_HOME", c.xdg);
    set("HOME", c.home);
    // Expects instead of asserting, so a failing row still lets the test reach the lines that
    // restore the environment for later tests.
    EXPECT_EQ(Prefs::formerPath(), fs::path(c.want))
        << "XDG_DATA_HOME=" << (c.xdg ? c.xdg : "(unset)")
        << " HOME=" << (c.home ? c.home : "(unset)");
  }
  set("XDG_DATA_HOME", xdg ? xdg->c_str() : nullptr);
  set("HOME", home ? home->c_str() : nullptr);
}

// A process killed at any moment of a save leaves a whole store behind: the one before that
// save or the one after it, never a mixture and never a broken file.
TEST_F(PrefsFile, KilledMidSaveLeavesAWholeStore) {
  constexpr int Keys = 50;
  constexpr int Kills = 10;
  std::vector<std::string> keys;
  for (int k = 0; k < Keys; ++k)
    keys.push_back("k" + std::to_string(k));

  {
    // The block closes this store before the first child opens it, so the two do not compete for
    // the lock.
    Prefs seed(file_);
    for (const auto& key : keys)
      seed.setInt(key, 0);
    seed.setString("s", "0");
    ASSERT_TRUE(seed.save());
  }

  const unsigned seed = std::random_device{}();
  // The seed is printed with any failure, so the same series of waits can be tried again.
  SCOPED_TRACE("sleep seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> sleepUs(0, 20000);
  int last = 0;
  for (int round = 0; round < Kills; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child saves for ever, each store holding one counter in every key.
      Log::setStderr(false);
      Prefs p(file_);
      // `_exit` leaves at once, without the parent's test teardown, which would delete the folder.
      // The codes 2 and 3 tell a failed load from a failed save.
      if (!p.load()) ::_exit(2);
      // Counting goes on from what is on disk, so numbers grow from round to round and an older
      // store can be told from a newer one.
      for (int n = p.getInt("k0") + 1;; ++n) {
        for (const auto& key : keys)
          p.setInt(key, n);
        p.setString("s", std::to_string(n));
        if (!p.save()) ::_exit(3);
      }
    }
    // Round 0 kills at once, before or during the very first save.
    if (round > 0) std::this_thread::sleep_for(std::chrono::microseconds(sleepUs(rng)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The child should end by the signal alone. If it left by itself, a load or save failed and
    // the round proves nothing about being killed.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself, exit " << WEXITSTATUS(status);

    auto checkWhole = [&](const fs::path& path) {
      SCOPED_TRACE(path.filename().string());
      LogCapture log;
      Prefs p(path);
      EXPECT_TRUE(p.load());
      // Falling back from a broken file is logged, so an empty log shows that this very file was
      // whole. The message after `<<` is evaluated on failure only, when there is a first entry to
      // show.
      EXPECT_TRUE(log.messages().empty()) << log.messages().front();
      // Every key of one save holds the same number, so "k0" stands for the whole store and any
      // key that differs reveals a mixture. The default -1 is never saved.
      int v = p.getInt("k0", -1);
      for (const auto& key : keys)
        EXPECT_EQ(p.getInt(key, -1), v) << key;
      EXPECT_EQ(p.getString("s"), std::to_string(v));
      return v;
    };
    int now = checkWhole(file_);
    // Equal is allowed, since the child may die before its first save has taken effect.
    EXPECT_GE(now, last) << "a store never goes back to an older one";
    // An early kill can come before there is any backup. When there is one it must be whole too,
    // and no newer than the main file.
    if (fs::exists(backupOf(file_))) {
      EXPECT_LE(checkWhole(backupOf(file_)), now);
    }
    for (const auto& name : listing(dir_)) {
      EXPECT_EQ(name.find("corrupt"), std::string::npos) << name;
    }
    last = now;
  }
}

// A store at the place earlier versions used moves to the new place once, byte for byte.
TEST_F(PrefsFile, AStoreAtTheFormerPlaceMovesOverOnceLosingNothing) {
  const fs::path old = dir_ / "old" / "prefs.json";
  fs::create_directories(old.parent_path());
  const std::string main = "{\"format\": 1, \"ints\": {\"sand\": 2}, \"strings\": {}}\n";
  const std::string bak = "{\"format\": 1, \"ints\": {\"sand\": 4}, \"strings\": {}}\n";
  writeBytes(old, main);
  writeBytes(backupOf(old), bak);
  // A mode that new files do not usually get, so the check below shows that it was carried over
  // and not just set by default.
  fs::permissions(old, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  const fs::path now = dir_ / "new" / "folder" / "prefs.json";

  ASSERT_TRUE(Prefs::moveStore(old, now));
  EXPECT_EQ(readBytes(now), main);
  EXPECT_EQ(readBytes(backupOf(now)), bak);
  EXPECT_EQ(fs::status(now).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_FALSE(fs::exists(old));
  EXPECT_FALSE(fs::exists(backupOf(old)));
  Prefs p(now);
  ASSERT_TRUE(p.load());
  EXPECT_EQ(p.getInt("sand"), 2);

  // Once only: a store at the new place is never replaced by one at the old place.
  writeBytes(old, "{\"format\": 1, \"ints\": {\"sand\": 6}}");
  // The answer is true although nothing moves: it means that nothing went wrong, as it does for
  // the missing store further down.
  ASSERT_TRUE(Prefs::moveStore(old, now));
  EXPECT_EQ(readBytes(now), main);
  EXPECT_TRUE(fs::exists(old)) << "the other store is left where it is";
  EXPECT_TRUE(Prefs::moveStore(dir_ / "nothing-here.json", dir_ / "elsewhere.json"));
  EXPECT_FALSE(fs::exists(dir_ / "elsewhere.json"));
}

TEST_F(PrefsFile, ValuesOutsideTheirLimitsAreBroughtInOnLoadAndKept) {
  // That makes 17 bytes, so a limit counted in bytes would wrongly shorten a name that is exactly
  // at 16 characters.
  const std::string sixteen = "abcdefghijklmnoé"; // 16 characters, the last two bytes long
  writeBytes(file_, R"({"format": 1, "ints": {"sand": -3, "snow": 7, "mountain": 2},
      "strings": {"player0name": ")" +
                        sixteen + R"(xyz", "player1name": ")" + sixteen + R"("}})");
  const std::string bytes = readBytes(file_);
  LogCapture log;
  Prefs p(file_);
  // Limits are set before the load because that is where they are applied here. A value out of
  // range becomes the last argument, not the nearest bound: 7 turns into 0, not 6.
  for (const char* key : {"sand", "mountain", "snow"})
    p.limitInt(key, 0, 6, 0);
  p.limitString("player0name", 16);
  p.limitString("player1name", 16);
  // A cut never splits a character: 15 letters and a two-byte one are cut before the second.
  p.limitString("player2name", 16);
  ASSERT_TRUE(p.load());
  EXPECT_EQ(p.getInt("sand", -1), 0);
  EXPECT_EQ(p.getInt("snow", -1), 0);
  EXPECT_EQ(p.getInt("mountain"), 2);
  // The stored name has 19 characters; the cut drops "xyz" and keeps the two-byte letter whole.
  EXPECT_EQ(p.getString("player0name"), sixteen);
  EXPECT_EQ(p.getString("player1name"), sixteen) << "a name at the limit is kept whole";
  EXPECT_TRUE(log.contains("\"sand\" (-3 is outside 0 to 6"));
  EXPECT_TRUE(log.contains("\"player0name\" (longer than 16"));
  EXPECT_EQ(readBytes(aside(file_, 1)), bytes) << "the original values are kept aside";
}

TEST_F(PrefsFile, ASaveKeepsTheModeAndALoadClearsAnUnfinishedSave) {
  {
    Prefs p(file_);
    p.setInt("sand", 1);
    ASSERT_TRUE(p.save());
    // Even the owner may not write now, yet the next save has to succeed and leave the new file
    // with this same mode.
    fs::permissions(file_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    p.setInt("sand", 2);
    ASSERT_TRUE(p.save());
    EXPECT_EQ(fs::status(file_).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  }

  // This leftover is a complete, readable store with 9 in it, but it was never put in place. The
  // load must keep to the main file's 2 and remove both leftovers.
  writeBytes(fs::path(file_.string() + ".tmp"), "{\"format\": 1, \"ints\": {\"sand\": 9}}");
  writeBytes(fs::path(file_.string() + ".bak.tmp"), "half");
  Prefs q(file_);
  ASSERT_TRUE(q.load());
  EXPECT_EQ(q.getInt("sand"), 2);
  EXPECT_FALSE(fs::exists(file_.string() + ".tmp"));
  EXPECT_FALSE(fs::exists(file_.string() + ".bak.tmp"));
}

TEST_F(PrefsFile, ANamedPipeAtThePathIsLeftAloneWithoutBlocking) {
  ASSERT_EQ(::mkfifo(file_.c_str(), 0644), 0);
  LogCapture log;
  Prefs p(file_);
  EXPECT_FALSE(p.load()); // would hang for ever if the pipe were opened for a plain read
  // As with a folder at the path, the store runs in memory: the save below answers true and the
  // pipe stays a pipe.
  EXPECT_FALSE(p.saving());
  p.setInt("sand", 1);
  EXPECT_TRUE(p.save());
  EXPECT_TRUE(fs::is_fifo(file_));
  EXPECT_TRUE(log.contains("named pipe"));
}

// Two copies of the game on one store: the second reads it but never saves over it.
TEST_F(PrefsFile, ASecondCopyOnTheSameStoreRunsWithoutSaving) {
  {
    // Closed at the end of the block, so the child finds the store free and becomes the one that
    // may save.
    Prefs seed(file_);
    seed.setInt("sand", 3);
    ASSERT_TRUE(seed.save());
  }
  // One pipe for each direction: over `ready` the child says that it holds the store, over `done`
  // the parent tells it to finish. Waiting on them fixes the order without sleeps.
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The first copy: holds the store until told to finish, then saves its own progress.
    Log::setStderr(false);
    Prefs first(file_);
    if (!first.load() || !first.saving()) ::_exit(2);
    char c = 1;
    if (::write(ready[1], &c, 1) != 1) ::_exit(3);
    // Blocks until the parent has finished with the second copy, so the store is held during all
    // of its checks.
    if (::read(done[0], &c, 1) != 1) ::_exit(4);
    first.setInt("sand", 1);
    ::_exit(first.save() ? 0 : 5);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  {
    LogCapture log;
    Prefs second(file_);
    ASSERT_TRUE(second.load());
    EXPECT_EQ(second.getInt("sand"), 3) << "the second copy still shows the progress";
    EXPECT_FALSE(second.saving());
    EXPECT_TRUE(log.contains("another copy of the game"));
    second.setInt("sand", 2);
    second.setString("player0name", "Bo");
    // Succeeds without writing, so neither the 2 nor the name may turn up in the file afterwards.
    EXPECT_TRUE(second.save());
  }
  ASSERT_EQ(::write(done[1], &c, 1), 1);
  int status = 0;
  // The child must be gone before the store is opened again, both for its last save to be on disk
  // and for its lock to be released.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  for (int fd : {ready[0], ready[1], done[0], done[1]})
    ::close(fd);

  Prefs after(file_);
  ASSERT_TRUE(after.load());
  EXPECT_TRUE(after.saving()) << "the lock goes with the copy that held it";
  // The 1 is the first copy's own save, neither the 3 from the start nor the 2 that the second
  // copy tried to store.
  EXPECT_EQ(after.getInt("sand"), 1);
  EXPECT_FALSE(after.has("player0name"));
}

// The parser on bytes: whatever the bytes, it answers without throwing.
TEST(PrefsParse, AnswersForAnyBytes) {
  struct Case {
    std::string bytes;
    bool ok;
  } cases[] = {
      {"{\"format\": 1, \"ints\": {\"sand\": 2}}", true},
      {"{\"format\": 1, \"strings\": {\"n\": \"a\\u0000b\"}}", true},
      {std::string(100000, '['), false},
      {"\xEF\xBB\xBF{\"format\": 1}", true},
      {"{\"format\": 1, \"ints\": {\"a\": 1e999}}", false},
      {"{\"format\": 1}garbage", false},
  };
  for (const auto& c : cases) {
    Prefs::Parsed r = Prefs::parse(c.bytes);
    // Only the first 40 bytes are shown, because one case is 100000 bytes long.
    EXPECT_EQ(r.ok, c.ok) << c.bytes.substr(0, 40) << ": " << r.reason;
  }
}
