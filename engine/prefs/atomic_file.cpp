/*
 * Reads and writes whole files through POSIX descriptors that close themselves, and reports
 * failures as text, where an empty string from a write means success. A read checks type and size
 * on the open descriptor before it takes any bytes. A replacement goes to a temporary file beside
 * the target, is flushed, renamed over the target, and then the folder is flushed, so the target's
 * name leads to either the old content or the complete new one.
 */
#include "engine/prefs/atomic_file.h"

#include "engine/core/log.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gallop {

namespace fs = std::filesystem;

namespace {

std::string errnoText(int err) { return std::strerror(err); }

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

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

} // namespace

FileId fileIdOf(const struct stat& st) {
  FileId id;
  id.device = static_cast<unsigned long long>(st.st_dev);
  id.inode = static_cast<unsigned long long>(st.st_ino);
  id.size = static_cast<unsigned long long>(st.st_size);
  // Seconds and nanoseconds become one number: 2 s and 5 ns give 2000000005, so two writes within
  // the same second can still differ.
  id.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000ll +
               static_cast<long long>(st.st_mtim.tv_nsec);
  return id;
}

// The descriptor already held is closed first, or it would leak; the self check keeps a self-move
// from closing the one being kept.
Fd& Fd::operator=(Fd&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

Fd::~Fd() {
  if (fd_ >= 0) ::close(fd_);
}

bool Fd::close() {
  // Ownership is given up before the call, so the destructor never closes the same number twice,
  // even when close fails. With nothing open the result is success.
  int f = std::exchange(fd_, -1);
  return f < 0 || ::close(f) == 0;
}

FileRead readWholeFile(const fs::path& path, std::size_t maxBytes) {
  FileRead r;
  // Returns that only set a reason rely on this default.
  r.status = FileRead::Status::Unreadable;
  // O_NONBLOCK: opening a named pipe for reading must not wait for a writer.
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!fd) {
    if (errno == ENOENT) {
      r.status = FileRead::Status::Missing;
    } else if (errno == ENXIO) {
      r.status = FileRead::Status::NotAFile; // a socket, or a device with nothing behind it
      r.reason = "it is not a regular file";
    } else {
      r.reason = "cannot open it: " + errnoText(errno);
    }
    return r;
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) {
    r.reason = "cannot inspect it: " + errnoText(errno);
    return r;
  }
  if (!S_ISREG(st.st_mode)) {
    r.status = FileRead::Status::NotAFile;
    r.reason = std::string("it is ") + kindOf(st.st_mode) + ", not a regular file";
    return r;
  }
  if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
    r.status = FileRead::Status::TooLarge;
    r.reason = "it is too large (" + std::to_string(st.st_size) + " bytes; at most " +
               std::to_string(maxBytes) + ")";
    return r;
  }
  // A regular file never blocks; clear the flag anyway so reads are plain.
  ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  r.bytes.resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  // The loop trusts read's end of file, not the size from fstat. A 100-byte file with a cap of
  // 1000 fills its buffer, which then grows to 1001 so that a further read can return 0; a read
  // into no space would also return 0 and hide later growth. Room for one byte past the cap is
  // enough to prove the file too large.
  for (;;) {
    if (got == r.bytes.size()) {
      if (got >= maxBytes + 1) break;                     // grew past the cap since fstat
      r.bytes.resize(std::min(got + 4096, maxBytes + 1)); // grew since fstat
    }
    ssize_t n = ::read(fd.get(), r.bytes.data() + got, r.bytes.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      r.reason = "cannot read it: " + errnoText(errno);
      r.bytes.clear();
      return r;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  if (got > maxBytes) {
    r.status = FileRead::Status::TooLarge;
    r.reason = "it is too large (over " + std::to_string(maxBytes) + " bytes)";
    r.bytes.clear();
    return r;
  }
  // Cuts off the spare room, and also the tail if the file shrank after fstat.
  r.bytes.resize(got);
  r.status = FileRead::Status::Ok;
  // The identity dates from before the first read, so a write that lands during the read leaves it
  // behind the file's current one.
  r.id = fileIdOf(st);
  r.mode = static_cast<unsigned>(st.st_mode & 07777);
  return r;
}

std::string writeWholeFile(const fs::path& path, std::string_view bytes, bool exclusive,
                           unsigned mode, FileId* id) {
  // With exclusive set, an existing file makes the open fail, and the return below comes before
  // any unlink, so that file survives. Otherwise it is emptied at once.
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | (exclusive ? O_EXCL : O_TRUNC);
  // Created owner-writable so the bytes can go in; the wanted mode is set once they are.
  Fd fd(::open(path.c_str(), flags, 0600));
  if (!fd) return "cannot create " + quoted(path) + ": " + errnoText(errno);
  std::string failure;
  struct stat st {};
  // The order matters: the mode is set before fsync so that it is flushed too, fstat follows the
  // writing so that size and time are final, and close comes last because it can still report an
  // error.
  if (!writeAll(fd.get(), bytes)) {
    failure = "cannot write " + quoted(path) + ": " + errnoText(errno);
  } else if (::fchmod(fd.get(), static_cast<mode_t>(mode & 07777)) != 0) {
    failure = "cannot set the mode of " + quoted(path) + ": " + errnoText(errno);
  } else if (::fsync(fd.get()) != 0) {
    failure = "cannot flush " + quoted(path) + " to disk: " + errnoText(errno);
  } else if (id && ::fstat(fd.get(), &st) != 0) {
    failure = "cannot inspect " + quoted(path) + ": " + errnoText(errno);
  } else if (!fd.close()) {
    failure = "cannot close " + quoted(path) + ": " + errnoText(errno);
  }
  // A partly written file is removed, including one that existed before and was truncated here.
  if (!failure.empty()) {
    ::unlink(path.c_str());
  } else if (id) {
    *id = fileIdOf(st);
  }
  return failure;
}

std::string replaceWholeFile(const fs::path& path, std::string_view bytes, unsigned mode,
                             FileId* id) {
  // The same folder normally means the same file system, which rename needs to swap the name in
  // one step.
  const fs::path temp = withSuffix(path, ".tmp");
  if (std::string failure = writeWholeFile(temp, bytes, false, mode, id); !failure.empty())
    return failure;
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    // Saved because unlink may overwrite errno.
    int err = errno;
    ::unlink(temp.c_str());
    return "cannot rename " + quoted(temp) + " over " + quoted(path) + ": " + errnoText(err);
  }
  // The new content is already in place, so a failed flush is only logged and the replacement
  // still counts as done.
  syncFolder(folderOf(path));
  return {};
}

bool syncFolder(const fs::path& folder, std::string_view subsystem) {
  Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // EINVAL and ENOTSUP come from file systems that cannot flush a folder, and count as success.
  if (!fd || (::fsync(fd.get()) != 0 && errno != EINVAL && errno != ENOTSUP)) {
    Log::warning(std::string(subsystem) + ": cannot flush folder " + quoted(folder) + ": " +
                 errnoText(errno) + " (the file is written but may not survive a power cut)");
    return false;
  }
  return true;
}

fs::path folderOf(const fs::path& file) {
  fs::path folder = file.parent_path();
  // A bare name such as save.dat has no parent, and opening an empty path would fail.
  return folder.empty() ? fs::path(".") : folder;
}

fs::path withSuffix(const fs::path& file, std::string_view suffix) {
  fs::path p = file;
  // Appends to the full name, so a.json becomes a.json.tmp and keeps its extension.
  p += std::string(suffix);
  return p;
}

} // namespace gallop
