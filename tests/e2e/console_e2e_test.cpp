// The terminal platform end to end: the real binary, and a small probe
// program over the same platform, in a pseudo-terminal read back through
// libvterm, on several terminal types.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "console/note_player.hpp"
#include "e2e/pty_harness.hpp"
#include "e2e/e2e_support.hpp"
#include "platform/terminal_session.hpp"

namespace keylark::e2e {
namespace {

const std::string titleText = " KEYLARK TRAINER - a line-at-a-time drill ";

void drawText(Devices& devices, int row, int column, std::string_view text, std::uint8_t attribute) {
    std::vector<Cell> cells;
    for (char character : text) cells.push_back({static_cast<std::uint8_t>(character), attribute});
    devices.terminal.drawRun(row, column, cells);
}

// Lets the console's note player run to its end, sleeping to each of its
// deadlines; the probe's own drawing is never presented over.
void playToTheEnd(Console& console) {
    updatePlayer(console);
    while (std::optional<std::int64_t> deadline = playerDeadline(console)) {
        std::int64_t now = console.devices.clock.monotonicMicros();
        console.devices.keys.waitForInput(std::max<std::int64_t>(*deadline - now, 0));
        updatePlayer(console);
    }
}

// The console's beeps over the real platform without a tone device: the
// bell rings once for each continuous beep. Two beeps back to back and a
// note after them ring it once; a beep after the silence rings it again.
void playBeeps(Console& console) {
    playMusic(console, "mb l64");
    beep(console);
    beep(console);
    playNoteNumber(console, 32);
    playToTheEnd(console);
    beep(console);
    playToTheEnd(console);
}

// Stands in for the drill, so that the platform is tested on its own: draws
// a few texts, then answers keys. q ends with status 0 and the cursor shown
// at row 24; x throws; s and a crash; t beeps through the console; every other byte is
// shown by its code on row 5.
int probeProgram(Devices& devices) {
    Console console(devices);
    startConsole(console);
    drawText(devices, 1, 1, std::string(37, '-'), 0x70);
    drawText(devices, 1, 38, titleText, 0x70);
    drawText(devices, 13, 33, "Hit ", 0x07);
    drawText(devices, 13, 37, "\x11\xC4\xD9", 0xF0);
    drawText(devices, 13, 40, " to Begin", 0x07);
    drawText(devices, 16, 1, "bright", 0x0F);
    drawText(devices, 16, 10, "stars", 0x8F);
    drawText(devices, 17, 1, "palette", 0x1E);
    drawText(devices, 17, 8, "order", 0x46);
    drawText(devices, 25, 79, "YZ", 0x07);
    devices.terminal.placeCursor(false, 1, 1);
    devices.terminal.flush();
    std::string codes;
    for (;;) {
        devices.keys.waitForInput(1'000'000);
        char buffer[64];
        std::size_t count = devices.keys.readInput(buffer, sizeof buffer);
        for (std::size_t i = 0; i < count; ++i) {
            unsigned char byte = static_cast<unsigned char>(buffer[i]);
            switch (byte) {
            case 'q':
                devices.terminal.placeCursor(true, 24, 1);
                devices.terminal.flush();
                return 0;
            case 'x': throw std::runtime_error("the probe was told to fail");
            case 's': raise(SIGSEGV); break;
            case 'a': std::abort();
            case 't':
                playBeeps(console);
                drawText(devices, 6, 1, "tones played", 0x07);
                devices.terminal.flush();
                break;
            default:
                codes += std::to_string(byte) + " ";
                drawText(devices, 5, 1, codes, 0x07);
                devices.terminal.flush();
            }
        }
    }
}

// The probe in a forked child, under the dispositions keylark itself starts
// with (a sanitizer's own crash handlers put aside).
std::function<int()> probeChild() {
    return [] {
        for (int signalNumber : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE}) signal(signalNumber, SIG_DFL);
        return runOnTerminal(probeProgram);
    };
}

PtyOptions optionsFor(const std::string& term) {
    PtyOptions options;
    options.term = term;
    return options;
}

bool probeReady(PtyTerminal& terminal) { return terminal.waitForText(25, 79, "YZ"); }

TEST(TerminalStart, RefusesWhenNotOnATerminal) {
    struct NotATerminalCase {
        const char* name;
        bool stdinFromDevNull;
        bool stdoutToDevNull;
    };
    const NotATerminalCase cases[] = {
        {"InputFromDevNull", true, false},
        {"OutputToDevNull", false, true},
    };
    for (const NotATerminalCase& row : cases) {
        SCOPED_TRACE(row.name);
        PtyOptions options;
        options.stdinFromDevNull = row.stdinFromDevNull;
        options.stdoutToDevNull = row.stdoutToDevNull;
        PtyTerminal terminal(KEYLARK_BINARY, options);
        ASSERT_TRUE(terminal.waitForExit());
        EXPECT_EQ(terminal.exitStatus().code, 1);
        // One line on standard error, and not a byte for the terminal.
        EXPECT_EQ(terminal.output(), "keylark: standard input and output must be a terminal\r\n");
        expectRestored(terminal);
    }
}

TEST(TerminalStart, RefusesAnUnknownTerminalType) {
    PtyTerminal terminal(KEYLARK_BINARY, optionsFor("keylark-unknown-terminal"));
    ASSERT_TRUE(terminal.waitForExit());
    EXPECT_EQ(terminal.exitStatus().code, 1);
    EXPECT_EQ(terminal.output(), "keylark: unknown terminal type 'keylark-unknown-terminal'\r\n");
    expectRestored(terminal);
}

class OnEachTerminal : public testing::TestWithParam<std::string> {};

INSTANTIATE_TEST_SUITE_P(Types, OnEachTerminal, testing::ValuesIn(terminalTypes), terminalParamName);

TEST_P(OnEachTerminal, TextsLandInTheirCellsInTheirColors) {
    const std::string& term = GetParam();
    PtyTerminal terminal(probeChild(), optionsFor(term));
    ASSERT_TRUE(probeReady(terminal)) << terminal.rowText(25);
    EXPECT_EQ(terminal.rowText(1, 1, 79), std::string(37, '-') + titleText);
    EXPECT_EQ(terminal.rowText(13, 33, 48), "Hit \u25C4\u2500\u2518 to Begin");
    EXPECT_EQ(terminal.rowCodes(13, 37, 39), "\x11\xC4\xD9");
    EXPECT_EQ(terminal.rowText(16, 1, 14), "bright   stars");
    EXPECT_EQ(terminal.rowText(25, 79, 80), "YZ");
    expectLook(terminal, term, 1, 1, 0x70);
    expectLook(terminal, term, 1, 79, 0x70);
    expectLook(terminal, term, 13, 33, 0x07);
    expectLook(terminal, term, 13, 37, 0xF0);
    expectLook(terminal, term, 16, 1, 0x0F);
    expectLook(terminal, term, 16, 10, 0x8F);
    expectLook(terminal, term, 17, 1, 0x1E);
    expectLook(terminal, term, 17, 8, 0x46);
    expectLook(terminal, term, 25, 80, 0x07);
    // vt100 has no way to hide the cursor.
    if (term != "vt100") {
        EXPECT_FALSE(terminal.cursorVisible());
    }

    terminal.send("q");
    ASSERT_TRUE(terminal.waitForExit());
    EXPECT_EQ(terminal.exitStatus().code, 0);
    expectRestored(terminal);
    EXPECT_EQ(terminal.cursorRow(), 24);
    EXPECT_EQ(terminal.cursorColumn(), 1);
    // The screen stays as the program left it: no alternate screen.
    EXPECT_EQ(terminal.rowText(1, 38, 79), titleText);
}

TEST_P(OnEachTerminal, DrillStartsAndEndsWithEscapeAndEnter) {
    const std::string& term = GetParam();
    LessonFolder lesson;
    PtyOptions options = optionsFor(term);
    options.workingDirectory = lesson.path.string();
    PtyTerminal terminal(KEYLARK_BINARY, options);
    ASSERT_TRUE(terminal.waitForText(1, 38, titleText)) << terminal.rowText(1);
    EXPECT_EQ(terminal.rowText(1, 1, 37), std::string(37, '-'));
    expectLook(terminal, term, 1, 38, 0x70);
    expectLook(terminal, term, 1, 79, 0x70);
    ASSERT_TRUE(terminal.waitForText(13, 33, "Hit \u25C4\u2500\u2518 to Begin")) << terminal.rowText(13);

    terminal.send("\x1b");
    ASSERT_TRUE(terminal.waitForText(19, 62, "HIT")) << terminal.rowText(19);
    terminal.send("\r");
    ASSERT_TRUE(terminal.waitForExit());
    EXPECT_EQ(terminal.exitStatus().code, 0);
    expectRestored(terminal);
    EXPECT_EQ(terminal.rowText(1, 1, 16), "Keystrokes     0");
    EXPECT_EQ(terminal.cursorRow(), 24);
    EXPECT_EQ(terminal.cursorColumn(), 1);
}

TEST(TerminalSettings, RawWhileRunningAndKeysArriveAsBytes) {
    PtyTerminal terminal(probeChild());
    ASSERT_TRUE(probeReady(terminal));
    termios raw = terminal.termiosNow();
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u) << termiosText(raw);
    EXPECT_EQ(raw.c_iflag & (ICRNL | IXON), 0u) << termiosText(raw);
    EXPECT_EQ(raw.c_cc[VMIN], 0);
    EXPECT_EQ(raw.c_cc[VTIME], 0);
    // Ctrl-C, Ctrl-Z and Ctrl-\ are keys, Enter is CR; nothing is echoed.
    terminal.send("\x03\x1a\x1c\r\x7f");
    ASSERT_TRUE(terminal.waitForText(5, 1, "3 26 28 13 127 ")) << terminal.rowText(5);
    terminal.send("q");
    ASSERT_TRUE(terminal.waitForExit());
    expectRestored(terminal);
}

