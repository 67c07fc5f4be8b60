/*
 * Checks which font file ends up in use: the one findSystemFont returns, or an override path given
 * to Font::open. An override that can't be used must still leave the font ready, on the regular
 * system face. The later tests take their expected path from findSystemFont itself, so they don't
 * depend on where the fonts are installed.
 */
#include "engine/core/log.h"
#include "engine/render/font.h"
#include "engine/render/font_finder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace gallop::render {
namespace {

namespace fs = std::filesystem;

TEST(FontFinder, TheSystemFontIsFoundThroughFontconfig) {
  const std::string regular = findSystemFont(false);
  ASSERT_FALSE(regular.empty()) << "fonts-dejavu-core is installed with the game's packages";
  EXPECT_NE(regular.find("DejaVuSans"), std::string::npos) << regular;
  EXPECT_NE(findSystemFont(true), regular) << "the bold face is a file of its own";
}

// An override that cannot serve costs one log line, never the text.
TEST(FontFinder, ABadOverrideFallsBackToTheSystemFont) {
  const fs::path dir =
      fs::path(::testing::TempDir()) / ("gallop-font-" + std::to_string(::getpid()));
  fs::create_directories(dir / "folder.ttf");
  // The explicit length keeps the literal's closing NUL: 15 bytes plus it make 16. The temporary
  // stream closes at the end of this statement, so the bytes are on file before the font is
  // opened.
  std::ofstream(dir / "noise.ttf", std::ios::binary) << std::string("\x13\x37 not a font \xff", 16);
  const std::string cases[] = {(dir / "missing.ttf").string(), (dir / "folder.ttf").string(),
                               (dir / "noise.ttf").string(), "/dev/zero"};
  for (const std::string& path : cases) {
    SCOPED_TRACE(path);
    // A fresh capture for each path, so the count of one below can't include an earlier path's
    // message.
    LogCapture log;
    Font font;
    std::string message;
    EXPECT_TRUE(font.open(path, message)) << message;
    EXPECT_TRUE(font.ready());
    EXPECT_EQ(font.path(), findSystemFont(false));
    ASSERT_EQ(log.messages().size(), 1u);
    EXPECT_NE(log.messages()[0].find(path), std::string::npos) << log.messages()[0];
    EXPECT_NE(log.messages()[0].find("using the system font"), std::string::npos);
  }
  EXPECT_NE(fontFileProblem((dir / "folder.ttf").string()).find("folder"), std::string::npos);
  fs::remove_all(dir);
}

TEST(FontFinder, AGoodOverrideIsUsed) {
  // Bold differs from the regular fallback, so an open that ignored the override would show in
  // path().
  const std::string bold = findSystemFont(true);
  Font font;
  std::string message;
  ASSERT_TRUE(font.open(bold, message)) << message;
  EXPECT_EQ(font.path(), bold);
}

} // namespace
} // namespace gallop::render
