/*
 * Finds the player's settings file, reads it under a size cap and turns its JSON into a Settings
 * value. loadSettings fetches the bytes and hands them to parseSettings, which checks the overall
 * shape and then passes one key after another through read. Faults travel back the other way: read
 * names the field, parseSettings returns nullopt, and loadSettings puts the file's name in front.
 */
#include "app/settings.h"

#include "engine/prefs/atomic_file.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>

namespace gallop::app {

std::filesystem::path defaultSettingsPath() {
  // A variable that is set but empty counts as unset, so the search moves on to HOME.
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x)
    return std::filesystem::path(x) / "gallop" / "settings.json";
  if (const char* h = std::getenv("HOME"); h && *h)
    return std::filesystem::path(h) / ".config" / "gallop" / "settings.json";
  // With neither variable usable the path is relative, so it depends on the working directory.
  return "gallop-settings.json";
}

namespace {

// A settings file is a few hundred bytes; the cap only keeps a wrong path from eating memory.
constexpr std::size_t MaxSettingsBytes = 1024 * 1024;

// A missing key succeeds and leaves `out` as it was, which is how the defaults in Settings
// survive.
template <class T>
bool read(const nlohmann::json& j, const char* prefix, const char* key, T& out, const char* type,
          std::string& error) {
  auto it = j.find(key);
  if (it == j.end()) return true;
  bool ok;
  if constexpr (std::is_same_v<T, bool>)
    ok = it->is_boolean();
  else
    ok = it->is_string();
  if (!ok) {
    error = std::string(prefix) + key + ": expected " + type + ", found " +
            (it->is_null() ? "null" : it->type_name());
    return false;
  }
  out = it->get<T>();
  return true;
}

// "line L, column C" of a byte offset (1-based, columns in bytes).
std::string lineAndColumn(std::string_view bytes, std::size_t offset) {
  offset = std::min(offset, bytes.size());
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i < offset; ++i) {
    if (bytes[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

} // namespace

std::optional<Settings> parseSettings(std::string_view bytes, std::string& fault) {
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(bytes);
  } catch (const nlohmann::json::parse_error& e) {
    // e.byte is the 1-based offset of the byte the parser stopped at.
    fault = bytes.empty() ? "the file is empty, not valid JSON"
                          : "not valid JSON at " + lineAndColumn(bytes, e.byte ? e.byte - 1 : 0);
    return std::nullopt;
  } catch (const std::exception& e) {
    fault = std::string("not valid JSON (") + e.what() + ")";
    return std::nullopt;
  }
  if (!j.is_object()) {
    fault = std::string("expected a JSON object, found ") + j.type_name();
    return std::nullopt;
  }
  Settings s;
  // Stands in for an absent "ads" object, so the reads below need no separate case.
  static const nlohmann::json empty = nlohmann::json::object();
  const nlohmann::json* ads = &empty;
  if (auto it = j.find("ads"); it != j.end()) {
    if (!it->is_object()) {
      fault = std::string("ads: expected an object, found ") + it->type_name();
      return std::nullopt;
    }
    ads = &*it;
  }
  // The && chain stops at the first bad field, so `fault` describes that one.
  bool ok = read(*ads, "ads.", "publishingApp", s.publishingApp, "true or false", fault) &&
            read(*ads, "ads.", "ShowBannerOnStart", s.showBannerOnStart, "true or false", fault) &&
            read(*ads, "ads.", "bannerUnit", s.bannerUnit, "a string", fault) &&
            read(*ads, "ads.", "interstitialUnit", s.interstitialUnit, "a string", fault) &&
            read(*ads, "ads.", "rewardedUnit", s.rewardedUnit, "a string", fault) &&
            read(j, "", "moreGamesUrl", s.moreGamesUrl, "a string", fault) &&
            read(j, "", "font", s.font, "a string", fault);
  if (!ok) return std::nullopt;
  return s;
}

std::optional<Settings> loadSettings(const std::filesystem::path& file, std::string& error) {
  const std::string name = "settings file '" + file.string() + "': ";
  FileRead read = readWholeFile(file, MaxSettingsBytes);
  switch (read.status) {
  case FileRead::Status::Ok: break;
  case FileRead::Status::Missing: error = name + "not found"; return std::nullopt;
  default: error = name + read.reason; return std::nullopt;
  }
  std::string fault;
  auto s = parseSettings(read.bytes, fault);
  // `error` is written on failure only.
  if (!s) error = name + fault;
  return s;
}

} // namespace gallop::app