TEST(TerminalSettings, GlyphsBecomeAsciiOutsideUtf8) {
    PtyOptions options;
    options.locale = "C";
    PtyTerminal terminal(probeChild(), options);
    ASSERT_TRUE(probeReady(terminal));
    EXPECT_EQ(terminal.rowText(13, 33, 48), "Hit <-' to Begin");
    terminal.send("q");
    ASSERT_TRUE(terminal.waitForExit());
}

TEST(TerminalSettings, BeepRingsTheBellOncePerStart) {
    PtyTerminal terminal(probeChild());
    ASSERT_TRUE(probeReady(terminal));
    terminal.send("t");
    ASSERT_TRUE(terminal.waitForText(6, 1, "tones played"));
    EXPECT_EQ(terminal.bells(), 2);
    terminal.send("q");
    ASSERT_TRUE(terminal.waitForExit());
}

TEST(TerminalSettings, AnExceptionRestoresAndReports) {
    PtyTerminal terminal(probeChild());
    ASSERT_TRUE(probeReady(terminal));
    terminal.send("x");
    ASSERT_TRUE(terminal.waitForExit());
    EXPECT_EQ(terminal.exitStatus().code, 1);
    expectRestored(terminal);
    // Written on the last row, whose line end scrolls the screen up by one.
    EXPECT_EQ(terminal.rowText(24, 1, 35), "keylark: the probe was told to fail");
}

