// Prefs::parse: the bytes of a store file to its values, or the reason they are not a store.

#include "engine/prefs/prefs.h"

#include <nlohmann/json.hpp>

#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

namespace gallop {

using json = nlohmann::json;

namespace {

// How a value that the store cannot take is described in the log.
const char* typeName(const json& v) {
  if (v.is_number_float()) {
    // A whole number too large for 64 bits arrives here as a double.
    double d = v.get<double>();
    if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) > static_cast<double>(INT_MAX))
      return "outside the 32-bit range";
    return "a fractional number";
  }
  if (v.is_number()) return "an integer";
  return v.type_name();
}

// Takes the store out of a parsed document, or says why the document is not one.
void takeValues(const json& doc, Prefs::Parsed& r) {
  if (!doc.is_object()) {
    r.reason = "the file is not a JSON object";
    return;
  }
  auto format = doc.find("format");
  if (format == doc.end()) {
    r.reason = "the file has no \"format\" version";
    return;
  }
  if (!format->is_number_integer()) {
    r.reason = "\"format\" is not an integer";
    return;
  }
  if (*format != Prefs::FormatVersion) {
    r.reason = "format " + format->dump() + " is not one this version reads (only " +
               std::to_string(Prefs::FormatVersion) + ")";
    return;
  }
  auto ints = doc.find("ints");
  auto strings = doc.find("strings");
  if (ints != doc.end() && !ints->is_object()) {
    r.reason = "\"ints\" is not an object";
    return;
  }
  if (strings != doc.end() && !strings->is_object()) {
    r.reason = "\"strings\" is not an object";
    return;
  }
  if (ints != doc.end()) {
    for (const auto& [key, v] : ints->items()) {
      bool fits = false;
      if (v.is_number_unsigned()) {
        fits = v.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT_MAX);
      } else if (v.is_number_integer()) {
        auto n = v.get<std::int64_t>();
        fits = n >= INT_MIN && n <= INT_MAX;
      }
      if (fits) {
        r.values.emplace(key, static_cast<int>(v.get<std::int64_t>()));
      } else {
        r.skipped.push_back("ints \"" + key + "\" (" +
                            (v.is_number_integer() ? std::string("outside the 32-bit range")
                                                   : std::string(typeName(v))) +
                            ")");
      }
    }
  }
  if (strings != doc.end()) {
    for (const auto& [key, v] : strings->items()) {
      if (!v.is_string()) {
        r.skipped.push_back("strings \"" + key + "\" (" + typeName(v) + ")");
      } else if (r.values.contains(key)) {
        r.skipped.push_back("strings \"" + key + "\" (the key already holds an integer)");
      } else {
        r.values.emplace(key, v.get<std::string>());
      }
    }
  }
  r.ok = true;
}

} // namespace

Prefs::Parsed Prefs::parse(std::string_view bytes) {
  Parsed r;
  try {
    json doc = json::parse(bytes, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) {
      r.reason = bytes.empty() ? "the file is empty" : "the file is not valid JSON";
      return r;
    }
    takeValues(doc, r);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& e) {
    r = Parsed{};
    r.reason = std::string("the file cannot be read: ") + e.what();
  }
  return r;
}

} // namespace gallop
