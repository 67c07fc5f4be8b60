#pragma once
// AtomicFile: the crash-safe file primitives under the preferences store (and any other small
// file the game reads or writes whole).
//
// Reading: open without blocking, check the type and the size on the open descriptor, read at
// most a cap. So a pipe, a device or a folder at the path is refused at once instead of
// hanging the game or reading without end.
//
// Writing: every byte checked, flushed to disk before the descriptor closes; a file that
// could not be written whole is removed. A rename over the target then swaps it in at once,
// and a flush of the folder makes the rename durable.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

struct stat;

namespace gallop {

// Identity of a file on disk (device, inode, size, modification time): tells whether the
// file is still the one last read or written.
struct FileId {
  unsigned long long device = 0, inode = 0, size = 0;
  long long mtimeNs = 0;
  bool operator==(const FileId&) const = default;
};

// The identity of a file from its stat record.
FileId fileIdOf(const struct stat& st);

// Closes a descriptor when it goes out of scope.
class Fd {
public:
  Fd() = default;
  // Takes ownership of `fd` (-1: none).
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd();
  // The descriptor (-1: none).
  int get() const { return fd_; }
  // True when a descriptor is held.
  explicit operator bool() const { return fd_ >= 0; }
  // Closes now and reports whether the close succeeded (a failed close can lose data).
  [[nodiscard]] bool close();

private:
  int fd_ = -1;
};

// What reading a whole file found.
struct FileRead {
  enum class Status {
    Ok,        // bytes hold the whole file
    Missing,   // nothing at the path
    NotAFile,  // a folder, pipe, device or socket is at the path; it was not read
    TooLarge,  // a regular file over the cap; it was not read
    Unreadable // it could not be opened or read (reason says why)
  };
  Status status = Status::Missing;
  std::string bytes;  // the contents (Ok only)
  std::string reason; // for every status but Ok and Missing: what is wrong, in plain words
  FileId id;          // the file read (Ok only)
  unsigned mode = 0;  // its permission bits (Ok only)
};

// Reads a whole regular file of at most `maxBytes`. Never blocks on a pipe or a device and
// never throws for a file's sake (a failed allocation is the one exception left).
[[nodiscard]] FileRead readWholeFile(const std::filesystem::path& path, std::size_t maxBytes);

// Writes `bytes` to a new file at `path` (which must not exist when `exclusive`), flushed to
// disk, with permission bits `mode`. Returns "" or the reason it failed; a failed file is
// removed. With `id`, the written file's identity is stored there.
[[nodiscard]] std::string writeWholeFile(const std::filesystem::path& path, std::string_view bytes,
                                         bool exclusive, unsigned mode = 0644,
                                         FileId* id = nullptr);

// Replaces `path` with `bytes` at once: writes "<path>.tmp", then renames it over `path` and
// flushes the folder. A crash leaves either the old or the new file. Returns "" or why not.
[[nodiscard]] std::string replaceWholeFile(const std::filesystem::path& path,
                                           std::string_view bytes, unsigned mode = 0644,
                                           FileId* id = nullptr);

// Makes a folder's entries (renames, new names) durable. Returns false (and logs under
// `subsystem`) when the folder could not be flushed.
bool syncFolder(const std::filesystem::path& folder, std::string_view subsystem = "file");

// The folder holding `file` ("." for a bare name).
std::filesystem::path folderOf(const std::filesystem::path& file);

// `file` with `suffix` appended to its last component.
std::filesystem::path withSuffix(const std::filesystem::path& file, std::string_view suffix);

} // namespace gallop
