#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "console/screen_renderer.hpp"
#include "console/text_screen.hpp"
#include "fakes/terminfo_entries.hpp"
#include "platform/terminal_encoder.hpp"

namespace keylark {
namespace {

using fakes::visibleBytes;

// The encoder for a terminal type, as runOnTerminal makes it.
TerminalEncoder encoderFor(const std::string& term, int rows = 25, int columns = 80, bool utf8 = true) {
    std::string error;
    std::optional<TerminalCapabilities> capabilities = fakes::capabilitiesFor(term, error, rows, columns, utf8);
    TerminalEncoder encoder;
    if (capabilities)
        encoder.capabilities = *capabilities;
    else
        ADD_FAILURE() << error;
    return encoder;
}

// The encoder for a terminal described only here; empty capabilities when
// tic is missing.
TerminalEncoder encoderForEntry(const std::string& name, const std::string& entry) {
    TerminalEncoder encoder;
    if (std::optional<TerminalCapabilities> capabilities = fakes::capabilitiesForEntry(name, entry))
        encoder.capabilities = *capabilities;
    return encoder;
}

// What one run adds to the output.
std::string drawn(TerminalEncoder& encoder, int row, int column, std::string_view characters, std::uint8_t attribute) {
    std::vector<Cell> cells;
    for (char character : characters) cells.push_back({static_cast<std::uint8_t>(character), attribute});
    encoder.pending.clear();
    drawCells(encoder, row, column, cells);
    return encoder.pending;
}

// The console's side over the encoder, as the real platform joins them: a
// screen model, the console's record of what the terminal shows, and the
// terminal calls going to the encoder. A flush only ends the frame; its
// bytes stay pending for the test to read.
struct ConsoleOverEncoder {
    TerminalEncoder encoder;
    TextScreen screen;
    ShownScreen shown;
    TerminalDevice terminal = encoderTerminal(encoder, [] {});

    explicit ConsoleOverEncoder(TerminalEncoder started) : encoder(std::move(started)) { resetScreen(screen); }

