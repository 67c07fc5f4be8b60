// The preferences parser on any bytes: it answers, never crashes, and what it takes is what
// a store holds.

#include "engine/prefs/prefs.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  gallop::Prefs::Parsed r = gallop::Prefs::parse(bytes);
  if (!r.ok && r.reason.empty()) std::abort();  // a refusal always says why
  if (!r.ok && !r.values.empty()) std::abort(); // and takes nothing
  return 0;
}
