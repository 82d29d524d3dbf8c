// The real program in the situations a learner's terminal puts it in: the
// window resized below the drill's 80x24 and back, between 24 and 25 rows, a suspension and return
// sent from outside, the terminal hanging up or closing, the tone output
// present or missing. Each runs the binary in a pseudo-terminal read back
// through libvterm.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "e2e/pty_harness.hpp"
#include "e2e/e2e_support.hpp"
#include "fakes/recorded_sound.hpp"

namespace keylark::e2e {
namespace {

const std::string titleRow = std::string(37, '-') + " KEYLARK TRAINER - a line-at-a-time drill ";
const std::string instruction = "TYPE THE FOLLOWING LINE EXACTLY AS SHOWN:";

// Where the drill shows its texts: the begin prompt, the instruction, the
// lesson line and the typed line, the counters of the panel, the quit
// screen's last prompt.
constexpr int promptRow = 13, promptColumn = 33;
constexpr int instructionRow = 12, instructionColumn = 21;
constexpr int lessonRow = 14, typedRow = 16, lineColumn = 32;
constexpr int keystrokesRow = 22, errorsRow = 23;
constexpr int hitRow = 19, hitColumn = 62;

// A folder of its own for one test: the lesson file (drive a: of the
// program) and the ALSA configuration it is given.
struct TestFolder : LessonFolder {
    // Writes an ALSA configuration in place of the system's and returns the
    // environment entry that makes the program read it.
    std::string alsaConfiguration(const std::string& text) const {
        return "ALSA_CONFIG_PATH=" + write("asound.conf", text).string();
    }
};

// A default playback device that cannot open: the beep is the terminal bell,
// whatever sound card the machine has.
const std::string noSoundDevice = "pcm.!default { type hw card 97 device 0 }\n";

PtyOptions drillOptions(const TestFolder& folder, const std::string& term = "xterm-256color") {
    PtyOptions options;
    options.term = term;
    options.workingDirectory = folder.path.string();
    options.environment.push_back(folder.alsaConfiguration(noSoundDevice));
    return options;
}

// Ends the drill as the learner does: ESC, then Enter on the quit screen.
void quitDrill(PtyTerminal& terminal) {
    terminal.send("\x1b");
    ASSERT_TRUE(terminal.waitForText(hitRow, hitColumn, "HIT")) << terminal.rowText(hitRow);
    terminal.send("\r");
    ASSERT_TRUE(terminal.waitForExit());
    EXPECT_EQ(terminal.exitStatus().code, 0);
    expectRestored(terminal);
}

class OnEachTerminalType : public testing::TestWithParam<std::string> {};

INSTANTIATE_TEST_SUITE_P(Types, OnEachTerminalType, testing::ValuesIn(terminalTypes), terminalParamName);

// Below 80x24 the terminal shows only the notice while the drill goes on
// underneath; back at 80x25 or more everything is drawn again, in the
// top-left corner.
TEST_P(OnEachTerminalType, ResizeBelowAndBackAboveTheDrillsSize) {
    const std::string& term = GetParam();
    TestFolder folder;
    PtyTerminal terminal(KEYLARK_BINARY, drillOptions(folder, term));
    ASSERT_TRUE(terminal.waitForText(promptRow, promptColumn, "Hit ")) << terminal.rowText(promptRow);

    const std::string notice = "keylark needs 80x24; this terminal is 60x20";
    terminal.resize(20, 60);
    ASSERT_TRUE(terminal.waitForText(10, 9, notice)) << terminal.rowText(10);
    // Enter begins the drill and the wrong key x rings the bell, with
    // nothing of the drill drawn meanwhile.
    terminal.send("\rtx");
    ASSERT_TRUE(terminal.waitUntil([](const PtyTerminal& t) { return t.bells() == 1; }));
    for (int row = 1; row <= 20; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        EXPECT_EQ(terminal.rowText(row),
                  row == 10 ? std::string(8, ' ') + notice + std::string(9, ' ') : std::string(60, ' '));
    }
    if (term != "vt100") {
        EXPECT_FALSE(terminal.cursorVisible());
    }

    terminal.resize(25, 80);
    // The repaint goes from the top down: the panel's last row comes last.
    ASSERT_TRUE(terminal.waitForText(errorsRow, 1, "Errors         1")) << terminal.rowText(errorsRow);
    EXPECT_EQ(terminal.rowText(typedRow, lineColumn, lineColumn + 1), "tx");
    EXPECT_EQ(terminal.rowText(1, 1, 79), titleRow);
    EXPECT_EQ(terminal.rowText(instructionRow, instructionColumn, 61), instruction);
    EXPECT_EQ(terminal.rowText(lessonRow, lineColumn, 50), "the quick brown fox");
    EXPECT_EQ(terminal.rowText(keystrokesRow, 1, 16), "Keystrokes     2");
    EXPECT_EQ(terminal.rowText(10), std::string(80, ' '));
    expectLook(terminal, term, typedRow, lineColumn + 1, 0xF0);  // the wrong key: blinking black on white

    // Larger: the drill stays in the top-left corner and leaves the rest.
    terminal.resize(30, 100);
    terminal.send("e");
    ASSERT_TRUE(terminal.waitForText(typedRow, lineColumn, "txe")) << terminal.rowText(typedRow);
    EXPECT_EQ(terminal.rowText(1, 1, 79), titleRow);
    EXPECT_EQ(terminal.rowText(1, 81), std::string(20, ' '));
    EXPECT_EQ(terminal.rowText(keystrokesRow, 1, 16), "Keystrokes     3");
    for (int row = 26; row <= 30; ++row) EXPECT_EQ(terminal.rowText(row), std::string(100, ' ')) << row;

    quitDrill(terminal);
}

// The rows that carry nothing while a line is drilled: all but the title,
// the instruction, the lesson and typed lines, the key legend and the panel.
// Row 25, the key line, stays blank too.
void expectDrillRowsBlank(const PtyTerminal& terminal, int rows) {
    for (int row = 2; row <= rows; ++row) {
        bool carries = row == instructionRow || row == lessonRow || row == typedRow || row == 20 ||
            row == keystrokesRow || row == errorsRow;
        if (!carries) {
            EXPECT_EQ(terminal.rowText(row), std::string(80, ' ')) << "row " << row;
        }
    }
}

class OnEachTerminalTypeAndHeight : public testing::TestWithParam<std::tuple<std::string, int>> {};

INSTANTIATE_TEST_SUITE_P(Types, OnEachTerminalTypeAndHeight,
                         testing::Combine(testing::ValuesIn(terminalTypes), testing::Values(24, 25)),
                         [](const testing::TestParamInfo<std::tuple<std::string, int>>& type) {
                             return terminalTestName(std::get<0>(type.param)) + "Rows" +
                                 std::to_string(std::get<1>(type.param));
                         });

// 80x24, the usual size of a new terminal window, is enough: the drill uses
// rows 1-24 and row 25, the key line, is never shown. The start-up screen,
// a whole typed line, the farewell screen and the end look the same on 24
// rows as on 25.
TEST_P(OnEachTerminalTypeAndHeight, StartUpATypedLineTheFarewellAndTheEnd) {
    const auto& [term, rows] = GetParam();
    TestFolder folder;
    PtyOptions options = drillOptions(folder, term);
    options.rows = rows;
    PtyTerminal terminal(KEYLARK_BINARY, options);
    // The screen is drawn from the top down: the panel's last row comes last.
    ASSERT_TRUE(terminal.waitForText(errorsRow, 1, "Errors         0")) << terminal.rowText(errorsRow);
    EXPECT_EQ(terminal.rowText(1, 1, 79), titleRow);
    EXPECT_EQ(terminal.rowText(promptRow, promptColumn, 36), "Hit ");
    EXPECT_EQ(terminal.rowText(keystrokesRow, 1, 16), "Keystrokes     0");
    EXPECT_EQ(terminal.rowText(24), std::string(80, ' '));

    terminal.send("\r");
    ASSERT_TRUE(terminal.waitForText(lessonRow, lineColumn, "the quick brown fox")) << terminal.rowText(lessonRow);
    terminal.send("the quick brown fox\r");
    ASSERT_TRUE(terminal.waitUntil([](const PtyTerminal& t) {
        return t.rowText(lessonRow, 39, 43) == "jumps" && t.rowText(keystrokesRow, 1, 16) == "Keystrokes    19";
    })) << terminal.rowText(lessonRow)
        << "\n"
        << terminal.rowText(keystrokesRow);
    EXPECT_EQ(terminal.rowText(instructionRow, instructionColumn, 61), instruction);
    expectDrillRowsBlank(terminal, rows);

    // The farewell screen, then the end: the panel on rows 1 and 2, the
    // cursor on row 24 below it.
    quitDrill(terminal);
    EXPECT_EQ(terminal.rowText(1, 1, 16), "Keystrokes    19");
    EXPECT_EQ(terminal.rowText(2, 1, 16), "Errors         0");
    for (int row = 3; row <= rows; ++row) EXPECT_EQ(terminal.rowText(row), std::string(80, ' ')) << row;
    EXPECT_EQ(terminal.cursorRow(), 24);
    EXPECT_EQ(terminal.cursorColumn(), 1);
}

// From 24 rows to 25 and back, mid-line: each size shows the drill as it
// stands, with no line left over from the other.
TEST_P(OnEachTerminalType, ResizeBetween24And25RowsAndBack) {
    const std::string& term = GetParam();
    TestFolder folder;
    PtyOptions options = drillOptions(folder, term);
    options.rows = 24;
    PtyTerminal terminal(KEYLARK_BINARY, options);
    ASSERT_TRUE(terminal.waitForText(promptRow, promptColumn, "Hit ")) << terminal.rowText(promptRow);
    terminal.send("\rt");
    ASSERT_TRUE(terminal.waitForText(keystrokesRow, 1, "Keystrokes     1")) << terminal.rowText(keystrokesRow);

    struct Step {
        int rows;
        std::string key;
        std::string typed;
    };
    for (const Step& step : {Step{25, "h", "th"}, Step{24, "x", "thx"}, Step{25, "e", "thxe"}}) {
        SCOPED_TRACE(std::to_string(step.rows) + " rows");
        // The new size is acted on before the key, whose echo then follows
        // the repaint.
        terminal.resize(step.rows, 80);
        terminal.send(step.key);
        const std::string keystrokes = "Keystrokes     " + std::to_string(step.typed.size());
        ASSERT_TRUE(terminal.waitUntil([&](const PtyTerminal& t) {
            return t.rowText(typedRow, lineColumn, lineColumn + static_cast<int>(step.typed.size())) ==
                step.typed + "_" &&
                t.rowText(keystrokesRow, 1, 16) == keystrokes && t.rowText(errorsRow, 1, 6) == "Errors";
        })) << terminal.rowText(typedRow)
            << "\n"
            << terminal.rowText(keystrokesRow);
        EXPECT_EQ(terminal.rowText(1, 1, 79), titleRow);
        EXPECT_EQ(terminal.rowText(lessonRow, lineColumn, 50), "the quick brown fox");
        EXPECT_EQ(terminal.rowText(instructionRow, instructionColumn, 61), instruction);
        expectDrillRowsBlank(terminal, step.rows);
    }
    quitDrill(terminal);
}

// Started on a terminal that is too small, the program shows the notice,
// here in two lines, until there is room for the drill.
TEST(WindowSize, StartedTooSmallShowsTheNoticeFirst) {
    TestFolder folder;
    PtyOptions options = drillOptions(folder);
    options.rows = 10;
    options.columns = 30;
    PtyTerminal terminal(KEYLARK_BINARY, options);
    ASSERT_TRUE(terminal.waitForText(6, 5, "this terminal is 30x10")) << terminal.rowText(6);
    EXPECT_EQ(terminal.rowText(5), std::string(5, ' ') + "keylark needs 80x24;" + std::string(5, ' '));

    terminal.resize(25, 80);
    ASSERT_TRUE(terminal.waitForText(errorsRow, 1, "Errors         0")) << terminal.rowText(errorsRow);
    EXPECT_EQ(terminal.rowText(1, 1, 79), titleRow);
    EXPECT_EQ(terminal.rowText(promptRow, promptColumn, 48), "Hit \u25C4\u2500\u2518 to Begin");
    EXPECT_EQ(terminal.rowText(5), std::string(80, ' '));
    terminal.send("\r");
    ASSERT_TRUE(terminal.waitForText(instructionRow, instructionColumn, instruction));
    quitDrill(terminal);
}

// A run that ends while the window is too small leaves its last screen cut
// to the window, not the notice: the final panel after the farewell screen,
// with the cursor at column 1 of row 24 or the window's last row; the drill
// screen after a signal, with the cursor below it.
TEST(WindowSize, EndingTooSmallLeavesTheLastScreenCut) {
    struct SizeCase {
        const char* name;
        int rows;
        int columns;
        bool bySignal;
        int cursorRow;
    };
    const SizeCase cases[] = {
        {"OneColumnShort", 24, 79, false, 24},
        {"Small", 20, 60, false, 20},
        {"OneColumnShortSignal", 24, 79, true, 24},
        {"SmallSignal", 20, 60, true, 20},
    };
    for (const SizeCase& size : cases) {
        SCOPED_TRACE(size.name);
        TestFolder folder;
        PtyTerminal terminal(KEYLARK_BINARY, drillOptions(folder));
        ASSERT_TRUE(terminal.waitForText(promptRow, promptColumn, "Hit ")) << terminal.rowText(promptRow);
        terminal.send("\r");
        ASSERT_TRUE(terminal.waitForText(instructionRow, instructionColumn, instruction));
        terminal.send("tx");
        ASSERT_TRUE(terminal.waitForText(errorsRow, 1, "Errors         1")) << terminal.rowText(errorsRow);
        terminal.resize(size.rows, size.columns);
        ASSERT_TRUE(terminal.waitUntil([&](const PtyTerminal& t) {
            for (int row = 1; row <= size.rows; ++row)
                if (t.rowText(row).find("keylark needs 80x24") != std::string::npos) return true;
            return false;
        }));
        if (size.bySignal) {
            terminal.signal(SIGTERM);
            ASSERT_TRUE(terminal.waitForExit());
            EXPECT_EQ(terminal.exitStatus().signal, SIGTERM);
        } else {
            terminal.send("\x1b");
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            terminal.send("\r");
            ASSERT_TRUE(terminal.waitForExit());
            EXPECT_EQ(terminal.exitStatus().code, 0);
        }
        expectRestored(terminal);
        const auto cut = [&](const std::string& text) { return text.substr(0, size.columns); };
        if (size.bySignal) {
            EXPECT_EQ(terminal.rowText(1), cut(titleRow + " "));
            EXPECT_EQ(terminal.rowText(typedRow, lineColumn, lineColumn + 1), "tx");
            EXPECT_EQ(terminal.rowText(keystrokesRow < size.rows ? keystrokesRow : 1, 1, 16),
                      keystrokesRow < size.rows ? "Keystrokes     2" : cut(titleRow).substr(0, 16));
        } else {
            EXPECT_EQ(terminal.rowText(1, 1, 16), "Keystrokes     2");
            EXPECT_EQ(terminal.rowText(2, 1, 16), "Errors         1");
            if (size.columns >= 79) {
                EXPECT_EQ(terminal.rowText(1, 59, 79), "Accuracy     100.00 %");
            }
            expectLook(terminal, "xterm-256color", 1, size.columns, 0x70);
            for (int row = 3; row <= size.rows; ++row)
                EXPECT_EQ(terminal.rowText(row), std::string(size.columns, ' ')) << row;
        }
        for (int row = 1; row <= size.rows; ++row)
            EXPECT_EQ(terminal.rowText(row).find("keylark needs"), std::string::npos) << row;
        EXPECT_EQ(terminal.cursorRow(), size.cursorRow);
        EXPECT_EQ(terminal.cursorColumn(), 1);
    }
}

// SIGTSTP from outside gives the terminal back to the shell before the
// program stops; SIGCONT takes it again and repaints what the shell wrote
// over.
TEST_P(OnEachTerminalType, SuspendAndContinueFromOutside) {
    const std::string& term = GetParam();
    TestFolder folder;
    PtyTerminal terminal(KEYLARK_BINARY, drillOptions(folder, term));
    ASSERT_TRUE(terminal.waitForText(promptRow, promptColumn, "Hit ")) << terminal.rowText(promptRow);
    terminal.send("\r");
    ASSERT_TRUE(terminal.waitForText(instructionRow, instructionColumn, instruction));

    terminal.signal(SIGTSTP);
    ASSERT_TRUE(terminal.waitUntil([](const PtyTerminal& t) { return t.stopped(); }));
    ASSERT_TRUE(terminal.waitUntil([](const PtyTerminal& t) { return t.cursorRow() == 25; }));
    expectRestored(terminal);
    EXPECT_EQ(terminal.cursorColumn(), 1);

    terminal.writeFromOutside("\x1b[H\x1b[2J$ jobs\r\n[1]+  Stopped  keylark\r\n$ fg\r\n");
    ASSERT_TRUE(terminal.waitForText(3, 1, "$ fg"));
    terminal.signal(SIGCONT);
    ASSERT_TRUE(terminal.waitForText(errorsRow, 1, "Errors         0")) << terminal.rowText(errorsRow);
    EXPECT_EQ(terminal.rowText(1, 1, 79), titleRow);
    EXPECT_EQ(terminal.rowText(2), std::string(80, ' '));
    EXPECT_EQ(terminal.rowText(instructionRow, instructionColumn, 61), instruction);
    EXPECT_EQ(terminal.rowText(lessonRow, lineColumn, 50), "the quick brown fox");
    termios raw = terminal.termiosNow();
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u) << termiosText(raw);
    // The cursor is hidden again once the repaint is through.
    if (term != "vt100") {
        EXPECT_TRUE(terminal.waitUntil([](const PtyTerminal& t) { return !t.cursorVisible(); }));
    }

