#include "app/settings.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace gallop::app {

std::filesystem::path defaultSettingsPath() {
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x)
    return std::filesystem::path(x) / "gallop" / "settings.json";
  if (const char* h = std::getenv("HOME"); h && *h)
    return std::filesystem::path(h) / ".config" / "gallop" / "settings.json";
  return "gallop-settings.json";
}

namespace {

template <class T>
bool read(const nlohmann::json& j, const char* key, T& out, const char* type, std::string& error) {
  if (!j.contains(key)) return true;
  const auto& v = j.at(key);
  bool ok;
  if constexpr (std::is_same_v<T, bool>)
    ok = v.is_boolean();
  else
    ok = v.is_string();
  if (!ok) {
    error = std::string("\"") + key + "\" must be " + type;
    return false;
  }
  out = v.get<T>();
  return true;
}

} // namespace

std::optional<Settings> loadSettings(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot read settings file " + file.string();
    return std::nullopt;
  }
  std::stringstream buf;
  buf << in.rdbuf();
  nlohmann::json j = nlohmann::json::parse(buf.str(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = "settings file " + file.string() + " is not a JSON object";
    return std::nullopt;
  }
  Settings s;
  std::string fault;
  const nlohmann::json* ads = &j;
  nlohmann::json empty = nlohmann::json::object();
  if (j.contains("ads")) {
    if (!j["ads"].is_object()) {
      error = "settings file " + file.string() + ": \"ads\" must be an object";
      return std::nullopt;
    }
    ads = &j["ads"];
  } else {
    ads = &empty;
  }
  bool ok = read(*ads, "publishingApp", s.publishingApp, "true or false", fault) &&
            read(*ads, "ShowBannerOnStart", s.showBannerOnStart, "true or false", fault) &&
            read(*ads, "bannerUnit", s.bannerUnit, "a string", fault) &&
            read(*ads, "interstitialUnit", s.interstitialUnit, "a string", fault) &&
            read(*ads, "rewardedUnit", s.rewardedUnit, "a string", fault) &&
            read(j, "moreGamesUrl", s.moreGamesUrl, "a string", fault) &&
            read(j, "font", s.font, "a string", fault);
  if (!ok) {
    error = "settings file " + file.string() + ": " + fault;
    return std::nullopt;
  }
  return s;
}

} // namespace gallop::app
