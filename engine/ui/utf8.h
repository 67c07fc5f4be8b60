#pragma once
// UTF-8 helpers for text entry: validating sequences, stepping over code points and
// filtering typed text. An invalid byte is treated as a unit of its own everywhere, so
// nothing here can loop forever or split a valid character.

#include <cstddef>
#include <string>
#include <string_view>

namespace gallop::utf8 {

// Length (1..4) of the well-formed sequence starting at s[i], or 0 when the bytes there
// are not one (stray continuation byte, overlong form, surrogate, beyond U+10FFFF, cut off).
size_t sequenceLength(std::string_view s, size_t i);
// The code point of the well-formed sequence of `len` bytes at s[i].
char32_t decode(std::string_view s, size_t i, size_t len);
// The offset of the next code point boundary after i (i + 1 past an invalid byte).
size_t next(std::string_view s, size_t i);
// The offset of the code point boundary before i (i - 1 before an invalid byte).
size_t previous(std::string_view s, size_t i);
// Number of code points, an invalid byte counting as one.
size_t count(std::string_view s);
// Control characters: C0, DEL, C1 and the line and paragraph separators.
bool isControl(char32_t cp);
// Appends the well-formed, non-control code points of `in` to `out`, at most `limit`
// of them; returns how many were appended.
size_t appendFiltered(std::string& out, std::string_view in, size_t limit);

} // namespace gallop::utf8
