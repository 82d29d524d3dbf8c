#include <iconv.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "console/cp437.hpp"

namespace keylark {
namespace {

// The system's own code page 437 converter, as an independent account of
// the published mapping.
std::string systemUtf8(unsigned char code) {
    iconv_t converter = iconv_open("UTF-8", "IBM437");
    // iconv_open reports failure as -1 cast to its handle type. The empty string given back then
    // lets the test below skip itself.
    if (reinterpret_cast<std::intptr_t>(converter) == -1) return {};
    char input[1] = {static_cast<char>(code)};
    char output[8] = {};
    char* in = input;
    char* out = output;
    std::size_t inLeft = 1;
    std::size_t outLeft = sizeof output;
    // iconv moves the in and out pointers forward as it converts, so afterwards out stands just
    // past the last byte written and marks the end of the result.
    std::size_t converted = iconv(converter, &in, &inLeft, &out, &outLeft);
    // Closed before the result is looked at, so a failed conversion does not leak the converter.
    iconv_close(converter);
    if (converted == static_cast<std::size_t>(-1)) return {};
    return std::string(output, out);
}

TEST(Cp437, PrintableCodesFollowThePublishedMapping) {
    // One probe with a plain letter skips the test when the converter is missing, instead of
    // failing once for each code.
    if (systemUtf8('A').empty()) GTEST_SKIP() << "no IBM437 converter on this system";
    for (int code = 32; code < 256; ++code) {
        // Code 127 shows as the picture U+2302, which is checked with the control codes below.
        if (code == 127) continue;
        SCOPED_TRACE(code);
        EXPECT_EQ(cp437Utf8(static_cast<std::uint8_t>(code)), systemUtf8(static_cast<unsigned char>(code)));
    }
}

TEST(Cp437, ControlCodesShowTheirPictures) {
    struct PictureCase {
        int code;
        char32_t unicode;
    };
    const PictureCase cases[] = {
        {0, 0x0020},  {1, 0x263A},  {7, 0x2022},  {8, 0x25D8},   {13, 0x266A},
        {17, 0x25C4}, {24, 0x2191}, {31, 0x25BC}, {127, 0x2302},
    };
    for (const PictureCase& row : cases) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(cp437Unicode(static_cast<std::uint8_t>(row.code)), row.unicode);
    }
}

TEST(Cp437, EveryGlyphReadsBackAsItsCode) {
    // Code 0 is left out because it shows as a blank, U+0020, which reads back as 32, as the check
    // after the loop shows. Code 255 looks blank too but must read back as 255, so its character
    // cannot be U+0020.
    for (int code = 1; code < 256; ++code) {
        SCOPED_TRACE(code);
        std::string encoded;
        appendUtf8(encoded, cp437Unicode(static_cast<std::uint8_t>(code)));
        EXPECT_EQ(cp437Utf8(static_cast<std::uint8_t>(code)), encoded);
        EXPECT_EQ(cp437FromUnicode(cp437Unicode(static_cast<std::uint8_t>(code))), code);
    }
    EXPECT_EQ(cp437FromUnicode(cp437Unicode(0)), 32);
    EXPECT_EQ(cp437FromUnicode(0x4E00), std::nullopt);
}

TEST(Utf8, EncodesEachLengthAtItsBoundaries) {
    struct Utf8Case {
        char32_t character;
        std::string bytes;
    };
    // The rows stand in pairs around each change of length: 0x7F is the last character in one byte
    // and 0x80 the first in two, 0x7FF and 0x800 part two from three, and 0xFFFF and 0x10000 three
    // from four.
    const Utf8Case cases[] = {
        {0x41, "A"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const Utf8Case& row : cases) {
        SCOPED_TRACE(static_cast<unsigned>(row.character));
        std::string encoded;
        appendUtf8(encoded, row.character);
        EXPECT_EQ(encoded, row.bytes);
    }
}

TEST(Cp437Ascii, StandInsArePrintableAscii) {
    for (int code = 0; code < 256; ++code) {
        SCOPED_TRACE(code);
        char standIn = cp437Ascii(static_cast<std::uint8_t>(code));
        EXPECT_GE(standIn, 32);
        EXPECT_LE(standIn, 126);
        // Printable ASCII must stand for itself; 127 is outside that range and becomes a question
        // mark.
        if (code >= 32 && code <= 126) {
            EXPECT_EQ(standIn, code);
        }
    }
}

TEST(Cp437Ascii, StandInsLookLikeTheirGlyphs) {
    struct StandInCase {
        int code;
        char standIn;
    };
    // A question mark serves both for a glyph that resembles one, 168, and for glyphs with no
    // likeness in ASCII, such as 1 and 224.
    const StandInCase cases[] = {
        {0, ' '},   {255, ' '}, {17, '<'},  {196, '-'}, {217, '\''}, {179, '|'}, {218, '+'}, {197, '+'}, {205, '='},
        {176, '#'}, {219, '#'}, {130, 'e'}, {165, 'N'}, {167, 'o'},  {168, '?'}, {224, '?'}, {1, '?'},   {127, '?'},
    };
    for (const StandInCase& row : cases) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(cp437Ascii(static_cast<std::uint8_t>(row.code)), row.standIn);
    }
}

TEST(LocaleName, Utf8InAnySpellingOfItsCodeset) {
    struct Case {
        const char* name;
        bool utf8;
    };
    // The codeset is what follows the dot, up to any @, or the whole name when it is just "UTF-8".
    // Case and the hyphen do not matter, but all of it must match: UTF-16 and "utf8x" are refused.
    for (Case c : {Case{"en_US.UTF-8", true}, Case{"C.UTF-8", true}, Case{"C.utf8", true},
                   Case{"de_DE.UTF-8@euro", true}, Case{"UTF-8", true}, Case{"fr_FR.Utf8", true}, Case{"C", false},
                   Case{"POSIX", false}, Case{"en_US", false}, Case{"en_US.ISO-8859-1", false},
                   Case{"ru_RU.KOI8-R", false}, Case{"en_US.UTF-16", false}, Case{"utf8x", false}, Case{"", false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(localeNameIsUtf8(c.name), c.utf8);
    }
}

}  // namespace
}  // namespace keylark
