/*
 * Checks, through tables of cases against literal expectations, what the program gets from
 * terminfo: the bytes that put a terminal back, the error for an unknown type, the number of
 * colors and the table of key strings. Most cases name a terminal type and run under a trace of
 * that name. The key table has an order to keep: readKeyStrings takes no terminal type, so the
 * entry must have been loaded before it is called.
 */
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fakes/terminfo_entries.hpp"
#include "platform/terminfo.hpp"

namespace keylark {
namespace {

using fakes::visibleBytes;

TEST(Terminfo, RestoreBytesLeaveTheCursorWhereItIs) {
    struct RestoreCase {
        const char* term;
        std::string bytes;  // rmkx, sgr0, cnorm
    };
    // The whole string is compared, so the order rmkx, sgr0, cnorm counts, and a capability the
    // entry lacks adds nothing: linux starts at sgr0, and vt100 ends with it.
    const RestoreCase cases[] = {
        {"xterm-256color", "\x1b[?1l\x1b>\x1b(B\x1b[m\x1b[?12l\x1b[?25h"},
        {"linux", "\x1b[m\x0f\x1b[?25h\x1b[?0c"},
        {"vt100", "\x1b[?1l\x1b>\x1b[m\x0f"},
    };
    for (const RestoreCase& row : cases) {
        SCOPED_TRACE(row.term);
        std::string error;
        std::optional<TerminalCapabilities> capabilities = fakes::capabilitiesFor(row.term, error);
        ASSERT_TRUE(capabilities) << error;
        EXPECT_EQ(visibleBytes(restoreBytes(*capabilities)), visibleBytes(row.bytes));
    }
}

TEST(Terminfo, UnknownTerminalTypeIsReported) {
    int devNull = open("/dev/null", O_RDWR);
    std::string error;
    EXPECT_FALSE(loadTerminfo("keylark-no-such-terminal", devNull, error));
    close(devNull);
    EXPECT_EQ(error, "unknown terminal type 'keylark-no-such-terminal'");
    // TERM comes from the environment, and comes back quoted.
    EXPECT_FALSE(loadTerminfo("x\x1b]0;t\a", -1, error));
    // Printable runs stand in single quotes and each control byte in its own $'...' piece, ESC as
    // \033 and BEL as \a, so printing the message sends no raw escape sequence to the terminal.
    EXPECT_EQ(error, "unknown terminal type 'x'$'\\033'']0;t'$'\\a'");
}

TEST(Terminfo, ColorsOfATerminalType) {
    struct ColorCase {
        const char* term;
        int colors;
    };
    // A known type without colors and an unknown type both give 0, so the number alone does not
    // tell them apart.
    for (const ColorCase& row : {ColorCase{"xterm-256color", 256}, ColorCase{"linux", 8}, ColorCase{"vt100", 0},
                                 ColorCase{"keylark-no-such-terminal", 0}, ColorCase{"", 0}}) {
        SCOPED_TRACE(row.term);
        EXPECT_EQ(terminfoColors(row.term), row.colors);
    }
}

TEST(Terminfo, KeyStringsCarryPcScanCodesAndKeypadCharacters) {
    struct KeyCase {
        const char* term;
        std::size_t count;  // every key the entry has
        std::vector<KeyString> expected;
    };
    const KeyCase cases[] = {
        // xterm has every key, the keypad's extended names among them.
        {"xterm-256color",
         39,
         {{"\x1bOP", 59},
          {"\x1b[21~", 68},
          {"\x1bOA", 72},
          {"\x1bOB", 80},
          {"\x1bOD", 75},
          {"\x1bOC", 77},
          {"\x1bOH", 71},
          {"\x1b[3~", 83},
          {"\x1bOE", 76},
          {"\x1bOM", 0, 13},
          {"\x1bOw", 0, '7'},
          {"\x1bOs", 0, '3'},
          {"\x1bOx", 0, '8'},
          {"\x1bOE", 0, '5'},
          {"\x1bOp", 0, '0'},
          {"\x1bOk", 0, '+'},
          {"\x1bOo", 0, '/'},
          {"\x1bOl", 0, ','}}},
        {"linux", 21, {{"\x1b[[A", 59}, {"\x1b[[E", 63}, {"\x1b[A", 72}, {"\x1b[1~", 71}, {"\x1b[G", 0, '5'}}},
        // vt100 names its keypad 1 ka1; the decoder goes by the letter.
        {"vt100", 20, {{"\x1bOM", 0, 13}, {"\x1bOq", 0, '7'}, {"\x1bOp", 0, '1'}}},
    };
    for (const KeyCase& row : cases) {
        SCOPED_TRACE(row.term);
        std::string error;
        ASSERT_TRUE(fakes::capabilitiesFor(row.term, error)) << error;
        // This must follow capabilitiesFor in the same round, or the strings would belong to the
        // previous row's terminal.
        std::vector<KeyString> strings = readKeyStrings();
        // The expected lists are only samples, 18 of 39 strings for xterm, so the size is what
        // catches an extra or a lost key.
        EXPECT_EQ(strings.size(), row.count);
        for (const KeyString& key : row.expected) {
            SCOPED_TRACE(visibleBytes(key.bytes));
            bool found = false;
            // All three fields are compared because the bytes alone are not unique: xterm's \x1bOE
            // stands once with scan code 76 and once with the character '5'.
            for (const KeyString& string : strings)
                found = found ||
                    (string.bytes == key.bytes && string.scanCode == key.scanCode && string.character == key.character);
            EXPECT_TRUE(found);
        }
    }
}

}  // namespace
}  // namespace keylark
