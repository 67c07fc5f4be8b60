/*
 * Steps through, counts and filters UTF-8 that may be malformed. sequenceLength is the judge the
 * rest relies on: it gives the length of a well-formed character, or 0. next, previous and count
 * treat a byte outside any such character as a step of its own, so a walk can't get stuck on bad
 * input; appendFiltered drops it instead.
 */
#include "engine/ui/utf8.h"

namespace gallop::utf8 {

namespace {
// Without the cast, bytes from 0x80 up would turn into huge values where char is signed.
inline unsigned byteAt(std::string_view s, size_t i) { return static_cast<unsigned char>(s[i]); }
inline bool isContinuation(unsigned b) { return (b & 0xC0u) == 0x80u; }
} // namespace

size_t sequenceLength(std::string_view s, size_t i) {
  if (i >= s.size()) return 0;
  unsigned b0 = byteAt(s, i);
  if (b0 < 0x80u) return 1;
  size_t len;
  unsigned lo = 0x80u, hi = 0xBFu; // allowed range of the second byte
  if (b0 >= 0xC2u && b0 <= 0xDFu) {
    len = 2;
  } else if (b0 >= 0xE0u && b0 <= 0xEFu) {
    len = 3;
    if (b0 == 0xE0u) lo = 0xA0u; // overlong
    if (b0 == 0xEDu) hi = 0x9Fu; // surrogates
  } else if (b0 >= 0xF0u && b0 <= 0xF4u) {
    len = 4;
    if (b0 == 0xF0u) lo = 0x90u; // overlong
    if (b0 == 0xF4u) hi = 0x8Fu; // beyond U+10FFFF
  } else {
    return 0; // continuation byte, C0/C1 overlong lead, or F5..FF
  }
  // A character cut off by the end of the string is rejected before its missing bytes are read.
  if (i + len > s.size()) return 0;
  unsigned b1 = byteAt(s, i + 1);
  if (b1 < lo || b1 > hi) return 0;
  for (size_t k = 2; k < len; ++k)
    if (!isContinuation(byteAt(s, i + k))) return 0;
  return len;
}

// Checks nothing itself: `len` must be a nonzero result of sequenceLength at the same `i`.
char32_t decode(std::string_view s, size_t i, size_t len) {
  unsigned b0 = byteAt(s, i);
  if (len == 1) return b0;
  // The mask keeps the lead byte's payload bits: for C3 A9 it is 0x1F, leaving 3, and adding the
  // low six bits of A9 gives 0xE9.
  char32_t cp = b0 & (0x7Fu >> len);
  for (size_t k = 1; k < len; ++k)
    cp = (cp << 6) | (byteAt(s, i + k) & 0x3Fu);
  return cp;
}

size_t next(std::string_view s, size_t i) {
  if (i >= s.size()) return s.size();
  size_t len = sequenceLength(s, i);
  return i + (len ? len : 1);
}

size_t previous(std::string_view s, size_t i) {
  if (i == 0) return 0;
  if (i > s.size()) return s.size();
  // A well-formed sequence ending exactly at i starts at most 4 bytes back.
  for (size_t k = 1; k <= 4 && k <= i; ++k) {
    if (!isContinuation(byteAt(s, i - k))) {
      // The length must reach exactly to i. For "a" followed by a stray 0x80, the "a" is 1 long,
      // not 2, so only the stray byte is stepped over.
      if (sequenceLength(s, i - k) == k) return i - k;
      break;
    }
  }
  return i - 1;
}

size_t count(std::string_view s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); i = next(s, i))
    ++n;
  return n;
}

bool isControl(char32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029;
}

// `limit` counts characters appended, not bytes, and dropped ones don't use it up. `in` must not
// view `out`, whose memory may move as it grows.
size_t appendFiltered(std::string& out, std::string_view in, size_t limit) {
  size_t added = 0;
  for (size_t i = 0; i < in.size() && added < limit;) {
    size_t len = sequenceLength(in, i);
    if (len == 0) {
      ++i; // an invalid byte: dropped, and decoding resumes at the next byte
      continue;
    }
    if (!isControl(decode(in, i, len))) {
      out.append(in.substr(i, len));
      ++added;
    }
    i += len;
  }
  return added;
}

} // namespace gallop::utf8
