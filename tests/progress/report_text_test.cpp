// The texts the report is built from: numbers, names and times, in each form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "progress/report_text.hpp"

namespace keylark {
namespace {

// Checks the small text builders against exact expected strings. Each case table makes its calls
// while it is being filled, so the loop under it only compares, and a failed case is named by its
// trace while the rest still run. Widths count terminal columns, not bytes or characters, which is
// why cutting, padding and measuring are checked with accents, wide characters and color codes. A
// report style here is a width, a color switch and a UTF-8 switch, in that order.
TEST(ReportText, NumbersNamesAndTimes) {
    // The optional last number is the widest the text may be. 12345.678 with two decimals needs 8
    // columns, so for 7 it drops to one decimal; 123456789 needs 9 even with none, so it turns to
    // an exponent. 5e9 seconds is about 1388889 hours, 9 columns with its unit, so a width of 8
    // leaves the exponent.
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    } cases[] = {
        {"TwoDecimals", decimalText(54.0, 2), "54.00"},
        {"FewerDecimalsToFit", decimalText(12345.678, 2, 7), "12345.7"},
        {"ExponentWhenNothingElseFits", decimalText(123456789.0, 2, 7), "1e+08"},
        {"Duration", durationText(754.4), "0:12:34"},
        {"DurationRoundsToTheSecond", durationText(59.5), "0:01:00"},
        {"LongDuration", durationText(36 * 3600 + 5), "36:00:05"},
        {"NegativeDurationIsNone", durationText(-3), "0:00:00"},
        {"NotANumberIsNone", durationText(std::nan("")), "0:00:00"},
        {"DurationInHoursWhenTooWide", durationText(5e9, 8), "1e+06 h"},
        {"CountInFull", countText(123456789, 9), "123456789"},
        {"CountInExponentOnlyWhenItCannotFit", countText(123456789, 6), "1e+08"},
        {"Space", characterName(' '), "space"},
        {"Letter", characterName('r'), "r"},
        {"PaddedRight", padRight("ab", 4) + "|", "ab  |"},
        {"PaddedLeftByColumnsNotBytes", padLeft("█", 3), "  █"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.text, c.expected);
    }
    // The two escape sequences count for nothing: two letters, a space and two blocks make 5.
    EXPECT_EQ(textColumns("\x1b[1mab\x1b[0m ▁▂"), 5);
    EXPECT_EQ(painted("x", "36", ReportStyle{80, true, false}), "\x1b[36mx\x1b[0m");
    // With color off the text comes back bare, even in UTF-8.
    EXPECT_EQ(painted("x", "36", ReportStyle{80, false, true}), "x");
}

// Names from the history: cut with a mark that cannot be read as a path's
// "~", shown as they are in UTF-8 but for controls and broken bytes, and in
// ASCII one '?' for each character that is not ASCII.
TEST(ReportText, NamesInEachForm) {
    const ReportStyle ascii{80, false, false};
    const ReportStyle utf8{80, false, true};
    // Some literals are split after a hex escape because the escape would otherwise swallow a
    // following letter such as b or e as another hex digit. Of broken bytes, a sequence cut short
    // gives one '?', while overlong and surrogate forms give one for each byte.
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    } cases[] = {
        {"NameCutAtTheEnd", fitText("home-row-f-j", 8, utf8), "home-ro\u2026"},
        {"NameCutAtTheEndInAscii", fitText("home-row-f-j", 8, ascii), "home-..."},
        {"PathCutAtTheStart", fitText("/home/ada/letter.txt", 12, utf8, Cut::Start), "\u2026/letter.txt"},
        {"PathCutAtTheStartInAscii", fitText("/home/ada/letter.txt", 12, ascii, Cut::Start), "...etter.txt"},
        {"NarrowerThanTheMark", fitText("letter.txt", 2, ascii), "le"},
        {"FitsAsItIs", fitText("keylrk.dta", 10, ascii), "keylrk.dta"},
        {"ControlsAndEscapes", printableName("a\x1b[2Jb\xC3\xA9", utf8), "a?[2Jb\xC3\xA9"},
        {"ControlsAndEscapesInAscii", printableName("a\x1b[2Jb\xC3\xA9", ascii), "a?[2Jb?"},
        {"AccentsAsTheyAre",
         printableName("\xC3\x9C"
                       "bung f\xC3\xBCr",
                       utf8),
         "\xC3\x9C"
         "bung f\xC3\xBCr"},
        {"OneQuestionMarkPerCharacterInAscii",
         printableName("Gr\xC3\xBC\xC3\x9F"
                       "e \xE6\x97\xA5",
                       ascii),
         "Gr??e ?"},
        {"C1Control", printableName("a\xC2\x85z", utf8), "a?z"},
        {"RightToLeftOverride",
         printableName("txt.\xE2\x80\xAE"
                       "exe",
                       utf8),
         "txt.?exe"},
        {"StrayAndBrokenBytes",
         printableName("a\xFF\xBF"
                       "b\xE2\x82",
                       utf8),
         "a??b?"},
        {"OverlongAndSurrogate", printableName("\xC0\xAF|\xED\xA0\x80", utf8), "??|???"},
        {"WideCharactersCutByColumns", fitText("\u65E5\u672C\u8A9E\u306E\u30EC\u30C3\u30B9\u30F3", 8, utf8),
         "\u65E5\u672C\u8A9E\u2026"},
        {"WidePathCutAtTheStart", fitText("/home/\u65E5\u672C/\u8A9E.txt", 8, utf8, Cut::Start), "\u2026/\u8A9E.txt"},
        {"PaddedByColumnsOfWideCharacters", padRight("\u65E5\u672C", 6) + "|", "\u65E5\u672C  |"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.text, c.expected);
    }
    EXPECT_EQ(textColumns("\u65E5\u672C\u8A9E"), 6);
    EXPECT_EQ(textColumns("e\xCC\x81t\xC3\xA9"), 3) << "a combining accent takes no column";
    EXPECT_EQ(textColumns("\uFF21\uFF22"), 4) << "full-width letters";
}

}  // namespace
}  // namespace keylark