    // Keys are taken as before.
    terminal.send("t");
    ASSERT_TRUE(terminal.waitForText(typedRow, lineColumn, "t")) << terminal.rowText(typedRow);
    quitDrill(terminal);
}

// Reads the program's output for the whole of duration, however much comes.
void readOutputFor(PtyTerminal& terminal, std::chrono::milliseconds duration) {
    auto until = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < until)
        terminal.readOutput(
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()));
}

// Stops and continues sent in quick succession, as a shell's job control or
// a script can: a continue the kernel drops because the next stop came before
// the program took it must not leave the program asleep in line mode. After
// each storm the program runs in raw mode, judges a right key (bright on row
// 16) and ends cleanly.
TEST(SuspendStorm, StopsAndContinuesInQuickSuccession) {
    struct StormCase {
        const char* name;
        int pairs;
        std::chrono::milliseconds stoppedFor;  // between each stop and its continue
    };
    using std::chrono::milliseconds;
    const StormCase cases[] = {
        {"TwoPairsWithPauses", 2, milliseconds(200)},
        {"TenPairsWithPauses", 10, milliseconds(30)},
        {"FiftyPairsWithPauses", 50, milliseconds(5)},
        {"TwoPairs", 2, milliseconds(0)},
        {"TenPairs", 10, milliseconds(0)},
        {"FiftyPairs", 50, milliseconds(0)},
    };
    for (const StormCase& row : cases) {
        SCOPED_TRACE(row.name);
        TestFolder folder;
        PtyTerminal terminal(KEYLARK_BINARY, drillOptions(folder));
        ASSERT_TRUE(terminal.waitForText(promptRow, promptColumn, "Hit ")) << terminal.rowText(promptRow);
        terminal.send("\r");
        ASSERT_TRUE(terminal.waitForText(instructionRow, instructionColumn, instruction));

        for (int pair = 0; pair < row.pairs; ++pair) {
            terminal.signal(SIGTSTP);
            readOutputFor(terminal, row.stoppedFor);
            terminal.signal(SIGCONT);
        }
        ASSERT_TRUE(terminal.waitUntil([](const PtyTerminal& t) { return !t.stopped(); }));
        ASSERT_TRUE(terminal.waitForText(errorsRow, 1, "Errors         0")) << terminal.rowText(errorsRow);
        terminal.send("t");
        ASSERT_TRUE(terminal.waitForText(keystrokesRow, 1, "Keystrokes     1")) << terminal.rowText(keystrokesRow);
        EXPECT_EQ(terminal.rowText(typedRow, lineColumn, lineColumn), "t");
        expectLook(terminal, "xterm-256color", typedRow, lineColumn, 0x0F);
        termios raw = terminal.termiosNow();
        EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u) << termiosText(raw);
        quitDrill(terminal);
    }
}

