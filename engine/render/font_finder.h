#pragma once
// FontFinder: where the UI's typeface comes from. A font file named in the settings wins when
// it is usable; otherwise the system's DejaVu Sans (or, failing that, fontconfig's closest
// sans-serif face) is found through fontconfig.

#include <string>

namespace gallop::render {

// The system font for the UI: DejaVu Sans (bold or book) through fontconfig, else the
// closest sans-serif face it knows; "" when fontconfig has no font file at all.
std::string findSystemFont(bool bold);

// Why `path` cannot serve as a font file ("" when it is a readable regular file): missing,
// a folder, or not a regular file. Whether its bytes are a font is for the font library.
std::string fontFileProblem(const std::string& path);

} // namespace gallop::render