    void present() { renderScreen(screen, shown, terminal); }
    // What the console does when the platform reports a lost screen.
    void repaint() {
        invalidateShown(shown);
        present();
    }
    void write(int row, int column, std::string_view text, ColorPair colors) {
        setColors(screen, colors);
        moveTo(screen, row, column);
        writeText(screen, text, false);
    }
};

const std::string xtermNormal = "\x1b(B\x1b[m\x1b[37m\x1b[40m";
const std::string screenNormal = "\x1b[m\x0f\x1b[37m\x1b[40m";

TEST(TerminalEncoder, SendsMovesAndAttributesOnlyWhenTheyChange) {
    struct TermCase {
        const char* term;
        std::string normalAttribute;  // 7 on 0 from any state
    };
    const TermCase cases[] = {
        {"xterm-256color", xtermNormal}, {"xterm", xtermNormal},  {"screen-256color", screenNormal},
        {"tmux-256color", screenNormal}, {"linux", screenNormal}, {"vt100", "\x1b[m\x0f"},
    };
    for (const TermCase& row : cases) {
        SCOPED_TRACE(row.term);
        TerminalEncoder encoder = encoderFor(row.term);
        startTerminal(encoder);
        // vt100's cup carries padding, which must not reach the terminal.
        EXPECT_EQ(visibleBytes(drawn(encoder, 5, 10, "ab", 0x07)),
                  visibleBytes("\x1b[5;10H" + row.normalAttribute + "ab"));
        EXPECT_EQ(visibleBytes(drawn(encoder, 5, 10, "ab", 0x07)), visibleBytes("\x1b[5;10Hab"));
        EXPECT_EQ(drawn(encoder, 5, 12, "cd", 0x07), "cd");
    }
}

TEST(TerminalEncoder, MapsPcColorsOntoTheTerminal) {
    struct ColorCase {
        const char* name;
        const char* term;
        std::uint8_t from;
        std::uint8_t to;
        std::string bytes;
    };
    const ColorCase cases[] = {
        {"BlueIsAnsiFour", "xterm-256color", 0x07, 0x01, "\x1b[34m"},
        {"BrownIsAnsiThree", "xterm-256color", 0x07, 0x06, "\x1b[33m"},
        {"CyanIsAnsiSix", "xterm-256color", 0x07, 0x03, "\x1b[36m"},
        {"BrightWhiteIsColorFifteen", "xterm-256color", 0x07, 0x0F, "\x1b[97m"},
        {"LightRedIsColorNine", "xterm-256color", 0x07, 0x0C, "\x1b[91m"},
        {"BlueBackgroundIsAnsiFour", "xterm-256color", 0x07, 0x17, "\x1b[44m"},
        {"ReverseColorsAreBlackOnWhite", "xterm-256color", 0x07, 0x70, "\x1b[30m\x1b[47m"},
        {"BlinkIsAdded", "xterm-256color", 0x07, 0xF0, "\x1b[5m\x1b[30m\x1b[47m"},
        {"BlinkOffNeedsAReset", "xterm-256color", 0xF0, 0x70, "\x1b(B\x1b[m\x1b[30m\x1b[47m"},
        {"EightColorsBrightIsBold", "xterm", 0x07, 0x0F, "\x1b[1m"},
        {"EightColorsLightRedIsBoldRed", "xterm", 0x07, 0x0C, "\x1b[1m\x1b[31m"},
        {"EightColorsBoldOffNeedsAReset", "xterm", 0x0F, 0x07, xtermNormal},
        {"LinuxBlinkingBright", "linux", 0x07, 0x8F, "\x1b[1m\x1b[5m"},
        {"Vt100BackgroundIsReverse", "vt100", 0x07, 0x70, "\x1b[7m"},
        {"Vt100BrightIsBold", "vt100", 0x07, 0x0F, "\x1b[1m"},
        {"Vt100BlinkingReverse", "vt100", 0x07, 0xF0, "\x1b[5m\x1b[7m"},
        {"Vt100BrightOnColorIsBoldReverse", "vt100", 0x07, 0x4E, "\x1b[1m\x1b[7m"},
        {"Vt100BackToNormal", "vt100", 0x70, 0x07, "\x1b[m\x0f"},
        // Blue on black looks like white on black where there are no colors.
        {"Vt100IgnoresForegroundColor", "vt100", 0x07, 0x01, ""},
        // sun has reverse video only: a wrong key is still apart from a
        // right one, which looks like plain text.
        {"NoBlinkWrongKeyStaysReverse", "sun", 0x07, 0xF0, "\x1b[7m"},
        {"NoBoldBrightIsPlain", "sun", 0x07, 0x0F, ""},
    };
    for (const ColorCase& row : cases) {
        SCOPED_TRACE(row.name);
        TerminalEncoder encoder = encoderFor(row.term);
        startTerminal(encoder);
        drawn(encoder, 1, 1, "a", row.from);
        EXPECT_EQ(visibleBytes(drawn(encoder, 1, 2, "b", row.to)), visibleBytes(row.bytes + "b"));
    }
}

TEST(TerminalEncoder, PcOrderedColorStringsTakeThePcNumbers) {
    TerminalEncoder encoder = encoderForEntry("keylark-pc-colors",
                                              "\tam, xenl, colors#8, cols#80, lines#25, cup=\\E[%i%p1%d;%p2%dH,\n"
                                              "\tsgr0=\\E[m, bold=\\E[1m, setf=<F%p1%d>, setb=<B%p1%d>,");
    if (encoder.capabilities.cursorAddressFormat.empty()) GTEST_SKIP() << "tic is not available";
    startTerminal(encoder);
    EXPECT_EQ(drawn(encoder, 1, 1, "a", 0x16), "\x1b[1;1H\x1b[m<F6><B1>a");
    EXPECT_EQ(drawn(encoder, 1, 2, "b", 0x19), "\x1b[1m<F1>b");
}

TEST(TerminalEncoder, AfterTheLastColumnThePositionIsUnknown) {
    TerminalEncoder encoder = encoderFor("xterm-256color");
    startTerminal(encoder);
    drawn(encoder, 3, 70, "abcdefghi", 0x07);
    EXPECT_EQ(drawn(encoder, 3, 79, "j", 0x07), "j");
    EXPECT_EQ(drawn(encoder, 3, 80, "k", 0x07), "k");
    // Pending wrap: the cursor may be on column 80 or 81, or on the next row.
    EXPECT_EQ(visibleBytes(drawn(encoder, 4, 1, "l", 0x07)), visibleBytes("\x1b[4;1Hl"));
}

TEST(TerminalEncoder, BottomRightCornerNeverScrolls) {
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
        {"InsertOneCharacter", "cons25", 25, 80, "\x1b[25;79H" + cons25Normal + "X\x1b[25;79HY\x1b[25;79H\x1b[@X"},
        {"InsertWithParameter", "ansi", 25, 80, "\x1b[25;79H" + ansiNormal + "X\x1b[25;79HY\x1b[25;79H\x1b[1@X"},
        {"NewlineGlitchWritesItDirectly", "xterm-256color", 25, 80, "\x1b[25;79H" + xtermNormal + "XY"},
        {"NotTheCornerOnATallerTerminal", "cons25", 30, 80, "\x1b[25;79H" + cons25Normal + "XY"},
        {"NotTheCornerOnAWiderTerminal", "cons25", 25, 100, "\x1b[25;79H" + cons25Normal + "XY"},
    };
    for (const CornerCase& row : cases) {
        SCOPED_TRACE(row.name);
        TerminalEncoder encoder = encoderFor(row.term, row.rows, row.columns);
        startTerminal(encoder);
        EXPECT_EQ(visibleBytes(drawn(encoder, 25, 79, "XY", 0x07)), visibleBytes(row.bytes));
    }
}

TEST(TerminalEncoder, CornerIsLeftAloneWhenItCannotBeFilledSafely) {
    // The neighbour is not known yet: nothing to insert.
    TerminalEncoder cons25 = encoderFor("cons25");
    startTerminal(cons25);
    EXPECT_EQ(drawn(cons25, 25, 80, "Y", 0x07), "");

    TerminalEncoder noInsert = encoderForEntry(
        "keylark-no-insert",
        "\tam, colors#8, cols#80, lines#25, cup=\\E[%i%p1%d;%p2%dH, sgr0=\\E[m,\n"
        "\tsetaf=\\E[3%p1%dm, setab=\\E[4%p1%dm,");
    if (noInsert.capabilities.cursorAddressFormat.empty()) GTEST_SKIP() << "tic is not available";
    startTerminal(noInsert);
    EXPECT_EQ(visibleBytes(drawn(noInsert, 25, 79, "XY", 0x07)), visibleBytes("\x1b[25;79H\x1b[m\x1b[37m\x1b[40mX"));
}

TEST(TerminalEncoder, TooSmallNoticeSaysWhatIsNeededInWhatFits) {
    struct NoticeCase {
        int neededRows;
        int rows;
        int columns;
        std::vector<std::string> lines;
    };
    const NoticeCase cases[] = {
        {24, 20, 60, {"keylark needs 80x24; this terminal is 60x20"}},
        {24, 24, 79, {"keylark needs 80x24; this terminal is 79x24"}},
        // While row 25 holds something, 25 rows are needed.
        {25, 20, 60, {"keylark needs 80x25; this terminal is 60x20"}},
        {25, 25, 79, {"keylark needs 80x25; this terminal is 79x25"}},
        {25, 24, 200, {"keylark needs 80x25; this terminal is 200x24"}},
        // 43 characters never take the last column, so 43 columns split.
        {25, 10, 43, {"keylark needs 80x25;", "this terminal is 43x10"}},
        {25, 1, 30, {"keylark needs 80x25;"}},
        {25, 5, 12, {"keylark nee", "this termin"}},
    };
    for (const NoticeCase& row : cases) {
        SCOPED_TRACE(std::to_string(row.columns) + "x" + std::to_string(row.rows) + " for " +
                     std::to_string(row.neededRows));
        EXPECT_EQ(terminalTooSmallNotice(row.neededRows, row.rows, row.columns), row.lines);
    }
}

// The repaint after the notice comes from the console's record: the
// encoder keeps no copy of the cells.
TEST(TerminalEncoder, WhileTooSmallOnlyTheNoticeIsShownAndARepaintBringsAllBack) {
    TerminalEncoder started = encoderFor("xterm-256color", 24, 60);
    startTerminal(started);
    // Centred: row 12 of 24, columns 9-51 of 60, on a cleared screen.
    EXPECT_EQ(visibleBytes(started.pending),
              visibleBytes("\x1b[?1h\x1b=\x1b(B\x1b[m\x1b[?25l\x1b[H\x1b[2J"
                           "\x1b[12;9Hkeylark needs 80x24; this terminal is 60x24"));
    ConsoleOverEncoder console(std::move(started));
    TerminalEncoder& encoder = console.encoder;
    encoder.pending.clear();
    console.write(2, 58, "abcde", ColorPair{0, 7});
    console.present();
    EXPECT_EQ(encoder.pending, "");
    moveTo(console.screen, 3, 4, true);
    console.present();
    EXPECT_EQ(encoder.pending, "");

    struct SizeCase {
        const char* name;
        int rows;
        int columns;
    };
    for (SizeCase size : {SizeCase{"JustLargeEnough", 25, 80}, SizeCase{"Larger", 30, 100}}) {
        SCOPED_TRACE(size.name);
        encoder.pending = "a frame drawn for the old size";
        EXPECT_TRUE(resizeTerminal(encoder, size.rows, size.columns));
        console.repaint();
        const std::string& sent = encoder.pending;
        EXPECT_EQ(visibleBytes(sent.substr(0, 13)), visibleBytes("\x1b(B\x1b[m\x1b[H\x1b[2J"));
        EXPECT_EQ(sent.find("frame"), std::string::npos);
        // Every row of the area from column 1, with what was drawn meanwhile.
        for (int row = 1; row <= 25; ++row)
            EXPECT_NE(sent.find("\x1b[" + std::to_string(row) + ";1H"), std::string::npos) << row;
        EXPECT_NE(sent.find(std::string(57, ' ') + "\x1b[30m\x1b[47mabcde"), std::string::npos);
        EXPECT_EQ(visibleBytes(sent.substr(sent.size() - 18)), visibleBytes("\x1b[3;4H\x1b[?12l\x1b[?25h"));
    }

    encoder.pending.clear();
    EXPECT_FALSE(resizeTerminal(encoder, 20, 90));
    EXPECT_NE(encoder.pending.find("this terminal is 90x20"), std::string::npos);
    encoder.pending.clear();
    parkCursor(encoder);
    EXPECT_EQ(visibleBytes(encoder.pending), visibleBytes("\x1b[20;1H"));
}

// On a terminal of 24 rows the drill runs while row 25, the hidden key line,
// is blank: a row 25 that holds something asks for 25 rows, and once it is
// blank again the drill is painted whole from the console's record.
TEST(TerminalEncoder, TwentyFourRowsAreEnoughWhileRow25IsBlank) {
    TerminalEncoder started = encoderFor("xterm-256color", 24, 80);
    startTerminal(started);
    EXPECT_EQ(started.pending.find("keylark needs"), std::string::npos);
    ConsoleOverEncoder console(std::move(started));
    TerminalEncoder& encoder = console.encoder;
    console.write(24, 1, "last", ColorPair{7, 0});
    console.present();
    EXPECT_NE(encoder.pending.find("\x1b[24;1Hlast"), std::string::npos) << visibleBytes(encoder.pending);

    encoder.pending.clear();
    console.write(25, 1, "key", ColorPair{7, 0});
    console.present();
    EXPECT_NE(encoder.pending.find("\x1b[12;19Hkeylark needs 80x25; this terminal is 80x24"), std::string::npos)
        << visibleBytes(encoder.pending);
    EXPECT_EQ(encoder.pending.find("key\x1b"), std::string::npos);

    encoder.pending.clear();
    setColors(console.screen, 7, 0);
    blankRow(console.screen, 25);
    console.present();
    const std::string& sent = encoder.pending;
    EXPECT_EQ(visibleBytes(sent.substr(0, 13)), visibleBytes("\x1b(B\x1b[m\x1b[H\x1b[2J"));
    for (int row = 1; row <= 24; ++row)
        EXPECT_NE(sent.find("\x1b[" + std::to_string(row) + ";1H"), std::string::npos) << row;
    EXPECT_EQ(sent.find("\x1b[25;"), std::string::npos) << visibleBytes(sent);
    EXPECT_NE(sent.find("last"), std::string::npos);
}

TEST(TerminalEncoder, ResumeTurnsTheKeypadOnAgainAndRepaints) {
    TerminalEncoder started = encoderFor("xterm-256color");
    startTerminal(started);
    ConsoleOverEncoder console(std::move(started));
    TerminalEncoder& encoder = console.encoder;
    console.write(25, 1, "panel", ColorPair{0, 7});
    console.present();
    encoder.pending.clear();
    parkCursor(encoder);
    EXPECT_EQ(visibleBytes(encoder.pending), visibleBytes("\x1b[25;1H"));
    EXPECT_TRUE(resumeTerminal(encoder, 0, 0));
    console.repaint();
    const std::string& sent = encoder.pending;
    EXPECT_EQ(visibleBytes(sent.substr(0, 20)), visibleBytes("\x1b[?1h\x1b=\x1b(B\x1b[m\x1b[H\x1b[2J"));
    EXPECT_NE(sent.find("\x1b[25;1H\x1b[30m\x1b[47mpanel"), std::string::npos);
    EXPECT_EQ(visibleBytes(sent.substr(sent.size() - 6)), visibleBytes("\x1b[?25l"));
}

TEST(TerminalEncoder, GlyphsFollowTheLocale) {
    const std::string enterGlyph = "\x11\xC4\xD9";
    TerminalEncoder utf8 = encoderFor("xterm-256color", 25, 80, true);
    TerminalEncoder ascii = encoderFor("xterm-256color", 25, 80, false);
    startTerminal(utf8);
    startTerminal(ascii);
    drawn(utf8, 1, 1, " ", 0x07);
    drawn(ascii, 1, 1, " ", 0x07);
    EXPECT_EQ(drawn(utf8, 1, 2, enterGlyph, 0x07), "\u25C4\u2500\u2518");
    EXPECT_EQ(drawn(ascii, 1, 2, enterGlyph, 0x07), "<-'");
}

TEST(TerminalEncoder, ShowsTheCursorWhereTheProgramWantsIt) {
    TerminalEncoder encoder = encoderFor("xterm-256color");
    startTerminal(encoder);
    encoder.pending.clear();
    placeTerminalCursor(encoder, true, 24, 1);
    EXPECT_EQ(visibleBytes(encoder.pending), visibleBytes("\x1b[24;1H\x1b[?12l\x1b[?25h"));
    encoder.pending.clear();
    placeTerminalCursor(encoder, true, 24, 1);
    EXPECT_EQ(encoder.pending, "");

    // Drawing elsewhere takes the cursor along; the frame's end brings it back.
    drawn(encoder, 5, 5, "a", 0x07);
    encoder.pending.clear();
    finishFrame(encoder);
    EXPECT_EQ(visibleBytes(encoder.pending), visibleBytes("\x1b[24;1H"));

    encoder.pending.clear();
    placeTerminalCursor(encoder, false, 24, 1);
    placeTerminalCursor(encoder, false, 24, 1);
    EXPECT_EQ(visibleBytes(encoder.pending), visibleBytes("\x1b[?25l"));
    encoder.pending.clear();
    drawn(encoder, 6, 5, "b", 0x07);
    encoder.pending.clear();
    finishFrame(encoder);
    EXPECT_EQ(encoder.pending, "");
}

}  // namespace
}  // namespace keylark

