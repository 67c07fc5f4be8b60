#include "engine/prefs/prefs.h"

#include "engine/core/log.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace gallop {

namespace fs = std::filesystem;
using json = nlohmann::json;
using Values = std::map<std::string, Prefs::Value, std::less<>>;

namespace {

// How many "<file>.corrupt-<n>" names we try before giving up.
constexpr int MaxCorruptNames = 10000;

std::string errnoText(int err) { return std::strerror(err); }

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// What reading one prefs file found.
struct ReadResult {
  enum class Kind { Missing, Ok, Unreadable };
  Kind kind = Kind::Missing;
  std::string reason;               // why the file is unreadable
  std::string bytes;                // the file's contents, as read
  Values values;                    // the store held in the file (when Ok)
  std::vector<std::string> skipped; // values inside the file that were not taken, and why
  FileId id;                        // the file read (when Ok)
  bool notAFile = false;            // a folder, pipe or device sits at the path: never moved
};

ReadResult readStore(const fs::path& path) {
  ReadResult r;
  FileRead file = readWholeFile(path, Prefs::MaxFileBytes);
  switch (file.status) {
  case FileRead::Status::Missing: r.kind = ReadResult::Kind::Missing; return r;
  case FileRead::Status::NotAFile: r.notAFile = true; [[fallthrough]];
  case FileRead::Status::TooLarge:
  case FileRead::Status::Unreadable:
    r.kind = ReadResult::Kind::Unreadable;
    r.reason = file.reason;
    return r;
  case FileRead::Status::Ok: break;
  }
  r.id = file.id;
  r.bytes = std::move(file.bytes);
  Prefs::Parsed parsed = Prefs::parse(r.bytes);
  if (!parsed.ok) {
    r.kind = ReadResult::Kind::Unreadable;
    r.reason = std::move(parsed.reason);
    return r;
  }
  r.kind = ReadResult::Kind::Ok;
  r.values = std::move(parsed.values);
  r.skipped = std::move(parsed.skipped);
  return r;
}

// Reads a prefs file without ever throwing (out of memory is the one thing left to throw).
ReadResult readStoreSafely(const fs::path& path) {
  try {
    return readStore(path);
  } catch (const std::exception& e) {
    ReadResult r;
    r.kind = ReadResult::Kind::Unreadable;
    r.reason = std::string("reading it failed: ") + e.what();
    return r;
  }
}

// The offset just past the first `maxChars` code points of s (an invalid byte counts as
// one), so a cut there never splits a character.
size_t cutPoint(std::string_view s, size_t maxChars) {
  size_t i = 0;
  for (size_t n = 0; n < maxChars && i < s.size(); ++n) {
    const auto c = static_cast<unsigned char>(s[i]);
    const size_t len = c < 0x80           ? 1
                       : (c >> 5) == 0x6  ? 2
                       : (c >> 4) == 0xE  ? 3
                       : (c >> 3) == 0x1E ? 4
                                          : 1;
    size_t k = 1;
    while (k < len && i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80)
      ++k;
    i += k == len ? len : 1;
  }
  return i;
}

// Gives the file a second name "<file>.corrupt-<n>" that no existing file has, so its
// contents outlive whatever later happens to the original name. With `move` the original
// name is removed. Returns the new name, or nothing (logged) when it could not be done.
std::optional<fs::path> keepAside(const fs::path& file, const std::string& bytes, bool move) {
  for (int n = 1; n <= MaxCorruptNames; ++n) {
    fs::path aside = withSuffix(file, ".corrupt-" + std::to_string(n));
    // A hard link refuses to replace an existing name, and never copies the bytes.
    if (::link(file.c_str(), aside.c_str()) == 0) {
      if (move && ::unlink(file.c_str()) != 0) {
        // The contents are safe under the new name even if the old one stays.
        Log::warning("prefs: cannot remove " + quoted(file) + ": " + errnoText(errno));
      }
      syncFolder(folderOf(file), "prefs");
      return aside;
    }
    if (errno == EEXIST) continue;
    // No hard links here (or the path is not a file): fall back on a rename or a copy to a
    // name that is checked to be free.
    std::error_code ec;
    if (fs::exists(fs::symlink_status(aside, ec))) continue;
    if (move) {
      if (::rename(file.c_str(), aside.c_str()) != 0) {
        Log::error("prefs: cannot move " + quoted(file) + " aside to " + quoted(aside) + ": " +
                   errnoText(errno));
        return std::nullopt;
      }
    } else if (std::string failure = writeWholeFile(aside, bytes, true); !failure.empty()) {
      if (errno == EEXIST) continue;
      Log::error("prefs: cannot keep a copy of " + quoted(file) + ": " + failure);
      return std::nullopt;
    }
    syncFolder(folderOf(file), "prefs");
    return aside;
  }
  Log::error("prefs: cannot find a free name to set " + quoted(file) + " aside");
  return std::nullopt;
}

// Keeps a copy of a readable file whose bad values were skipped, so nothing in it is lost
// when the store is next saved over it.
void keepSkipped(const fs::path& file, const ReadResult& r) {
  std::string list;
  for (const auto& s : r.skipped)
    list += (list.empty() ? "" : ", ") + s;
  std::string message = "prefs: " + quoted(file) + ": skipped values it cannot use: " + list;
  if (auto aside = keepAside(file, r.bytes, /*move=*/false)) {
    message += "; the original file is kept as " + quoted(*aside);
  }
  Log::warning(message);
}

// Makes the current store file the backup: a second name for it, swapped in atomically, so
// a crash at any point leaves either the old or the new backup. A failure is logged only:
// the save goes on without a fresh backup.
void keepBackup(const fs::path& file, unsigned mode) {
  const fs::path backup = withSuffix(file, ".bak");
  const fs::path backupTemp = withSuffix(file, ".bak.tmp");
  ::unlink(backupTemp.c_str());
  const bool linked = ::link(file.c_str(), backupTemp.c_str()) == 0;
  std::string failure;
  if (!linked) {
    ReadResult copy = readStoreSafely(file);
    failure = copy.kind == ReadResult::Kind::Ok
                  ? writeWholeFile(backupTemp, copy.bytes, false, mode)
                  : "cannot read the current file to copy it";
  }
  if (failure.empty() && ::rename(backupTemp.c_str(), backup.c_str()) != 0) {
    failure = "cannot rename " + quoted(backupTemp) + ": " + errnoText(errno);
    ::unlink(backupTemp.c_str());
  }
  if (!failure.empty())
    Log::warning("prefs: cannot keep a backup of " + quoted(file) + ": " + failure);
}

json toDocument(const Values& values) {
  json doc = json::object();
  doc["format"] = Prefs::FormatVersion;
  json ints = json::object();
  json strings = json::object();
  for (const auto& [key, value] : values) {
    if (const int* i = std::get_if<int>(&value)) {
      ints[key] = *i;
    } else {
      strings[key] = std::get<std::string>(value);
    }
  }
  doc["ints"] = std::move(ints);
  doc["strings"] = std::move(strings);
  return doc;
}

std::string serialise(const Values& values) {
  json doc = toDocument(values);
  try {
    return doc.dump(2) + "\n";
  } catch (const json::type_error&) {
    // A string that is not valid UTF-8 cannot be written as JSON text.
    Log::warning("prefs: a stored string is not valid UTF-8; its bad bytes are saved as U+FFFD");
    return doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
  }
}

} // namespace

