// Prefs: the store's former place, and moving a store (with its backup) to the new one.

#include "engine/prefs/prefs.h"

#include "engine/core/log.h"
#include "engine/prefs/atomic_file.h"

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace gallop {

namespace fs = std::filesystem;

namespace {

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

} // namespace

fs::path Prefs::formerPath() {
  // Relative values are ignored, as the XDG rules ask.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "gallop" / "prefs.json";
  const char* home = std::getenv("HOME");
  if (home && *home) return fs::path(home) / ".local" / "share" / "gallop" / "prefs.json";
  return fs::path(".") / "gallop-prefs.json";
}

bool Prefs::moveStore(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  if (from.empty() || to.empty() || fs::equivalent(from, to, ec)) return true;
  if (!fs::is_regular_file(fs::symlink_status(from, ec))) return true; // nothing to move
  if (fs::exists(fs::symlink_status(to, ec))) {
    Log::info("prefs: a store is already at " + quoted(to) + "; the one at " + quoted(from) +
              " is left as it is");
    return true;
  }
  try {
    fs::create_directories(folderOf(to), ec);
    if (ec) {
      Log::error("prefs: cannot move the store to " + quoted(to) +
                 ": cannot create its folder: " + ec.message());
      return false;
    }
    // The backup first: the main file arriving at `to` marks the move as done, so a move
    // cut short is simply made again at the next start.
    std::vector<fs::path> moved;
    for (const char* suffix : {".bak", ""}) {
      const fs::path src = withSuffix(from, suffix);
      FileRead read = readWholeFile(src, MaxFileBytes);
      if (read.status == FileRead::Status::Missing) continue;
      if (read.status != FileRead::Status::Ok) {
        if (*suffix) continue; // a backup that is not a plain file stays where it is
        Log::error("prefs: cannot move the store from " + quoted(src) + ": " + read.reason);
        return false;
      }
      if (std::string failure = replaceWholeFile(withSuffix(to, suffix), read.bytes, read.mode);
          !failure.empty()) {
        Log::error("prefs: cannot move the store from " + quoted(src) + ": " + failure);
        return false;
      }
      moved.push_back(src);
    }
    for (auto it = moved.rbegin(); it != moved.rend(); ++it)
      ::unlink(it->c_str());
    syncFolder(folderOf(from), "prefs");
    Log::info("prefs: moved the store from " + quoted(from) + " to " + quoted(to));
    return true;
  } catch (const std::exception& e) {
    Log::error(std::string("prefs: moving the store failed: ") + e.what());
    return false;
  }
}

} // namespace gallop