namespace keylark {
namespace {

// A run that ends while the terminal is too small takes the notice away and
// leaves the program's last screen cut to the terminal, with the cursor
// where the program left it; on a terminal large enough nothing is done.
TEST(TerminalEncoder, AnEndWhileTooSmallLeavesTheLastScreenCut) {
    TerminalEncoder started = encoderFor("xterm-256color", 20, 60);
    startTerminal(started);
    ConsoleOverEncoder console(std::move(started));
    TerminalEncoder& encoder = console.encoder;
    console.write(1, 1, "Keystrokes     2", ColorPair{0, 7});
    console.write(2, 55, "0123456789", ColorPair{0, 7});
    console.write(22, 1, "below the terminal", ColorPair{7, 0});
    moveTo(console.screen, 24, 1, true);
    console.present();
    encoder.pending.clear();

    EXPECT_TRUE(showLastScreenCut(encoder));
    const std::string& sent = encoder.pending;
    EXPECT_EQ(visibleBytes(sent.substr(0, 13)), visibleBytes("\x1b(B\x1b[m\x1b[H\x1b[2J"));
    EXPECT_NE(sent.find("Keystrokes     2"), std::string::npos);
    EXPECT_NE(sent.find("012345"), std::string::npos);
    EXPECT_EQ(sent.find("0123456"), std::string::npos) << "cut at column 60";
    EXPECT_EQ(sent.find("below"), std::string::npos);
    EXPECT_EQ(sent.find("keylark needs"), std::string::npos);
    for (int row = 1; row <= 20; ++row)
        EXPECT_NE(sent.find("\x1b[" + std::to_string(row) + ";1H"), std::string::npos) << row;
    EXPECT_EQ(sent.find("\x1b[21;1H"), std::string::npos);
    EXPECT_EQ(visibleBytes(sent.substr(sent.size() - 19)), visibleBytes("\x1b[20;1H\x1b[?12l\x1b[?25h"));

    encoder.pending.clear();
    EXPECT_FALSE(showLastScreenCut(encoder));
    EXPECT_EQ(encoder.pending, "");
    TerminalEncoder large = encoderFor("xterm-256color");
    startTerminal(large);
    large.pending.clear();
    EXPECT_FALSE(showLastScreenCut(large));
    EXPECT_EQ(large.pending, "");
}

// Lines after the last screen: each on a row of its own from the first row
// given, cut to the width, in 7 on 0, with what the terminal must not take
// raw as "?"; then the cursor goes back. Only the rows above the cursor take
// lines.
TEST(TerminalEncoder, LinesAfterTheScreenGoBelowItAndLeaveTheCursor) {
    const std::string normal = xtermNormal;
    const std::string off = "\x1b(B\x1b[m";
    struct LinesCase {
        const char* name;
        int rows;
        int columns;
        bool utf8;
        std::vector<std::string> lines;
        std::string bytes;
        std::size_t shown;
    };
    const std::string long100(100, 'x');
    const LinesCase cases[] = {
        {"One",
         25,
         80,
         true,
         {"keylark: not recorded"},
         normal + "\x1b[3;1Hkeylark: not recorded" + off + "\x1b[24;1H",
         1},
        {"TwoOn24Rows", 24, 80, true, {"a", "b"}, normal + "\x1b[3;1Ha\x1b[4;1Hb" + off + "\x1b[24;1H", 2},
        {"CutToTheWidth", 25, 80, true, {long100}, normal + "\x1b[3;1H" + std::string(80, 'x') + off + "\x1b[24;1H", 1},
        {"CutOnANarrowTerminal",
         24,
         60,
         true,
         {long100},
         normal + "\x1b[3;1H" + std::string(60, 'x') + off + "\x1b[24;1H",
         1},
        {"ControlsAsQuestionMarks",
         25,
         80,
         true,
         {"a\x1b]0;t\a\tb\x7f"},
         normal + "\x1b[3;1Ha?]0;t??b?" + off + "\x1b[24;1H",
         1},
        {"Utf8Kept",
         25,
         80,
         true,
         {"caf\xc3\xa9 \xe2\x82\xac"},
         normal + "\x1b[3;1Hcaf\xc3\xa9 \xe2\x82\xac" + off + "\x1b[24;1H",
         1},
        {"Utf8CountsOneColumn",
         25,
         4,
         true,
         {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"},
         normal + "\x1b[3;1H\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9" + off + "\x1b[24;1H",
         1},
        {"BrokenUtf8AndC1", 25, 80, true, {"a\xc3 \xc2\x9b"}, normal + "\x1b[3;1Ha? ?" + off + "\x1b[24;1H", 1},
        {"AsciiTerminal", 25, 80, false, {"caf\xc3\xa9"}, normal + "\x1b[3;1Hcaf?" + off + "\x1b[24;1H", 1},
        {"OnlyRowsAboveTheCursor",
         5,
         80,
         true,
         {"a", "b", "c"},
         normal + "\x1b[3;1Ha\x1b[4;1Hb" + off + "\x1b[5;1H",
         2},
        {"NoRoom", 3, 80, true, {"a"}, off + "\x1b[3;1H", 0},
    };
    for (const LinesCase& row : cases) {
        SCOPED_TRACE(row.name);
        TerminalEncoder encoder = encoderFor("xterm-256color", row.rows, row.columns, row.utf8);
        std::size_t shown = 99;
        EXPECT_EQ(visibleBytes(linesAfterScreen(encoder.capabilities, row.lines, 3, 24, 1, shown)),
                  visibleBytes(row.bytes));
        EXPECT_EQ(shown, row.shown);
    }
}

}  // namespace
}  // namespace keylark