Prefs::Prefs(fs::path file) : file_(std::move(file)) {}

std::uint64_t Prefs::nextRevision() {
  static std::atomic<std::uint64_t> last{0};
  return ++last;
}

int Prefs::getInt(std::string_view key, int def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  const int* value = std::get_if<int>(&it->second);
  return value ? *value : def;
}

std::string_view Prefs::getString(std::string_view key, std::string_view def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  const std::string* value = std::get_if<std::string>(&it->second);
  return value ? std::string_view(*value) : def;
}

void Prefs::setInt(std::string_view key, int value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), value);
  } else {
    if (const int* old = std::get_if<int>(&it->second); old && *old == value) return;
    it->second = value;
  }
  dirty_ = true;
  revision_ = nextRevision();
}

void Prefs::setString(std::string_view key, std::string_view value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), std::string(value));
  } else if (std::string* old = std::get_if<std::string>(&it->second)) {
    if (*old == value) return;
    old->assign(value);
  } else {
    it->second = std::string(value);
  }
  dirty_ = true;
  revision_ = nextRevision();
}

bool Prefs::has(std::string_view key) const { return values_.find(key) != values_.end(); }

void Prefs::deleteAll() {
  if (values_.empty()) return;
  values_.clear();
  dirty_ = true;
  revision_ = nextRevision();
}

