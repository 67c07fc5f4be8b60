#pragma once
// Prefs: the preferences store. Typed int and string values in memory (reads are cheap
// lookups that do not allocate) and a JSON file written atomically by save().
//
// save(): a temporary file in the same folder, every write checked, flush and fsync, the
// previous good file kept as "<file>.bak", a rename over the target, an fsync of the
// folder; the file keeps its permission bits. load(): the file, else the backup, else
// defaults. A file that cannot be parsed is set aside as "<file>.corrupt-<n>" and logged;
// it is never silently overwritten.
//
// One store, one writer: the store holds an advisory lock on "<file>.lock" from its first
// load or save until it is destroyed. A second store on the same file (another copy of the
// game) reads the values but runs without saving, and says so once: with no time of change
// in the saved format, a merge could not tell which copy's name is the newer one, and a
// silent overwrite of the other copy's progress is what the lock is there to prevent.

#include "engine/prefs/atomic_file.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace gallop {

class Prefs {
public:
  // A store with no file: save() keeps values in memory only.
  Prefs() = default;
  // A store backed by `file`; call load() to read it.
  explicit Prefs(std::filesystem::path file);

  // The integer under key, or `def` when absent or stored as a string.
  int getInt(std::string_view key, int def = 0) const;
  // The string under key, or `def` when absent or stored as an integer. The view is valid
  // until the key is next written (or, for the default, as long as the caller's string).
  std::string_view getString(std::string_view key, std::string_view def = {}) const;
  // Stores an integer (replacing any value of either type).
  void setInt(std::string_view key, int value);
  // Stores a string (replacing any value of either type).
  void setString(std::string_view key, std::string_view value);
  // True when the key holds a value of either type.
  bool has(std::string_view key) const;
  // Removes every key (not saved until the next save).
  void deleteAll();

  // Keeps an integer key within min..max: a value outside it read from the file is logged
  // and reads as `fallback` (the file's original is kept aside). Set before load().
  void limitInt(std::string key, int min, int max, int fallback);
  // Keeps a string key to at most `maxChars` code points: a longer one read from the file is
  // cut at a UTF-8 boundary and logged (the file's original is kept aside). Set before load().
  void limitString(std::string key, std::size_t maxChars);

  // Reads the file (then the backup, then defaults). Returns false when a file exists but
  // neither it nor the backup could be read; the store is then empty. No file at all is a
  // fresh store and returns true. Never throws. Takes the store's lock first, and removes
  // what an interrupted save left behind.
  [[nodiscard]] bool load();
  // Writes the whole store atomically. Returns false (and logs) on any failure; the
  // previous file is then intact and the changes stay pending. A store without a file, or
  // one whose saving is off (see saving()), writes nothing and returns true.
  [[nodiscard]] bool save();
  // False when the store runs without saving: another copy of the game holds its file, or
  // something other than a regular file sits at its path. Logged once when found.
  bool saving() const { return savingOff_.empty(); }
  // Why saving is off ("" while it is on).
  const std::string& savingOffReason() const { return savingOff_; }
  // True when something changed since the last save or load.
  bool dirty() const { return dirty_; }
  // Changes with every change of a value (a write that changed it, deleteAll, a load), and
  // is never shared by two stores of a process: a reader that saw the same revision before
  // would read the same values again.
  std::uint64_t revision() const { return revision_; }
  // The backing file, if any.
  const std::optional<std::filesystem::path>& file() const { return file_; }

  using Value = std::variant<int, std::string>;
  // Every key and value, in key order (for reports).
  const std::map<std::string, Value, std::less<>>& values() const { return values_; }

  // Where earlier versions kept the store: $XDG_DATA_HOME/gallop/prefs.json, else
  // ~/.local/share/gallop/prefs.json, else ./gallop-prefs.json. The host now says where the
  // store lives; a store found here is moved there once (moveStore).
  static std::filesystem::path formerPath();
  // Moves a store (the file and its backup) from `from` to `to` when `to` does not exist
  // yet, byte for byte, so nothing in it is lost; the old files go only once the new ones are
  // on disk. Returns false (and logs) when a move was due and failed: `from` is then intact.
  // Nothing to move, or a store already at `to`, returns true and leaves `from` alone.
  [[nodiscard]] static bool moveStore(const std::filesystem::path& from,
                                      const std::filesystem::path& to);

  // File format version written in every save.
  static constexpr int FormatVersion = 1;
  // Largest file the store reads: a store is a few hundred bytes; anything far larger is not
  // ours (or would stall every read of it).
  static constexpr std::size_t MaxFileBytes = 16 * 1024 * 1024;

  // What parsing a store's bytes found.
  struct Parsed {
    bool ok = false;                                  // the bytes are a store this version reads
    std::string reason;                               // why not (when !ok)
    std::map<std::string, Value, std::less<>> values; // the values taken
    std::vector<std::string> skipped; // values in the bytes that were not taken, and why
  };
  // Parses a store's bytes (the file format of save()). Never throws for the bytes' sake.
  static Parsed parse(std::string_view bytes);

  // Identity of a file on disk (kept here for callers that name it through the store).
  using FileId = gallop::FileId;

private:
  struct IntLimit {
    int min, max, fallback;
  };
  // Takes the lock on first use; false when another copy holds it (saving is then off).
  void lockOnce();
  // Brings read values within the limits, noting what changed in `skipped`.
  void applyLimits(std::map<std::string, Value, std::less<>>& values,
                   std::vector<std::string>& skipped) const;

  std::map<std::string, Value, std::less<>> values_;
  std::optional<std::filesystem::path> file_;
  std::optional<FileId> known_; // the backing file as we last read or wrote it
  bool dirty_ = false;
  // A revision no store of this process has had yet.
  static std::uint64_t nextRevision();
  std::uint64_t revision_ = nextRevision();
  bool lockTried_ = false;
  Fd lock_;               // the open lock file while the lock is held
  std::string savingOff_; // why saving is off ("" : saving is on)
  std::map<std::string, IntLimit, std::less<>> intLimits_;
  std::map<std::string, std::size_t, std::less<>> stringLimits_;
};

} // namespace gallop