// Another program puts the terminal back in line mode with echo mid-drill:
// no read of the program's waits for a line, so the panel clock goes on and a
// terminate signal still ends the program at once.
TEST(LineMode, TheDrillGoesOnWhenTheTerminalIsSetToLineModeFromOutside) {
    TestFolder folder;
    PtyTerminal terminal(KEYLARK_BINARY, drillOptions(folder));
    ASSERT_TRUE(terminal.waitForText(promptRow, promptColumn, "Hit ")) << terminal.rowText(promptRow);
    terminal.send("\r");
    ASSERT_TRUE(terminal.waitForText(instructionRow, instructionColumn, instruction));
    terminal.setTermios(terminal.termiosBefore());
    terminal.send("t");
    const std::string clock = terminal.rowText(keystrokesRow, 37, 44);
    ASSERT_TRUE(terminal.waitUntil([&](const PtyTerminal& t) { return t.rowText(keystrokesRow, 37, 44) != clock; }))
        << terminal.rowText(keystrokesRow);
    terminal.signal(SIGTERM);
    ASSERT_TRUE(terminal.waitForExit());
    EXPECT_EQ(terminal.exitStatus().signal, SIGTERM);
    expectRestored(terminal);
}

// A signal that ends the program leaves the cursor at column 1 of the row
// below the drill, so that the shell's prompt comes after the drill's text:
// row 26 on a taller terminal, else the terminal's last row (the blank key
// line of an 80x25 one, the blank row below the panel of an 80x24 one, the
// row below the notice on a smaller one).
TEST(EndingSignal, ParksTheCursorBelowTheDrill) {
    struct SizeCase {
        const char* name;
        int rows;
        int columns;
        int parkedRow;
    };
    const SizeCase sizes[] = {
        {"Taller", 30, 100, 26}, {"Rows25", 25, 80, 25}, {"Rows24", 24, 80, 24}, {"TooSmall", 20, 60, 20}};
    const std::pair<const char*, int> signals[] = {
        {"Term", SIGTERM}, {"Hangup", SIGHUP}, {"Interrupt", SIGINT}, {"Quit", SIGQUIT}};
    for (const SizeCase& size : sizes) {
        for (const auto& [signalName, signalNumber] : signals) {
            SCOPED_TRACE(std::string(size.name) + " " + signalName);
            TestFolder folder;
            PtyOptions options = drillOptions(folder);
            options.rows = size.rows;
            options.columns = size.columns;
            PtyTerminal terminal(KEYLARK_BINARY, options);
            if (size.rows >= 24) {
                ASSERT_TRUE(terminal.waitForText(promptRow, promptColumn, "Hit ")) << terminal.rowText(promptRow);
                terminal.send("\r");
                ASSERT_TRUE(terminal.waitForText(instructionRow, instructionColumn, instruction));
                terminal.send("th");
                ASSERT_TRUE(terminal.waitForText(typedRow, lineColumn, "th")) << terminal.rowText(typedRow);
            } else {
                ASSERT_TRUE(terminal.waitForText(10, 9, "keylark needs 80x24")) << terminal.rowText(10);
            }
            terminal.signal(signalNumber);
            ASSERT_TRUE(terminal.waitForExit());
            EXPECT_EQ(terminal.exitStatus().signal, signalNumber);
            expectRestored(terminal);
            EXPECT_EQ(terminal.cursorRow(), size.parkedRow);
            EXPECT_EQ(terminal.cursorColumn(), 1);
        }
    }
}