void Prefs::limitInt(std::string key, int min, int max, int fallback) {
  intLimits_.insert_or_assign(std::move(key), IntLimit{min, max, fallback});
}

void Prefs::limitString(std::string key, std::size_t maxChars) {
  stringLimits_.insert_or_assign(std::move(key), maxChars);
}

void Prefs::applyLimits(Values& values, std::vector<std::string>& skipped) const {
  for (const auto& [key, limit] : intLimits_) {
    auto it = values.find(key);
    if (it == values.end()) continue;
    int* v = std::get_if<int>(&it->second);
    if (!v || (*v >= limit.min && *v <= limit.max)) continue;
    skipped.push_back("ints \"" + key + "\" (" + std::to_string(*v) + " is outside " +
                      std::to_string(limit.min) + " to " + std::to_string(limit.max) +
                      "; it reads as " + std::to_string(limit.fallback) + ")");
    *v = limit.fallback;
  }
  for (const auto& [key, maxChars] : stringLimits_) {
    auto it = values.find(key);
    if (it == values.end()) continue;
    std::string* v = std::get_if<std::string>(&it->second);
    if (!v) continue;
    const size_t cut = cutPoint(*v, maxChars);
    if (cut >= v->size()) continue;
    skipped.push_back("strings \"" + key + "\" (longer than " + std::to_string(maxChars) +
                      " characters; cut to them)");
    v->resize(cut);
  }
}

void Prefs::lockOnce() {
  if (lockTried_ || !file_) return;
  lockTried_ = true;
  const fs::path lockFile = withSuffix(*file_, ".lock");
  std::error_code ec;
  fs::create_directories(folderOf(*file_), ec);
  Fd fd(::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644));
  if (!fd) {
    // Without a lock file (a read-only folder, say) saving fails on its own and says why.
    Log::warning("prefs: cannot lock " + quoted(*file_) + " (" + errnoText(errno) +
                 "); another copy of the game could save over this one's progress");
    return;
  }
  while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) {
      savingOff_ = "another copy of the game is using " + quoted(*file_);
      Log::warning("prefs: " + savingOff_ +
                   "; this copy runs without saving (its progress is not kept)");
    } else {
      Log::warning("prefs: cannot lock " + quoted(*file_) + " (" + errnoText(errno) + ")");
    }
    return;
  }
  lock_ = std::move(fd);
  // Only the lock holder saves, so what an interrupted save left behind is nobody's now.
  for (const char* leftover : {".tmp", ".bak.tmp"}) {
    const fs::path p = withSuffix(*file_, leftover);
    if (::unlink(p.c_str()) == 0)
      Log::debug("prefs: removed an unfinished save (" + p.string() + ")");
  }
}

