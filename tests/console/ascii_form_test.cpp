// The ASCII form of a UTF-8 lesson: which bytes are UTF-8, what a
// converter's answers count as, what is kept exactly as it stands, and the
// line that tells the learner. The converter here is a table; the real one
// is tested in platform/text_to_ascii_test.cpp.
#include <gtest/gtest.h>

#include <map>

#include "console/ascii_form.hpp"

namespace keylark {
namespace {

// The refused rows cover each way a sequence can go wrong. C0 80, E0 80 AF and F0 8F BF BF spell
// U+0000, U+002F and U+FFFF in more bytes than they need. ED A0 80 would be the surrogate U+D800,
// and F4 90 80 80 would be U+110000, one past the highest character, F4 8F BF BF. Code page 437
// text usually fails sooner: 82 has no lead byte before it, and C4 is a lead byte followed by
// another.
TEST(AsciiForm, TellsUtf8FromOtherBytes) {
    struct Case {
        const char* name;
        std::string bytes;
        bool utf8;
    } cases[] = {
        {"Empty", "", true},
        {"Ascii", "fff jjj\r\n\x1a", true},
        {"TwoBytes", "caf\xc3\xa9", true},
        {"ThreeBytes", "\xe2\x80\x94", true},
        {"FourBytes", "\xf0\x9f\x98\x80", true},
        {"Highest", "\xf4\x8f\xbf\xbf", true},
        {"Cp437Accent", "caf\x82", false},
        {"Cp437Box", "\xc4\xc4\xc4", false},
        {"LoneContinuation", "\x80", false},
        {"OverlongTwo", "\xc0\x80", false},
        {"OverlongThree", "\xe0\x80\xaf", false},
        {"OverlongFour", "\xf0\x8f\xbf\xbf", false},
        {"Surrogate", "\xed\xa0\x80", false},
        {"PastHighest", "\xf4\x90\x80\x80", false},
        {"NoSuchLead", "\xf5\x80\x80\x80", false},
        {"CutShort", "abc\xe2\x80", false},
        {"CutByAscii", "\xe2\x80x", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isUtf8(c.bytes), c.utf8);
    }
    // The lead byte E2 announces three bytes, so the text after the dash is not counted.
    EXPECT_EQ(utf8SequenceLength("\xe2\x80\x94rest"), 3u);
    // Empty input gives 0, so a loop that steps by this length must check for the end itself or it
    // would never move on.
    EXPECT_EQ(utf8SequenceLength(""), 0u);
}

// A converter with a few answers, counting how often it is asked.
struct TableConverter {
    // Four kinds of answer lead to a character being left out: "?", an empty form, a control
    // character and a refusal. The tests below tell them apart by these rows.
    std::map<std::string, std::optional<std::string>> answers = {
        {"\xc3\xa9", "e"},  // é
        {"\xe2\x80\x9c", "\""},  // “
        {"\xe2\x80\x9d", "\""},  // ”
        {"\xe2\x80\x94", "--"},  // —
        {"\xe2\x80\xa6", "..."},  // …
        {"\xe4\xb8\xad", "?"},  // 中: glibc's mark of no form
        {"\xc2\xbf", "?"},  // ¿: its own form is "?"
        {"\xcc\x81", ""},  // a combining acute accent
        {"\xe2\x80\xa8", "\n"},  // a line separator turned into a line feed
        {"\xf0\x9f\x98\x80", std::nullopt},  // refused
    };
    int asked = 0;
    // The returned function keeps a pointer to this converter, so the converter must outlive it
    // and stay where it is.
    Transliteration transliteration() {
        return [this](std::string_view character) -> std::optional<std::string> {
            ++asked;
            auto found = answers.find(std::string(character));
            // A character not in the table is refused just like one listed with no answer. The
            // accented i of the LoneQuestionMarkFormLeftOut case is not listed, which is why that
            // case counts two left out and keeps only "s?".
            return found == answers.end() ? std::nullopt : found->second;
        };
    }
};

// The counts are of characters, not of the bytes they take or give: a dash that becomes "--"
// counts once. A question mark in the text is ASCII and stays, while one given as an answer means
// no form. A leading byte order mark is dropped without counting as replaced or left out, so a
// text with nothing else outside ASCII is Converted with both counts 0.
TEST(AsciiForm, ReplacesOrLeavesOutEachCharacterOutsideAscii) {
    struct Case {
        const char* name;
        std::string bytes;
        TextForm form;
        std::string text;
        std::int64_t replaced;
        std::int64_t leftOut;
    } cases[] = {
        {"AsciiUntouched", "fff jjj\r\n", TextForm::Ascii, "", 0, 0},
        {"Cp437Untouched", "na\x8bve caf\x82\r\n", TextForm::NotUtf8, "", 0, 0},
        {"InvalidUntouched", "caf\xc3\xa9 \xff", TextForm::NotUtf8, "", 0, 0},
        {"Replaced", "caf\xc3\xa9 \xe2\x80\x9cok\xe2\x80\x9d", TextForm::Converted, "cafe \"ok\"", 3, 0},
        {"DashAndEllipsis",
         "a\xe2\x80\x94"
         "b\xe2\x80\xa6",
         TextForm::Converted, "a--b...", 2, 0},
        {"NoFormLeftOut",
         "x\xe4\xb8\xad"
         "y",
         TextForm::Converted, "xy", 0, 1},
        {"OwnQuestionMarksKept", "why?\xe4\xb8\xad?", TextForm::Converted, "why??", 0, 1},
        {"LoneQuestionMarkFormLeftOut", "\xc2\xbfs\xc3\xad?", TextForm::Converted, "s?", 0, 2},
        {"EmptyFormLeftOut", "e\xcc\x81", TextForm::Converted, "e", 0, 1},
        {"ControlFormLeftOut",
         "a\xe2\x80\xa8"
         "b",
         TextForm::Converted, "ab", 0, 1},
        {"RefusedLeftOut", "\xf0\x9f\x98\x80!", TextForm::Converted, "!", 0, 1},
        {"LineEndsAndCtrlZKept", "\xc3\xa9\r\n\xc3\xa9\n\xc3\xa9\r\x1a", TextForm::Converted, "e\r\ne\ne\r\x1a", 3, 0},
        {"ByteOrderMarkDropped",
         "\xef\xbb\xbf"
         "caf\xc3\xa9\r\n",
         TextForm::Converted, "cafe\r\n", 1, 0},
        {"ByteOrderMarkAlone",
         "\xef\xbb\xbf"
         "abc",
         TextForm::Converted, "abc", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new converter for each case starts the count of questions at 0.
        TableConverter converter;
        const AsciiForm form = asciiForm(c.bytes, converter.transliteration());
        EXPECT_EQ(form.form, c.form);
        // The text is filled only for a converted lesson; for Ascii and NotUtf8 it is empty, and
        // the caller still has the bytes it passed in.
        EXPECT_EQ(form.text, c.text);
        EXPECT_EQ(form.replaced, c.replaced);
        EXPECT_EQ(form.leftOut, c.leftOut);
        // The InvalidUntouched row has a valid accented e before its bad byte, so a count of 0
        // there shows that the whole text is judged before the first character is converted.
        if (c.form != TextForm::Converted) {
            EXPECT_EQ(converter.asked, 0) << "only UTF-8 text is converted";
        }
    }
}

TEST(AsciiForm, AsksForEachCharacterOnce) {
    TableConverter converter;
    std::string bytes;
    // Each line adds one accented e and one character without a form, 2000 in all but only two
    // different ones. The answers must be remembered, the one that leaves a character out
    // included, while the counts still rise with each occurrence.
    for (int i = 0; i < 1000; ++i) bytes += "caf\xc3\xa9 \xe4\xb8\xad\n";
    const AsciiForm form = asciiForm(bytes, converter.transliteration());
    EXPECT_EQ(converter.asked, 2);
    EXPECT_EQ(form.replaced, 1000);
    EXPECT_EQ(form.leftOut, 1000);
}

TEST(AsciiForm, NoteSaysWhatBecameOfTheCharacters) {
    // The text "x" is a filler: the note is made from the file name, the form and the two counts.
    const auto converted = [](std::int64_t replaced, std::int64_t leftOut) {
        return AsciiForm{TextForm::Converted, "x", replaced, leftOut};
    };
    // The name is 104 characters long and its last 10 are "/notes.txt". The note spends 9 columns
    // on "keylark: " and 57 on what follows the name, which leaves 13 of the 79 for "..." and
    // those 10.
    const std::string longName = "/home/learner/" + std::string(80, 'd') + "/notes.txt";
    struct Case {
        const char* name;
        std::string fileName;
        AsciiForm form;
        std::string note;
    } cases[] = {
        {"Both", "notes.txt", converted(12, 2),
         "keylark: notes.txt: 12 characters replaced by their ASCII forms, 2 left out\n"},
        {"OneReplaced", "notes.txt", converted(1, 0), "keylark: notes.txt: 1 character replaced by its ASCII form\n"},
        {"OnlyReplaced", "notes.txt", converted(5, 0),
         "keylark: notes.txt: 5 characters replaced by their ASCII forms\n"},
        {"OneLeftOut", "a.txt", converted(0, 1), "keylark: a.txt: 1 character left out: it has no ASCII form\n"},
        {"OnlyLeftOut", "a.txt", converted(0, 3), "keylark: a.txt: 3 characters left out: they have no ASCII form\n"},
        {"NothingToSay", "a.txt", converted(0, 0), ""},
        {"NotConverted", "a.txt", AsciiForm{TextForm::NotUtf8, "", 0, 0}, ""},
        {"LongNameCutAtItsStart", longName, converted(12, 2),
         "keylark: ..." + longName.substr(longName.size() - 10) +
             ": 12 characters replaced by their ASCII forms, 2 left out\n"},
        {"NameShownPrintable", "caf\xc3\xa9\x1b.txt", converted(1, 0),
         "keylark: caf??.txt: 1 character replaced by its ASCII form\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string note = asciiFormNote(c.fileName, c.form);
        EXPECT_EQ(note, c.note);
        // Bytes can stand for columns here because the name is shown in printable ASCII. In the
        // NameShownPrintable row the two bytes of the accented e become one question mark and the
        // escape byte another.
        EXPECT_LE(note.size(), 80u) << "79 columns and the line end";
    }
    EXPECT_EQ(asciiFailureNote("notes.txt", "no C.UTF-8 locale"),
              "keylark: notes.txt: no ASCII form made (no C.UTF-8 locale); drilled as it is\n");
}

}  // namespace
}  // namespace keylark
