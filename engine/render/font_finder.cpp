/*
 * Asks fontconfig for the best match to a weighted list of wishes and accepts its answer only if
 * the path passes fontFileProblem(). The same check serves font paths that come from elsewhere,
 * and its text is worded to fit inside a log line.
 */
#include "engine/render/font_finder.h"

#include <fontconfig/fontconfig.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace gallop::render {

std::string findSystemFont(bool bold) {
  if (!FcInit()) return {};
  std::string found;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return {};
  // Families are tried in the order added, so the generic one is the fallback.
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("DejaVu Sans"));
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  // SDL_ttf opens outline fonts only; bitmap faces would not scale.
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // Fontconfig needs both substitutions done before FcFontMatch, or the match may be wrong.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
      // The string belongs to match, so it is copied before match is destroyed.
      std::string path(reinterpret_cast<const char*>(file));
      if (fontFileProblem(path).empty()) found = std::move(path);
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return found;
}

std::string fontFileProblem(const std::string& path) {
  struct stat st {};
  // stat follows symbolic links, so a link to a regular file passes.
  if (::stat(path.c_str(), &st) != 0) {
    return errno == ENOENT ? std::string("it does not exist")
                           : std::string("cannot inspect it: ") + std::strerror(errno);
  }
  if (S_ISDIR(st.st_mode)) return "it is a folder, not a font file";
  if (!S_ISREG(st.st_mode)) return "it is not a regular file";
  return {};
}

} // namespace gallop::render
