#pragma once
// Settings: the deployed game's settings file (JSON): advert units and flags, the
// more-games address and the font override. Missing keys keep their defaults.

#include <filesystem>
#include <optional>
#include <string>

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

// Reads a settings file. On a malformed file returns nullopt and sets `error` to a
// message naming the file and the fault.
std::optional<Settings> loadSettings(const std::filesystem::path& file, std::string& error);

} // namespace gallop::app
