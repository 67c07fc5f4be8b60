#include "engine/prefs/prefs.h"

#include "engine/core/log.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace gallop {

namespace fs = std::filesystem;
using json = nlohmann::json;
using Values = std::map<std::string, Prefs::Value, std::less<>>;

namespace {

// A prefs file is a few hundred bytes; anything far larger is not ours.
constexpr long long MaxFileBytes = 16ll * 1024 * 1024;
// How many "<file>.corrupt-<n>" names we try before giving up.
constexpr int MaxCorruptNames = 10000;

std::string errnoText(int err) { return std::strerror(err); }

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

fs::path withSuffix(const fs::path& file, std::string_view suffix) {
  fs::path p = file;
  p += std::string(suffix);
  return p;
}

fs::path folderOf(const fs::path& file) {
  fs::path folder = file.parent_path();
  return folder.empty() ? fs::path(".") : folder;
}

Prefs::FileId idOf(const struct stat& st) {
  Prefs::FileId id;
  id.device = static_cast<unsigned long long>(st.st_dev);
  id.inode = static_cast<unsigned long long>(st.st_ino);
  id.size = static_cast<unsigned long long>(st.st_size);
  id.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000ll +
               static_cast<long long>(st.st_mtim.tv_nsec);
  return id;
}

// Closes a descriptor when it goes out of scope.
struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  // Closes now and reports whether the close succeeded (a failed close can lose data).
  bool close() {
    int f = std::exchange(fd, -1);
    return f < 0 || ::close(f) == 0;
  }
};

// Writes every byte, retrying short writes and interrupted calls. Sets errno on failure.
bool writeAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

// Writes `bytes` to a new file at `path` (which must not exist when `exclusive`), flushed to
// disk. Returns an empty string or the reason it failed; a failed file is removed.
std::string writeFile(const fs::path& path, std::string_view bytes, bool exclusive,
                      Prefs::FileId* id = nullptr) {
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (exclusive ? O_EXCL : O_TRUNC);
  Fd fd(::open(path.c_str(), flags, 0644));
  if (fd.fd < 0) return "cannot create " + quoted(path) + ": " + errnoText(errno);
  std::string failure;
  struct stat st {};
  if (!writeAll(fd.fd, bytes)) {
    failure = "cannot write " + quoted(path) + ": " + errnoText(errno);
  } else if (::fsync(fd.fd) != 0) {
    failure = "cannot flush " + quoted(path) + " to disk: " + errnoText(errno);
  } else if (id && ::fstat(fd.fd, &st) != 0) {
    failure = "cannot inspect " + quoted(path) + ": " + errnoText(errno);
  } else if (!fd.close()) {
    failure = "cannot close " + quoted(path) + ": " + errnoText(errno);
  }
  if (!failure.empty()) {
    ::unlink(path.c_str());
  } else if (id) {
    *id = idOf(st);
  }
  return failure;
}

// Makes the folder's entries (renames, new names) durable.
void syncFolder(const fs::path& folder) {
  Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.fd < 0 || (::fsync(fd.fd) != 0 && errno != EINVAL && errno != ENOTSUP)) {
    Log::warning("prefs: cannot flush folder " + quoted(folder) + ": " + errnoText(errno) +
                 " (the file is written but may not survive a power cut)");
  }
}

// What reading one prefs file found.
struct ReadResult {
  enum class Kind { Missing, Ok, Unreadable };
  Kind kind = Kind::Missing;
  std::string reason;               // why the file is unreadable
  std::string bytes;                // the file's contents, as read
  Values values;                    // the store held in the file (when Ok)
  std::vector<std::string> skipped; // values inside the file that were not taken, and why
  Prefs::FileId id;                 // the file read (when Ok)
  bool notAFile = false;            // a folder or device sits at the path: never moved
};

const char* typeName(const json& v) {
  if (v.is_number_float()) return "a fractional number";
  if (v.is_number()) return "an integer";
  return v.type_name();
}

// Takes the store out of a parsed document, or says why the document is not one.
void takeValues(const json& doc, ReadResult& r) {
  if (!doc.is_object()) {
    r.reason = "the file is not a JSON object";
    return;
  }
  auto format = doc.find("format");
  if (format == doc.end()) {
    r.reason = "the file has no \"format\" version";
    return;
  }
  if (!format->is_number_integer()) {
    r.reason = "\"format\" is not an integer";
    return;
  }
  if (*format != Prefs::FormatVersion) {
    r.reason = "format " + format->dump() + " is not one this version reads (only " +
               std::to_string(Prefs::FormatVersion) + ")";
    return;
  }
  auto ints = doc.find("ints");
  auto strings = doc.find("strings");
  if (ints != doc.end() && !ints->is_object()) {
    r.reason = "\"ints\" is not an object";
    return;
  }
  if (strings != doc.end() && !strings->is_object()) {
    r.reason = "\"strings\" is not an object";
    return;
  }
  if (ints != doc.end()) {
    for (const auto& [key, v] : ints->items()) {
      bool fits = false;
      if (v.is_number_unsigned()) {
        fits = v.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT_MAX);
      } else if (v.is_number_integer()) {
        auto n = v.get<std::int64_t>();
        fits = n >= INT_MIN && n <= INT_MAX;
      }
      if (fits) {
        r.values.emplace(key, static_cast<int>(v.get<std::int64_t>()));
      } else {
        r.skipped.push_back("ints \"" + key + "\" (" +
                            (v.is_number_integer() ? std::string("outside the 32-bit range")
                                                   : std::string(typeName(v))) +
                            ")");
      }
    }
  }
  if (strings != doc.end()) {
    for (const auto& [key, v] : strings->items()) {
      if (!v.is_string()) {
        r.skipped.push_back("strings \"" + key + "\" (" + typeName(v) + ")");
      } else if (r.values.contains(key)) {
        r.skipped.push_back("strings \"" + key + "\" (the key already holds an integer)");
      } else {
        r.values.emplace(key, v.get<std::string>());
      }
    }
  }
  r.kind = ReadResult::Kind::Ok;
}