bool Prefs::load() {
  if (!file_) return true;
  revision_ = nextRevision(); // whatever the outcome, the values may differ from before
  try {
    lockOnce();
    const fs::path& file = *file_;
    const fs::path backup = withSuffix(file, ".bak");
    known_.reset();

    ReadResult primary = readStoreSafely(file);
    if (primary.kind == ReadResult::Kind::Ok) {
      applyLimits(primary.values, primary.skipped);
      if (!primary.skipped.empty()) keepSkipped(file, primary);
      values_ = std::move(primary.values);
      known_ = primary.id;
      dirty_ = false;
      return true;
    }

    std::string story; // what happened to the main file, for the log line
    if (primary.kind == ReadResult::Kind::Unreadable) {
      story = quoted(file) + " cannot be read (" + primary.reason + ")";
      if (primary.notAFile) {
        story += "; it is left alone and this run does not save";
        if (savingOff_.empty()) savingOff_ = "something other than a file is at " + quoted(file);
      } else if (auto aside = keepAside(file, primary.bytes, /*move=*/true)) {
        story += "; it is kept as " + quoted(*aside);
      } else {
        story += "; it could not be set aside, so it will not be saved over";
      }
    }

    ReadResult bak = readStoreSafely(backup);
    if (bak.kind == ReadResult::Kind::Ok) {
      applyLimits(bak.values, bak.skipped);
      if (!bak.skipped.empty()) keepSkipped(backup, bak);
      values_ = std::move(bak.values);
      dirty_ = true; // writes the main file again at the next save point
      Log::warning("prefs: " + (story.empty() ? quoted(file) + " is missing" : story) +
                   "; the store is restored from the backup " + quoted(backup));
      return true;
    }
    values_.clear();
    dirty_ = false;
    if (bak.kind == ReadResult::Kind::Unreadable) {
      std::string bakStory =
          "the backup " + quoted(backup) + " cannot be read either (" + bak.reason + ")";
      if (bak.notAFile) {
        bakStory += "; it is left alone";
      } else if (auto aside = keepAside(backup, bak.bytes, /*move=*/true)) {
        bakStory += "; it is kept as " + quoted(*aside);
      }
      Log::error("prefs: " + (story.empty() ? quoted(file) + " is missing" : story) + "; " +
                 bakStory + "; starting from defaults");
      return false;
    }
    if (primary.kind == ReadResult::Kind::Unreadable) {
      Log::error("prefs: " + story + "; no backup; starting from defaults");
      return false;
    }
    return true; // a fresh store: neither file exists yet
  } catch (const std::exception& e) {
    values_.clear();
    dirty_ = false;
    Log::error(std::string("prefs: loading failed: ") + e.what() + "; starting from defaults");
    return false;
  }
}

bool Prefs::save() {
  if (!file_) {
    dirty_ = false;
    return true;
  }
  lockOnce();
  if (!savingOff_.empty()) return true; // logged once, when it was found
  try {
    const fs::path& file = *file_;
    const fs::path folder = folderOf(file);
    const fs::path temp = withSuffix(file, ".tmp");
    auto fail = [&](const std::string& why) {
      Log::error("prefs: cannot save " + quoted(file) + ": " + why);
      return false;
    };

    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return fail("cannot create folder " + quoted(folder) + ": " + ec.message());

    // The file about to be replaced becomes the backup, but only a file known to be a good
    // store: anything else is set aside first, and if that fails nothing is written.
    struct stat st {};
    const bool exists = ::stat(file.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) return fail("cannot inspect it: " + errnoText(errno));
    // A save keeps the file's permission bits (a file made read-only stays so).
    const unsigned mode = exists && S_ISREG(st.st_mode) ? (st.st_mode & 07777) : 0644;
    if (exists) {
      bool good = S_ISREG(st.st_mode) && known_ && *known_ == fileIdOf(st);
      if (!good) {
        ReadResult current = readStoreSafely(file);
        if (current.kind == ReadResult::Kind::Ok) {
          if (!current.skipped.empty()) keepSkipped(file, current);
          good = true;
        } else if (current.notAFile) {
          return fail("something other than a file is in the way (" + current.reason + ")");
        } else if (current.kind == ReadResult::Kind::Unreadable) {
          auto aside = keepAside(file, current.bytes, /*move=*/true);
          if (!aside) {
            return fail("the file there cannot be read (" + current.reason +
                        ") and cannot be set aside, so it is left as it is");
          }
          Log::warning("prefs: " + quoted(file) + " cannot be read (" + current.reason +
                       "); it is kept as " + quoted(*aside) + " before saving");
        }
        // Missing: removed since the stat, so there is nothing to back up.
      }
      if (good) keepBackup(file, mode);
    }

    FileId written;
    if (std::string failure = writeWholeFile(temp, serialise(values_), false, mode, &written);
        !failure.empty()) {
      return fail(failure);
    }
    if (::rename(temp.c_str(), file.c_str()) != 0) {
      int err = errno;
      ::unlink(temp.c_str());
      return fail("cannot rename " + quoted(temp) + " over it: " + errnoText(err));
    }
    syncFolder(folder, "prefs");
    known_ = written;
    dirty_ = false;
    return true;
  } catch (const std::exception& e) {
    Log::error(std::string("prefs: saving failed: ") + e.what());
    return false;
  }
}

} // namespace gallop
