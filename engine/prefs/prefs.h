#pragma once
// Prefs: the preferences store. Typed int and string values in memory (reads are cheap
// lookups that do not allocate) and a JSON file written atomically by save().
//
// save(): a temporary file in the same folder, every write checked, flush and fsync, the
// previous good file kept as "<file>.bak", a rename over the target, an fsync of the
// folder. load(): the file, else the backup, else defaults. A file that cannot be parsed is
// set aside as "<file>.corrupt-<n>" and logged; it is never silently overwritten.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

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

  // Reads the file (then the backup, then defaults). Returns false when a file exists but
  // neither it nor the backup could be read; the store is then empty. No file at all is a
  // fresh store and returns true. Never throws.
  bool load();
  // Writes the whole store atomically. Returns false (and logs) on any failure; the
  // previous file is then intact. A store without a file returns true.
  bool save();
  // True when something changed since the last save or load.
  bool dirty() const { return dirty_; }
  // The backing file, if any.
  const std::optional<std::filesystem::path>& file() const { return file_; }

  using Value = std::variant<int, std::string>;
  // Every key and value, in key order (for reports).
  const std::map<std::string, Value, std::less<>>& values() const { return values_; }

  // The per-user default location: $XDG_DATA_HOME/gallop/prefs.json, else
  // ~/.local/share/gallop/prefs.json, else ./gallop-prefs.json.
  static std::filesystem::path defaultPath();
  // File format version written in every save.
  static constexpr int FormatVersion = 1;

  // Identity of a file on disk (device, inode, size, modification time): tells whether the
  // file is still the one the store last read or wrote.
  struct FileId {
    unsigned long long device = 0, inode = 0, size = 0;
    long long mtimeNs = 0;
    bool operator==(const FileId&) const = default;
  };

private:
  std::map<std::string, Value, std::less<>> values_;
  std::optional<std::filesystem::path> file_;
  std::optional<FileId> known_; // the backing file as we last read or wrote it
  bool dirty_ = false;
};

} // namespace gallop
