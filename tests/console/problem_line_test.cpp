// The quoting of the user's names and values in messages, case by case as
// ls --quoting-style=shell-escape writes them.
#include <gtest/gtest.h>

#include <string>

#include "console/problem_line.hpp"

namespace keylark {
namespace {

// Every case goes through both functions. The two expected strings differ only where the text
// needs no quoting, as with caf\xc3\xa9, which stays bare in one and gains single quotes in the
// other. Bytes that cannot be shown go into a $'...' part, and neighbouring ones share it: a, CR,
// LF, 0x7F gives 'a'$'\r\n\177'.
TEST(QuotedName, QuotesAsTheShellWouldTakeItBack) {
    // In C1Control the literal is split before 1m because a hex escape takes in every hex digit
    // that follows, so \x9b1 would be read as one number.
    struct Case {
        const char* name;
        std::string text;
        std::string quoted;
        std::string quotedAlways;
    } cases[] = {
        {"Plain", "notes.txt", "notes.txt", "'notes.txt'"},
        {"Empty", "", "''", "''"},
        {"Blank", "my notes", "'my notes'", "'my notes'"},
        {"TitleSequence", "x\x1b]0;pwned\a", "'x'$'\\033'']0;pwned'$'\\a'", "'x'$'\\033'']0;pwned'$'\\a'"},
        {"EscapeFirst", "\x1bx", "''$'\\033''x'", "''$'\\033''x'"},
        {"LineEndsAndDelete", "a\r\n\x7f", "'a'$'\\r\\n\\177'", "'a'$'\\r\\n\\177'"},
        {"SingleQuoteAlone", "it's", "\"it's\"", "\"it's\""},
        {"SingleQuoteWithOthers", "it's $5", "'it'\\''s $5'", "'it'\\''s $5'"},
        {"QuotesAroundAnEscape", "'\x1b'", "''\\'''$'\\033'\\'''", "''\\'''$'\\033'\\'''"},
        {"HashAtTheStart", "#a", "'#a'", "'#a'"},
        {"HashLater", "a#", "a#", "'a#'"},
        {"BraceAlone", "{", "'{'", "'{'"},
        {"BracesInside", "{a}", "{a}", "'{a}'"},
        {"Utf8", "caf\xc3\xa9", "caf\xc3\xa9", "'caf\xc3\xa9'"},
        {"BrokenUtf8", "a\xc3", "'a'$'\\303'", "'a'$'\\303'"},
        {"C1Control",
         "a\xc2\x9b"
         "1m",
         "'a'$'\\302\\233''1m'", "'a'$'\\302\\233''1m'"},
        {"Overlong", "\xc0\xaf", "''$'\\300\\257'", "''$'\\300\\257'"},
        {"Surrogate", "\xed\xa0\x80", "''$'\\355\\240\\200'", "''$'\\355\\240\\200'"},
    };
    for (const Case& c : cases) {
        // The trace puts the case name into a failure message, as the quoted strings alone are
        // hard to tell apart.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(quotedName(c.text), c.quoted);
        EXPECT_EQ(quotedNameAlways(c.text), c.quotedAlways);
    }
}

}  // namespace
}  // namespace keylark
