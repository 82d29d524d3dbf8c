/*
 * Checks the bytes the terminal encoder queues in the pending string of a TerminalOutput, and also
 * the terminfo loading and the descriptor writing that surround it. Most tests load a terminfo
 * entry, call startTerminalOutput, then draw runs or place the cursor and compare pending with
 * exact escape sequences. The encoder remembers position, attribute and cursor state from call to
 * call, so the expected bytes depend on the calls before them and the order within a test matters.
 * The last tests need no terminal type: they push bytes through real pipes.
 */
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/terminal_output.hpp"

namespace keylark {
namespace {

// The encoder for a terminal type, as runOnTerminal makes it; the terminfo
// entry is loaded for /dev/null so that no terminal is needed.
TerminalOutput outputFor(const std::string& term, int rows = 25, int columns = 80, bool utf8 = true) {
    int devNull = open("/dev/null", O_RDWR);
    std::string error;
    bool loaded = loadTerminfo(term.c_str(), devNull, error);
    close(devNull);
    // A fatal assertion is only allowed in a function that returns void, so this marks the test as
    // failed and carries on to return an output.
    if (!loaded) ADD_FAILURE() << error;
    TerminalOutput output;
    // No terminal type is passed here: the capabilities come from the entry loaded last, so this
    // must follow the load with no other load between. The size comes from the arguments, which
    // lets a test ask for 24x60.
    output.capabilities = readCapabilities(rows, columns, utf8);
    return output;
}

// The encoder for a terminal described only here, compiled with tic into a
// directory of its own; empty capabilities when tic is missing.
TerminalOutput outputForEntry(const std::string& name, const std::string& entry, int rows = 25) {
    // The process id keeps test processes that run side by side apart. Within one process the path
    // is the same for each call, which works because the directory is removed at the end.
    auto directory = std::filesystem::temp_directory_path() / ("keylark-terminfo-" + std::to_string(getpid()));
    std::filesystem::create_directories(directory);
    auto source = directory / (name + ".src");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before tic reads it. The name starts in column one, and the lines of the entry must be
    // indented to count as its continuation.
    std::ofstream(source) << name << "|terminal for the encoder tests,\n" << entry << "\n";
    std::string command = "tic -o '" + directory.string() + "' '" + source.string() + "' 2>/dev/null";
    TerminalOutput output;
    // A missing tic gives a non-zero status, and the output then keeps its default capabilities.
    // Callers see that from the empty cursorAddress and skip.
    if (std::system(command.c_str()) == 0) {
        // TERMINFO makes the lookup find the entry compiled here. It is needed only while
        // outputFor loads, and is unset again so that later tests find the installed entries.
        setenv("TERMINFO", directory.c_str(), 1);
        output = outputFor(name, rows);
        unsetenv("TERMINFO");
    }
    std::filesystem::remove_all(directory);
    return output;
}

// What one run adds to the output.
std::string drawn(TerminalOutput& output, int row, int column, std::string_view characters,
                  std::uint8_t attribute) {
    std::vector<Cell> cells;
    for (char character : characters) cells.push_back({static_cast<std::uint8_t>(character), attribute});
    // Only the bytes are cleared; what the encoder knows of position and attribute stays. Two
    // calls in a row therefore show what the second run could leave out.
    output.pending.clear();
    drawCells(output, row, column, cells);
    return output.pending;
}

// Escape bytes shown readably in failure messages.
std::string visible(const std::string& bytes) {
    std::string shown;
    for (unsigned char byte : bytes) {
        // Tested before the other control bytes, or escape would come out as "^[". The rest are
        // shown by adding 64: 0x0F is 15, and 79 is "O", giving "^O".
        if (byte == 0x1B)
            shown += "\\E";
        else if (byte < 32)
            shown += "^" + std::string(1, static_cast<char>(byte + 64));
        else
            shown += static_cast<char>(byte);
    }
    return shown;
}

// Each string is a full reset followed by foreground 7 and background 0, as sent when the
// attribute on the terminal is unknown. The two differ only in the reset of the entry.
const std::string xtermNormal = "\x1b(B\x1b[m\x1b[37m\x1b[40m";
const std::string screenNormal = "\x1b[m\x0f\x1b[37m\x1b[40m";

// Three runs go to one encoder. The first must send both move and attribute. The second has the
// same attribute but starts at column 10 while the cursor is at 12, so only the move remains. The
// third starts at 12, just where the cursor is, and sends its characters alone.
TEST(TerminalOutput, SendsMovesAndAttributesOnlyWhenTheyChange) {
    struct TermCase {
        const char* term;
        std::string normalAttribute;  // 7 on 0 from any state
    };
    const TermCase cases[] = {
        {"xterm-256color", xtermNormal}, {"xterm", xtermNormal},     {"screen-256color", screenNormal},
        {"tmux-256color", screenNormal}, {"linux", screenNormal},    {"vt100", "\x1b[m\x0f"},
    };
    for (const TermCase& row : cases) {
        SCOPED_TRACE(row.term);
        TerminalOutput output = outputFor(row.term);
        startTerminalOutput(output);
        // vt100's cup carries padding, which must not reach the terminal.
        EXPECT_EQ(visible(drawn(output, 5, 10, "ab", 0x07)), visible("\x1b[5;10H" + row.normalAttribute + "ab"));
        EXPECT_EQ(visible(drawn(output, 5, 10, "ab", 0x07)), visible("\x1b[5;10Hab"));
        EXPECT_EQ(drawn(output, 5, 12, "cd", 0x07), "cd");
    }
}

// An attribute holds the foreground in its low four bits, the background in the next three and
// blink in the top bit. PC and ANSI numbers swap red and blue: 0x0C is bright 4, which becomes
// ANSI 1 and so "\x1b[91m" with sixteen colours, or bold with "\x1b[31m" with eight.
TEST(TerminalOutput, MapsPcColoursOntoTheTerminal) {
    struct ColourCase {
        const char* name;
        const char* term;
        std::uint8_t from;
        std::uint8_t to;
        std::string bytes;
    };
    // Bold and blink are added without a reset but can only be taken away with one, and the reset
    // also drops the colours. That is why 0xF0 to 0x70 sends both colours again although neither
    // changed.
    const ColourCase cases[] = {
        {"BlueIsAnsiFour", "xterm-256color", 0x07, 0x01, "\x1b[34m"},
        {"BrownIsAnsiThree", "xterm-256color", 0x07, 0x06, "\x1b[33m"},
        {"CyanIsAnsiSix", "xterm-256color", 0x07, 0x03, "\x1b[36m"},
        {"BrightWhiteIsColourFifteen", "xterm-256color", 0x07, 0x0F, "\x1b[97m"},
        {"LightRedIsColourNine", "xterm-256color", 0x07, 0x0C, "\x1b[91m"},
        {"BlueBackgroundIsAnsiFour", "xterm-256color", 0x07, 0x17, "\x1b[44m"},
        {"ReverseColoursAreBlackOnWhite", "xterm-256color", 0x07, 0x70, "\x1b[30m\x1b[47m"},
        {"BlinkIsAdded", "xterm-256color", 0x07, 0xF0, "\x1b[5m\x1b[30m\x1b[47m"},
        {"BlinkOffNeedsAReset", "xterm-256color", 0xF0, 0x70, "\x1b(B\x1b[m\x1b[30m\x1b[47m"},
        {"EightColoursBrightIsBold", "xterm", 0x07, 0x0F, "\x1b[1m"},
        {"EightColoursLightRedIsBoldRed", "xterm", 0x07, 0x0C, "\x1b[1m\x1b[31m"},
        {"EightColoursBoldOffNeedsAReset", "xterm", 0x0F, 0x07, xtermNormal},
        {"LinuxBlinkingBright", "linux", 0x07, 0x8F, "\x1b[1m\x1b[5m"},
        {"Vt100BackgroundIsReverse", "vt100", 0x07, 0x70, "\x1b[7m"},
        {"Vt100BrightIsBold", "vt100", 0x07, 0x0F, "\x1b[1m"},
        {"Vt100BlinkingReverse", "vt100", 0x07, 0xF0, "\x1b[5m\x1b[7m"},
        {"Vt100BrightOnColourIsBoldReverse", "vt100", 0x07, 0x4E, "\x1b[1m\x1b[7m"},
        {"Vt100BackToNormal", "vt100", 0x70, 0x07, "\x1b[m\x0f"},
        // Blue on black looks like white on black where there are no colours.
        {"Vt100IgnoresForegroundColour", "vt100", 0x07, 0x01, ""},
        // sun has reverse video only: a wrong key is still apart from a
        // right one, which looks like plain text.
        {"NoBlinkWrongKeyStaysReverse", "sun", 0x07, 0xF0, "\x1b[7m"},
        {"NoBoldBrightIsPlain", "sun", 0x07, 0x0F, ""},
    };
    for (const ColourCase& row : cases) {
        SCOPED_TRACE(row.name);
        TerminalOutput output = outputFor(row.term);
        startTerminalOutput(output);
        // Makes the starting attribute known to the encoder and leaves the cursor on column 2, so
        // the next run shows just the change of attribute.
        drawn(output, 1, 1, "a", row.from);
        EXPECT_EQ(visible(drawn(output, 1, 2, "b", row.to)), visible(row.bytes + "b"));
    }
}

// setf and setb number colours as the PC does, so 0x16 gives 6 and 1 unswapped, where setaf and
// setab would take 3 and 4. In 0x19 the background is still 1 and is not sent again; foreground 9
// becomes bold with 1.
TEST(TerminalOutput, PcOrderedColourStringsTakeThePcNumbers) {
    TerminalOutput output = outputForEntry(
        "keylark-pc-colours", "\tam, xenl, colors#8, cols#80, lines#25, cup=\\E[%i%p1%d;%p2%dH,\n"
                              "\tsgr0=\\E[m, bold=\\E[1m, setf=<F%p1%d>, setb=<B%p1%d>,");
    if (output.capabilities.cursorAddress.empty()) GTEST_SKIP() << "tic is not available";
    startTerminalOutput(output);
    EXPECT_EQ(drawn(output, 1, 1, "a", 0x16), "\x1b[1;1H\x1b[m<F6><B1>a");
    EXPECT_EQ(drawn(output, 1, 2, "b", 0x19), "\x1b[1m<F1>b");
}

TEST(TerminalOutput, AfterTheLastColumnThePositionIsUnknown) {
    TerminalOutput output = outputFor("xterm-256color");
    startTerminalOutput(output);
    // Nine characters fill columns 70 to 78, so the next two runs continue at 79 and 80 without a
    // move.
    drawn(output, 3, 70, "abcdefghi", 0x07);
    EXPECT_EQ(drawn(output, 3, 79, "j", 0x07), "j");
    EXPECT_EQ(drawn(output, 3, 80, "k", 0x07), "k");
    // Pending wrap: the cursor may be on column 80 or 81, or on the next row.
    EXPECT_EQ(visible(drawn(output, 4, 1, "l", 0x07)), visible("\x1b[4;1Hl"));
}

// On a terminal that wraps at the margin, a character in the last column of the last row can
// scroll the whole screen. The entry and the size decide the way round it: only a run that reaches
// row 25, column 80 of a 25x80 terminal without the newline glitch needs the insertion.
TEST(TerminalOutput, BottomRightCornerNeverScrolls) {
    struct CornerCase {
        const char* name;
        const char* term;
        int rows;
        int columns;
        std::string bytes;
    };
    const std::string cons25Normal = "\x1b[m\x1b[37m\x1b[40m";
    const std::string ansiNormal = "\x1b[0;10m\x1b[37m\x1b[40m";
    const CornerCase cases[] = {
        // Written one column early, then pushed into the corner by inserting
        // its neighbour in front of it.
        {"InsertOneCharacter", "cons25", 25, 80,
         "\x1b[25;79H" + cons25Normal + "X\x1b[25;79HY\x1b[25;79H\x1b[@X"},
        {"InsertWithParameter", "ansi", 25, 80,
         "\x1b[25;79H" + ansiNormal + "X\x1b[25;79HY\x1b[25;79H\x1b[1@X"},
        {"NewlineGlitchWritesItDirectly", "xterm-256color", 25, 80, "\x1b[25;79H" + xtermNormal + "XY"},
        {"NotTheCornerOnATallerTerminal", "cons25", 30, 80, "\x1b[25;79H" + cons25Normal + "XY"},
        {"NotTheCornerOnAWiderTerminal", "cons25", 25, 100, "\x1b[25;79H" + cons25Normal + "XY"},
    };
    for (const CornerCase& row : cases) {
        SCOPED_TRACE(row.name);
        TerminalOutput output = outputFor(row.term, row.rows, row.columns);
        startTerminalOutput(output);
        EXPECT_EQ(visible(drawn(output, 25, 79, "XY", 0x07)), visible(row.bytes));
    }
}

TEST(TerminalOutput, CornerIsLeftAloneWhenItCannotBeFilledSafely) {
    // The neighbour is not known yet: nothing to insert.
    TerminalOutput cons25 = outputFor("cons25");
    startTerminalOutput(cons25);
    EXPECT_EQ(drawn(cons25, 25, 80, "Y", 0x07), "");

    // This entry has automatic margins but neither the newline glitch nor a way to insert a
    // character, so X is sent and Y is left out.
    TerminalOutput noInsert = outputForEntry(
        "keylark-no-insert", "\tam, colors#8, cols#80, lines#25, cup=\\E[%i%p1%d;%p2%dH, sgr0=\\E[m,\n"
                             "\tsetaf=\\E[3%p1%dm, setab=\\E[4%p1%dm,");
    if (noInsert.capabilities.cursorAddress.empty()) GTEST_SKIP() << "tic is not available";
    startTerminalOutput(noInsert);
    EXPECT_EQ(visible(drawn(noInsert, 25, 79, "XY", 0x07)), visible("\x1b[25;79H\x1b[m\x1b[37m\x1b[40mX"));
}

// The function takes rows first, while the text gives columns first. A line may use one column
// less than the width: the whole notice has 43 characters and needs 44 columns, and 12 columns
// leave 11 characters of each half. With one row only the first half is shown.
TEST(TerminalOutput, TooSmallNoticeSaysWhatIsNeededInWhatFits) {
    struct NoticeCase {
        int rows;
        int columns;
        std::vector<std::string> lines;
    };
    const NoticeCase cases[] = {
        {20, 60, {"keylark needs 80x25; this terminal is 60x20"}},
        {25, 79, {"keylark needs 80x25; this terminal is 79x25"}},
        {24, 200, {"keylark needs 80x25; this terminal is 200x24"}},
        // 43 characters never take the last column, so 43 columns split.
        {10, 43, {"keylark needs 80x25;", "this terminal is 43x10"}},
        {1, 30, {"keylark needs 80x25;"}},
        {5, 12, {"keylark nee", "this termin"}},
    };
    for (const NoticeCase& row : cases) {
        SCOPED_TRACE(std::to_string(row.columns) + "x" + std::to_string(row.rows));
        EXPECT_EQ(terminalTooSmallNotice(row.rows, row.columns), row.lines);
    }
}

TEST(TerminalOutput, WhileTooSmallOnlyTheNoticeIsShownAndARepaintBringsAllBack) {
    TerminalOutput output = outputFor("xterm-256color", 24, 60);
    startTerminalOutput(output);
    // Centred: row 12 of 24, columns 9-51 of 60, on a cleared screen.
    EXPECT_EQ(visible(output.pending), visible("\x1b[?1h\x1b=\x1b(B\x1b[m\x1b[?25l\x1b[H\x1b[2J"
                                               "\x1b[12;9Hkeylark needs 80x25; this terminal is 60x24"));
    // The run covers columns 58 to 62, past the edge of this terminal. Nothing is sent, but all
    // five cells must be kept for the repaint below.
    EXPECT_EQ(drawn(output, 2, 58, "abcde", 0x70), "");
    output.pending.clear();
    // The wanted cursor is remembered in the same way: no bytes now, but it ends each repaint
    // below.
    placeTerminalCursor(output, true, 3, 4);
    finishFrame(output);
    EXPECT_EQ(output.pending, "");

    struct SizeCase {
        const char* name;
        int rows;
        int columns;
    };
    for (SizeCase size : {SizeCase{"JustLargeEnough", 25, 80}, SizeCase{"Larger", 30, 100}}) {
        SCOPED_TRACE(size.name);
        // Stands for output still queued when the size changes. It must be dropped, since its
        // positions belong to the old size.
        output.pending = "a frame drawn for the old size";
        resizeTerminal(output, size.rows, size.columns);
        const std::string& sent = output.pending;
        // The 13 bytes are the reset (6), home (3) and clear (4). The reset comes first so that
        // the clearing does not use a leftover attribute.
        EXPECT_EQ(visible(sent.substr(0, 13)), visible("\x1b(B\x1b[m\x1b[H\x1b[2J"));
        EXPECT_EQ(sent.find("frame"), std::string::npos);
        // Every row of the area from column 1, with what was drawn meanwhile.
        for (int row = 1; row <= 25; ++row)
            EXPECT_NE(sent.find("\x1b[" + std::to_string(row) + ";1H"), std::string::npos) << row;
        // Columns 1 to 57 are blank, so the kept run starts at column 58 as drawn, now uncut.
        EXPECT_NE(sent.find(std::string(57, ' ') + "\x1b[30m\x1b[47mabcde"), std::string::npos);
        EXPECT_EQ(visible(sent.substr(sent.size() - 18)), visible("\x1b[3;4H\x1b[?12l\x1b[?25h"));
    }

    output.pending.clear();
    // Shrinking again brings the notice back, and parking then uses the last row of the real
    // terminal, 20, not row 25 of the drawn area.
    resizeTerminal(output, 20, 90);
    EXPECT_NE(output.pending.find("this terminal is 90x20"), std::string::npos);
    output.pending.clear();
    parkCursor(output);
    EXPECT_EQ(visible(output.pending), visible("\x1b[20;1H"));
}

TEST(TerminalOutput, ResumeTurnsTheKeypadOnAgainAndRepaints) {
    TerminalOutput output = outputFor("xterm-256color");
    startTerminalOutput(output);
    drawn(output, 25, 1, "panel", 0x70);
    placeTerminalCursor(output, false, 1, 1);
    output.pending.clear();
    parkCursor(output);
    EXPECT_EQ(visible(output.pending), visible("\x1b[25;1H"));
    // A size of 0 by 0 leaves the known 25x80 in place: the repaint reaches row 25 instead of
    // giving way to the notice.
    resumeTerminalOutput(output, 0, 0);
    const std::string& sent = output.pending;
    // Seven bytes of keypad and cursor-key mode precede the usual 13 of reset and clear. A resize
    // does not send those seven, a resume does.
    EXPECT_EQ(visible(sent.substr(0, 20)), visible("\x1b[?1h\x1b=\x1b(B\x1b[m\x1b[H\x1b[2J"));
    EXPECT_NE(sent.find("\x1b[25;1H\x1b[30m\x1b[47mpanel"), std::string::npos);
    EXPECT_EQ(visible(sent.substr(sent.size() - 6)), visible("\x1b[?25l"));
}

TEST(TerminalOutput, GlyphsFollowTheLocale) {
    const std::string enterGlyph = "\x11\xC4\xD9";
    TerminalOutput utf8 = outputFor("xterm-256color", 25, 80, true);
    TerminalOutput ascii = outputFor("xterm-256color", 25, 80, false);
    startTerminalOutput(utf8);
    startTerminalOutput(ascii);
    // Settles position and attribute first, so the runs below return the glyphs alone. Each input
    // byte must fill one column in either locale, whether as a three-byte UTF-8 character or as
    // one ASCII character.
    drawn(utf8, 1, 1, " ", 0x07);
    drawn(ascii, 1, 1, " ", 0x07);
    EXPECT_EQ(drawn(utf8, 1, 2, enterGlyph, 0x07), "\u25C4\u2500\u2518");
    EXPECT_EQ(drawn(ascii, 1, 2, enterGlyph, 0x07), "<-'");
}

TEST(TerminalOutput, ShowsTheCursorWhereTheProgramWantsIt) {
    TerminalOutput output = outputFor("xterm-256color");
    startTerminalOutput(output);
    output.pending.clear();
    placeTerminalCursor(output, true, 24, 1);
    EXPECT_EQ(visible(output.pending), visible("\x1b[24;1H\x1b[?12l\x1b[?25h"));
    output.pending.clear();
    placeTerminalCursor(output, true, 24, 1);
    EXPECT_EQ(output.pending, "");

    // Drawing elsewhere takes the cursor along; the frame's end brings it back.
    drawn(output, 5, 5, "a", 0x07);
    output.pending.clear();
    finishFrame(output);
    EXPECT_EQ(visible(output.pending), visible("\x1b[24;1H"));

    output.pending.clear();
    // Hiding is sent once for the two calls, and without a move, since the place of a hidden
    // cursor does not show.
    placeTerminalCursor(output, false, 24, 1);
    placeTerminalCursor(output, false, 24, 1);
    EXPECT_EQ(visible(output.pending), visible("\x1b[?25l"));
    output.pending.clear();
    drawn(output, 6, 5, "b", 0x07);
    output.pending.clear();
    // With the cursor hidden, the end of the frame does not bring it back from where the drawing
    // left it.
    finishFrame(output);
    EXPECT_EQ(output.pending, "");
}

// Only the capabilities are used, so no start is needed, and no move is among the bytes. A string
// the entry lacks is simply absent: linux begins with sgr0, and vt100 ends with it.
TEST(TerminalOutput, RestoreBytesLeaveTheCursorWhereItIs) {
    struct RestoreCase {
        const char* term;
        std::string bytes;  // rmkx, sgr0, cnorm
    };
    const RestoreCase cases[] = {
        {"xterm-256color", "\x1b[?1l\x1b>\x1b(B\x1b[m\x1b[?12l\x1b[?25h"},
        {"linux", "\x1b[m\x0f\x1b[?25h\x1b[?0c"},
        {"vt100", "\x1b[?1l\x1b>\x1b[m\x0f"},
    };
    for (const RestoreCase& row : cases) {
        SCOPED_TRACE(row.term);
        TerminalOutput output = outputFor(row.term);
        EXPECT_EQ(visible(restoreBytes(output.capabilities)), visible(row.bytes));
    }
}

TEST(Terminfo, UnknownTerminalTypeIsReported) {
    int devNull = open("/dev/null", O_RDWR);
    std::string error;
    EXPECT_FALSE(loadTerminfo("keylark-no-such-terminal", devNull, error));
    close(devNull);
    EXPECT_EQ(error, "unknown terminal type \"keylark-no-such-terminal\"");
}

TEST(Terminfo, KeyStringsCarryPcScanCodes) {
    struct KeyCase {
        const char* term;
        std::vector<KeyString> expected;
    };
    // The xterm arrows are listed in their "\x1bO" form, which xterm sends once "\x1b[?1h" has
    // been received, as it is at the start of output.
    const KeyCase cases[] = {
        {"xterm-256color", {{"\x1bOP", 59}, {"\x1b[21~", 68}, {"\x1bOA", 72}, {"\x1bOB", 80}, {"\x1bOD", 75}, {"\x1bOC", 77}}},
        {"linux", {{"\x1b[[A", 59}, {"\x1b[[E", 63}, {"\x1b[A", 72}}},
    };
    for (const KeyCase& row : cases) {
        SCOPED_TRACE(row.term);
        // Called for its side effect: it makes this entry the current one, from which
        // readKeyStrings takes its strings. The returned output is not needed.
        outputFor(row.term);
        std::vector<KeyString> strings = readKeyStrings();
        EXPECT_EQ(strings.size(), 14u);
        for (const KeyString& key : row.expected) {
            SCOPED_TRACE(visible(key.bytes));
            // The list is searched because its order is not part of the check. Bytes and scan code
            // must match in the same element, so a right string with a wrong code still fails.
            bool found = false;
            for (const KeyString& string : strings)
                found = found || (string.bytes == key.bytes && string.scanCode == key.scanCode);
            EXPECT_TRUE(found);
        }
    }
}

TEST(WriteAll, DeliversEveryByteThroughAFullPipe) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // Only the writing end becomes non-blocking, with its other flags kept. The megabyte below is
    // more than a pipe normally holds, so writes come back short or with EAGAIN, and writeAll has
    // to wait and go on from where it stopped.
    fcntl(ends[1], F_SETFL, fcntl(ends[1], F_GETFL) | O_NONBLOCK);
    std::string sent(1 << 20, '\0');
    // The pattern repeats every 251 bytes, which does not divide usual block sizes. Losing 4096
    // bytes, for example, shifts what follows by 80 places, so the comparison notices it.
    for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>(i * 7 % 251);
    std::string received;
    // The reader has to run before writeAll starts, since nothing else empties the pipe.
    std::thread reader([&] {
        char buffer[1000];  // small reads keep the pipe full
        ssize_t count;
        while ((count = read(ends[0], buffer, sizeof buffer)) > 0) received.append(buffer, count);
    });
    EXPECT_TRUE(writeAll(ends[1], sent));
    // Closing the writing end is what makes read return 0 and ends the loop. It must come before
    // join, which would otherwise wait forever.
    close(ends[1]);
    reader.join();
    close(ends[0]);
    // Compared inside EXPECT_TRUE so that a failure does not print a megabyte of binary data. The
    // join before it makes reading received from this thread safe.
    EXPECT_TRUE(received == sent);
}

TEST(WriteAll, FailsWhenNoOneReads) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    close(ends[0]);
    // Writing to a pipe without a reader raises SIGPIPE, which by default ends the process.
    // Ignored, it turns into an EPIPE error that writeAll can report as false; the earlier handler
    // is put back afterwards for the other tests.
    auto previous = std::signal(SIGPIPE, SIG_IGN);
    EXPECT_FALSE(writeAll(ends[1], "lost"));
    std::signal(SIGPIPE, previous);
    close(ends[1]);
}

}  // namespace
}  // namespace keylark