// However the terminal goes away, the program ends promptly: by SIGHUP as
// usual, or, with SIGHUP ignored, on its own as soon as it finds the
// terminal hung up (a spinning program would never end).
TEST(LostTerminal, TheProgramEndsWhenTheTerminalGoesAway) {
    struct LossCase {
        const char* name;
        bool ignoreHangup;
        bool closeTerminal;  // else SIGHUP is sent
        bool endsBySignal;
    };
    const LossCase cases[] = {
        {"HangupSignal", false, false, true},
        {"TerminalClosed", false, true, true},
        {"TerminalClosedUnderNohup", true, true, false},
    };
    for (const LossCase& row : cases) {
        SCOPED_TRACE(row.name);
        TestFolder folder;
        PtyOptions options = drillOptions(folder);
        options.ignoreHangup = row.ignoreHangup;
        PtyTerminal terminal(KEYLARK_BINARY, options);
        ASSERT_TRUE(terminal.waitForText(promptRow, promptColumn, "Hit ")) << terminal.rowText(promptRow);
        terminal.send("\r");
        ASSERT_TRUE(terminal.waitForText(instructionRow, instructionColumn, instruction));
        if (row.closeTerminal)
            terminal.closeTerminal();
        else
            terminal.signal(SIGHUP);
        ASSERT_TRUE(terminal.waitForExit());
        if (row.endsBySignal) {
            EXPECT_EQ(terminal.exitStatus().signal, SIGHUP);
        } else {
            EXPECT_TRUE(terminal.exitStatus().exited);
            EXPECT_EQ(terminal.exitStatus().code, 1);
        }
        if (!row.closeTerminal) expectRestored(terminal);
    }
}