TEST(TerminalSettings, SignalsRestoreAndEndTheProcess) {
    struct SignalCase {
        const char* name;
        int signalNumber;
        std::string key;  // a key that makes the probe crash, else sent from outside
    };
    const SignalCase cases[] = {
        {"Term", SIGTERM, ""}, {"Hangup", SIGHUP, ""},     {"Interrupt", SIGINT, ""},
        {"Quit", SIGQUIT, ""}, {"Segfault", SIGSEGV, "s"}, {"Abort", SIGABRT, "a"},
    };
    for (const SignalCase& row : cases) {
        SCOPED_TRACE(row.name);
        PtyTerminal terminal(probeChild());
        ASSERT_TRUE(probeReady(terminal));
        ASSERT_FALSE(sameTermios(terminal.termiosBefore(), terminal.termiosNow()));
        if (row.key.empty())
            terminal.signal(row.signalNumber);
        else
            terminal.send(row.key);
        ASSERT_TRUE(terminal.waitForExit());
        EXPECT_FALSE(terminal.exitStatus().exited);
        EXPECT_EQ(terminal.exitStatus().signal, row.signalNumber);
        expectRestored(terminal);
        // What stood on the screen stays.
        EXPECT_EQ(terminal.rowText(1, 38, 79), titleText);
    }
}

TEST(TerminalSettings, TheRealProgramRestoresAfterASignal) {
    LessonFolder lesson;
    PtyOptions options;
    options.workingDirectory = lesson.path.string();
    PtyTerminal terminal(KEYLARK_BINARY, options);
    ASSERT_TRUE(terminal.waitForText(1, 38, titleText)) << terminal.rowText(1);
    terminal.signal(SIGTERM);
    ASSERT_TRUE(terminal.waitForExit());
    EXPECT_EQ(terminal.exitStatus().signal, SIGTERM);
    expectRestored(terminal);
}

}  // namespace
}  // namespace keylark::e2e
