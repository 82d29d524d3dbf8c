// Code page 437, the character set of the PC text screen, and the two ways
// its glyphs reach a terminal: as Unicode characters in UTF-8, or as plain
// ASCII stand-ins where the locale is not UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace keylark {

// The Unicode character that shows the glyph of a code page 437 code: the
// published mapping for 32-255, the pictures of the PC screen for 1-31 and
// 127 (1 is U+263A, 17 U+25C4, 127 U+2302), and a blank for 0.
char32_t cp437Unicode(std::uint8_t code);

// The UTF-8 bytes of cp437Unicode(code), one to three of them.
std::string_view cp437Utf8(std::uint8_t code);

// A printable ASCII character that stands for the glyph on a terminal that
// cannot show it (see the table in cp437.cpp).
char cp437Ascii(std::uint8_t code);

// The code whose glyph is the Unicode character, for reading a terminal's
// cells back as screen characters; none when no glyph looks like it. A blank
// reads back as 32.
std::optional<std::uint8_t> cp437FromUnicode(char32_t character);

// Whether a locale name ("en_US.UTF-8", "C.utf8", "de_DE.UTF-8@euro") names
// the UTF-8 character set: its codeset, the part after the point and before
// any "@", or the whole name when it has no point, is UTF-8 in any spelling.
bool localeNameIsUtf8(std::string_view name);

// Appends the UTF-8 encoding of a Unicode character (U+0000 to U+10FFFF).
void appendUtf8(std::string& out, char32_t character);

}  // namespace keylark