ReadResult readStore(const fs::path& path) {
  ReadResult r;
  r.kind = ReadResult::Kind::Unreadable;
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.fd < 0) {
    if (errno == ENOENT) {
      r.kind = ReadResult::Kind::Missing;
    } else {
      r.reason = "cannot open it: " + errnoText(errno);
    }
    return r;
  }
  struct stat st {};
  if (::fstat(fd.fd, &st) != 0) {
    r.reason = "cannot inspect it: " + errnoText(errno);
    return r;
  }
  if (!S_ISREG(st.st_mode)) {
    r.notAFile = true;
    r.reason = "it is not a regular file";
    return r;
  }
  if (st.st_size > MaxFileBytes) {
    r.reason = "it is too large (" + std::to_string(st.st_size) + " bytes)";
    return r;
  }
  r.id = idOf(st);
  r.bytes.resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  for (;;) {
    if (got == r.bytes.size()) r.bytes.resize(got + 4096); // the file grew since fstat
    ssize_t n = ::read(fd.fd, r.bytes.data() + got, r.bytes.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      r.reason = "cannot read it: " + errnoText(errno);
      return r;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
    if (got > static_cast<size_t>(MaxFileBytes)) {
      r.reason = "it is too large";
      return r;
    }
  }
  r.bytes.resize(got);
  json doc = json::parse(r.bytes, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) {
    r.reason = r.bytes.empty() ? "the file is empty" : "the file is not valid JSON";
    return r;
  }
  takeValues(doc, r);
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
      syncFolder(folderOf(file));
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
    } else if (std::string failure = writeFile(aside, bytes, true); !failure.empty()) {
      if (errno == EEXIST) continue;
      Log::error("prefs: cannot keep a copy of " + quoted(file) + ": " + failure);
      return std::nullopt;
    }
    syncFolder(folderOf(file));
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
}

bool Prefs::has(std::string_view key) const { return values_.find(key) != values_.end(); }

void Prefs::deleteAll() {
  if (values_.empty()) return;
  values_.clear();
  dirty_ = true;
}

bool Prefs::load() {
  if (!file_) return true;
  try {
    const fs::path& file = *file_;
    const fs::path backup = withSuffix(file, ".bak");
    known_.reset();

    ReadResult primary = readStoreSafely(file);
    if (primary.kind == ReadResult::Kind::Ok) {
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
        story += "; it is left alone";
      } else if (auto aside = keepAside(file, primary.bytes, /*move=*/true)) {
        story += "; it is kept as " + quoted(*aside);
      } else {
        story += "; it could not be set aside, so it will not be saved over";
      }
    }

    ReadResult bak = readStoreSafely(backup);
    if (bak.kind == ReadResult::Kind::Ok) {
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
  try {
    const fs::path& file = *file_;
    const fs::path folder = folderOf(file);
    const fs::path temp = withSuffix(file, ".tmp");
    const fs::path backup = withSuffix(file, ".bak");
    const fs::path backupTemp = withSuffix(file, ".bak.tmp");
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
    if (exists) {
      bool good = S_ISREG(st.st_mode) && known_ && *known_ == idOf(st);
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
      if (good) {
        // A second name for the current file, swapped in atomically, so a crash at any point
        // leaves either the old or the new backup.
        ::unlink(backupTemp.c_str());
        bool linked = ::link(file.c_str(), backupTemp.c_str()) == 0;
        std::string failure;
        if (!linked) {
          ReadResult copy = readStoreSafely(file);
          failure = copy.kind == ReadResult::Kind::Ok ? writeFile(backupTemp, copy.bytes, false)
                                                      : "cannot read the current file to copy it";
        }
        if (failure.empty() && ::rename(backupTemp.c_str(), backup.c_str()) != 0) {
          failure = "cannot rename " + quoted(backupTemp) + ": " + errnoText(errno);
          ::unlink(backupTemp.c_str());
        }
        if (!failure.empty()) {
          Log::warning("prefs: cannot keep a backup of " + quoted(file) + ": " + failure);
        }
      }
    }

    FileId written;
    if (std::string failure = writeFile(temp, serialise(values_), false, &written);
        !failure.empty()) {
      return fail(failure);
    }
    if (::rename(temp.c_str(), file.c_str()) != 0) {
      int err = errno;
      ::unlink(temp.c_str());
      return fail("cannot rename " + quoted(temp) + " over it: " + errnoText(err));
    }
    syncFolder(folder);
    known_ = written;
    dirty_ = false;
    return true;
  } catch (const std::exception& e) {
    Log::error(std::string("prefs: saving failed: ") + e.what());
    return false;
  }
}

fs::path Prefs::defaultPath() {
  // Relative values are ignored, as the XDG rules ask.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "gallop" / "prefs.json";
  const char* home = std::getenv("HOME");
  if (home && *home) return fs::path(home) / ".local" / "share" / "gallop" / "prefs.json";
  return fs::path(".") / "gallop-prefs.json";
}

} // namespace gallop