// A wrong key's beep goes to the tone output when a playback device opens,
// and only then is there no bell. The device here is ALSA's file plugin
// over its null device, which records what is played. The tone output keeps
// to real time even on a device that never blocks, so the recording shows
// the beep's pitch and, roughly, its length of 128 player ticks (0.22 s).
TEST(ToneOutput, WrongKeyBeepsOnTheDeviceOrElseRingsTheBell) {
    struct DeviceCase {
        const char* name;
        bool recording;
    };
    for (DeviceCase device : {DeviceCase{"FileDevice", true}, DeviceCase{"NoDevice", false}}) {
        SCOPED_TRACE(device.name);
        TestFolder folder;
        auto recording = folder.path / "beep.raw";
        PtyOptions options = drillOptions(folder);
        if (device.recording) {
            options.environment = {
                folder.alsaConfiguration("pcm.!default { type file slave.pcm \"keylarknull\" file \"" +
                                         recording.string() + "\" format \"raw\" }\npcm.keylarknull { type null }\n")};
        }
        PtyTerminal terminal(KEYLARK_BINARY, options);
        ASSERT_TRUE(terminal.waitForText(promptRow, promptColumn, "Hit ")) << terminal.rowText(promptRow);
        // The plugin makes its file when the device opens.
        if (device.recording) {
            ASSERT_TRUE(terminal.waitUntil([&](const PtyTerminal&) { return std::filesystem::exists(recording); }));
        }
        terminal.send("\r");
        ASSERT_TRUE(terminal.waitForText(instructionRow, instructionColumn, instruction));
        terminal.send("x");
        ASSERT_TRUE(terminal.waitForText(errorsRow, 1, "Errors         1")) << terminal.rowText(errorsRow);
        if (device.recording) {
            // The beep is over once the recording has stopped growing.
            std::uintmax_t lastSize = 0;
            int quietChecks = 0;
            ASSERT_TRUE(terminal.waitUntil([&](const PtyTerminal&) {
                std::uintmax_t size = std::filesystem::file_size(recording);
                quietChecks = size > 0 && size == lastSize ? quietChecks + 1 : 0;
                lastSize = size;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                return quietChecks >= 10;
            }));
        }
        quitDrill(terminal);

        EXPECT_EQ(terminal.bells(), device.recording ? 0 : 1);
        if (device.recording) {
            std::vector<std::int16_t> samples = fakes::readSamples(recording, std::size_t{10} * 48'000);
            EXPECT_NEAR(fakes::measuredHz(samples, 48'000), 800, 1.0);
            // 128 ticks are 0.2197 s; the bounds only allow for the device's
            // buffer and a busy machine.
            double seconds = static_cast<double>(samples.size()) / 48'000;
            EXPECT_GT(seconds, 0.1);
            EXPECT_LT(seconds, 0.6);
        }
    }
}

}  // namespace
}  // namespace keylark::e2e
