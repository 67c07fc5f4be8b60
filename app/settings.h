#pragma once
// Settings: the deployed game's settings file (JSON): advert units and flags, the
// more-games address and the font override. Missing keys keep their defaults.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace gallop::app {

struct Settings {
  bool publishingApp = false;     // true: use the production advert units below
  bool showBannerOnStart = false; // request a banner when the ad manager starts
  std::string bannerUnit;         // production banner unit identifier
  std::string interstitialUnit;   // production interstitial unit identifier
  std::string rewardedUnit;       // production rewarded unit identifier
  std::string moreGamesUrl = "https://example.org/gallop/more-games"; // publisher's page
  std::string font; // path of a TTF font to use instead of DejaVu Sans
};

// The default file: $XDG_CONFIG_HOME/gallop/settings.json (or ~/.config/...).
std::filesystem::path defaultSettingsPath();

// Parses a settings file's bytes. On a malformed one returns nullopt and sets `fault` to
// what is wrong: not valid JSON (at line and column), not an object, or a field of the wrong
// type ("ads.publishingApp: expected true or false, found string").
std::optional<Settings> parseSettings(std::string_view bytes, std::string& fault);

// Reads a settings file: refused without reading when it is missing, not a regular file
// (a folder, a pipe, a device) or too large. On failure returns nullopt and sets `error` to a
// message naming the file and the fault.
std::optional<Settings> loadSettings(const std::filesystem::path& file, std::string& error);

} // namespace gallop::app
