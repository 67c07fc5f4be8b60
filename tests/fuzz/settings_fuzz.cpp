// The settings parser on any bytes: a settings value or a message, never a crash.

#include "app/settings.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string fault;
  auto s = gallop::app::parseSettings(bytes, fault);
  if (!s && fault.empty()) std::abort(); // a refusal always says what is wrong
  return 0;
}
