// The text field under any edits: the bytes are a script (a character limit, then edit
// operations with their typed text). After every edit the text is whole UTF-8 with no
// control characters, within the limit, and the caret sits on a character boundary.

#include "engine/ui/input_field.h"
#include "engine/ui/utf8.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void check(const gallop::InputField& f, int limit) {
  const std::string_view t = f.text;
  size_t chars = 0;
  for (size_t i = 0; i < t.size(); ++chars) {
    const size_t len = gallop::utf8::sequenceLength(t, i);
    if (len == 0) std::abort(); // typed text never leaves a broken sequence
    if (gallop::utf8::isControl(gallop::utf8::decode(t, i, len))) std::abort();
    i += len;
  }
  if (limit > 0 && chars > static_cast<size_t>(limit)) std::abort();
  if (static_cast<int>(chars) != f.length()) std::abort();
  const int caret = f.caret();
  if (caret < 0 || static_cast<size_t>(caret) > t.size()) std::abort();
  if (static_cast<size_t>(caret) < t.size() &&
      gallop::utf8::sequenceLength(t, static_cast<size_t>(caret)) == 0)
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  gallop::InputField f;
  const int limit = data[0] % 20; // 0: no limit; the name fields use 16
  f.characterLimit = limit;
  size_t i = 1;
  while (i < size) {
    const uint8_t op = data[i++];
    switch (op % 8) {
    case 0: {
      const size_t n = std::min<size_t>(op / 8, size - i);
      f.insert(std::string_view(reinterpret_cast<const char*>(data + i), n));
      i += n;
      break;
    }
    case 1: f.backspace(); break;
    case 2: f.deleteForward(); break;
    case 3: f.moveLeft(); break;
    case 4: f.moveRight(); break;
    case 5: f.moveHome(); break;
    case 6: f.moveEnd(); break;
    case 7: f.setCaret(op / 8); break;
    }
    check(f, limit);
  }
  return 0;
}
