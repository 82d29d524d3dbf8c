// The key reader: which keys reach a caller, the panel clock while it waits,
// how it sleeps between changes, and the F1 pause.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "drill/driver.hpp"
#include "drill/key_reader.hpp"
#include "fakes/console_rig.hpp"
#include "fakes/fake_devices.hpp"
#include "fakes/recorded_run.hpp"

namespace keylark {
namespace {

using fakes::FakeDevices;
using fakes::FakeTerminal;
using fakes::rowAttributes;
using fakes::rowText;

using fakes::f1Key;

using Reader = fakes::ConsoleRig;

struct FilterCase {
    const char* name;
    std::string bytes;  // all waiting before the call
    KeyText expected;
};

TEST(KeyReader, ReturnsOnlyEnterAndPrintableKeys) {
    const KeyText a = KeyText::character('a');
    const std::vector<FilterCase> cases = {
        {"Space", " ", KeyText::character(' ')},
        {"Tilde", "~", KeyText::character('~')},
        {"Enter", "\r", KeyText::character(enterCode)},
        {"Backspace",
         "\x08"
         "a",
         a},
        {"Tab", "\ta", a},
        {"CtrlA",
         "\x01"
         "a",
         a},
        {"CtrlC",
         "\x03"
         "a",
         a},
        // Ctrl-J is no Enter.
        {"LineFeed", "\na", a},
        {"Delete",
         "\x7f"
         "a",
         a},
        {"Code128",
         "\x80"
         "a",
         a},
        {"Code255",
         "\xff"
         "a",
         a},
        {"Utf8Letter",
         "\xc3\xa9"
         "a",
         a},
        {"CtrlAt", std::string("\0a", 2), a},
        {"F1BeforeTheDrill", f1Key + "a", a},
        {"F2",
         "\x1bOQ"
         "a",
         a},
        {"F10",
         "\x1b[21~"
         "a",
         a},
        {"Arrows",
         "\x1bOA\x1b[B\x1bOD\x1b[C"
         "a",
         a},
        {"Insert",
         "\x1b[2~"
         "a",
         a},
        {"Mixed", "\t\x1bOQ\x7f\xfe~", KeyText::character('~')},
        // Neither an Alt chord nor what a terminal sends on its own leaves
        // the drill or types a character.
        {"AltLetter",
         "\x1bx"
         "a",
         a},
        {"MouseReport",
         "\x1b[M !!"
         "a",
         a},
        {"ColorReply",
         "\x1b]11;rgb:0000/0000/0000\x1b\\"
         "a",
         a},
        {"StartOfString",
         "\x1bXpayload\x1b\\"
         "a",
         a},
        // The numeric keypad in application mode.
        {"KeypadEnter",
         "\x1bOM"
         "a",
         KeyText::character(enterCode)},
        {"KeypadDigit",
         "\x1bOq"
         "a",
         KeyText::character('1')},
        {"KeypadOperator",
         "\x1bOk"
         "a",
         KeyText::character('+')},
    };
    for (const FilterCase& row : cases) {
        SCOPED_TRACE(row.name);
        Reader reader;
        // Without a tone device a beep would ring the bell: none may.
        reader.fake.toneAvailable = false;
        reader.fake.bytesAt(0, row.bytes);
        TextScreen& screen = reader.console.screen;
        setColors(screen, 15, 0);
        moveTo(screen, 16, 40);
        const TextScreen before = screen;

        KeyText key = waitForKey(reader.console, reader.state);

        EXPECT_EQ(key, row.expected);
        EXPECT_EQ(reader.state.key, row.expected);
        // A key already waiting is taken at once: no clock rewrite, no sleep,
        // and the caller's colors and place are left as they were.
        EXPECT_EQ(screen.cells, before.cells);
        EXPECT_EQ(screen.colors, before.colors);
        EXPECT_EQ(screen.row, 16);
        EXPECT_EQ(screen.column, 40);
        EXPECT_EQ(reader.fake.waits, 0u);
        EXPECT_TRUE(reader.fake.tones.empty());
        EXPECT_EQ(reader.fake.terminal.bells, 0);
    }
}

TEST(KeyReader, EmptyPollsRewriteTheClockAndLeaveThePrintPositionAfterIt) {
    Reader reader;
    reader.fake.bytesAt(1'700'000, "x");
    moveTo(reader.console.screen, 5, 5);

    EXPECT_EQ(waitForKey(reader.console, reader.state), KeyText::character('x'));

    const TextScreen& screen = reader.console.screen;
    EXPECT_EQ(screen.row, 22);
    EXPECT_EQ(screen.column, 45);
    EXPECT_EQ(screen.colors, (ColorPair{0, 7}));
    // 09:05:07 plus 1.7 s, shown on the terminal before the key came.
    EXPECT_EQ(rowText(reader.fake.terminal, 22, 37, 44), "09:05:09");
    EXPECT_EQ(rowAttributes(reader.fake.terminal, 22, 36, 45), "07 70 70 70 70 70 70 70 70 07");
}

TEST(KeyReader, EscapeAbandonsTheWaitWithoutWaitingForAnotherKey) {
    Reader reader;
    reader.fake.bytesAt(600'000, "\x1b");
    reader.fake.bytesAt(5'000'000, "a");

    EXPECT_THROW(waitForKey(reader.console, reader.state), QuitRequest);

    EXPECT_EQ(reader.state.key, KeyText::character(escapeCode));
    // A lone ESC is known for what it is once 25 ms pass without more bytes.
    EXPECT_GE(reader.fake.now(), 625'000);
    EXPECT_LE(reader.fake.now(), 630'000);
}

TEST(KeyReader, WakesWhenTheNoteOfABeepEnds) {
    Reader reader;
    playMusic(reader.console, "mb");
    beep(reader.console);
    reader.fake.bytesAt(3'000'000, "\r");

    waitForKey(reader.console, reader.state);

    // The beep lasts 128 player ticks, 128 * 2048 / 1193182 s = 219.7 ms; the
    // tone must stop then, not at the next change of the clock.
    ASSERT_EQ(reader.fake.tones.size(), 2u);
    EXPECT_EQ(reader.fake.tones[0], (fakes::ToneEvent{0, 800}));
    EXPECT_EQ(reader.fake.tones[1].toneHz, 0);
    EXPECT_GE(reader.fake.tones[1].atMicros, 219'700);
    EXPECT_LE(reader.fake.tones[1].atMicros, 222'000);
}

struct Sleep {
    std::int64_t fromMicros;
    std::int64_t toMicros;
    std::string shownClock;  // the terminal's panel clock as the sleep began
    std::string shownAttributes;
};

struct ClockCase {
    const char* name;
    LocalTime startTime;
    bool drillStarted;
    std::vector<fakes::ScriptedBytes> script;  // ends with Enter
    std::size_t mostSleeps;
    std::vector<std::string> mustShow;
};

TEST(KeyReader, ThePanelClockFollowsEveryChangeAndSleepsBetweenChanges) {
    const std::vector<ClockCase> cases = {
        // One change a second, at the half second: a minute is 60 wakes.
        {"IdleMinute", {2024, 12, 21, 9, 5, 7, 0}, false, {{60'000'000, "\r"}}, 61, {"09:05:08", "09:06:07"}},
        // 23:59:59.5 reads 24:00:00 until midnight, which reads 00:00:00.
        {"AcrossMidnight",
         {2024, 12, 31, 23, 59, 58, 200'000},
         false,
         {{3'000'000, "\r"}},
         5,
         {"23:59:58", "23:59:59", "24:00:00", "00:00:00", "00:00:01"}},
        {"WhilePaused",
         {2024, 12, 21, 9, 5, 7, 300'000},
         true,
         {{100'000, f1Key}, {10'000'000, "x"}, {20'000'000, f1Key}, {21'000'000, "\r"}},
         26,
         {"09:05:07", "09:05:17", "09:05:27", "09:05:28"}},
    };
    for (const ClockCase& row : cases) {
        SCOPED_TRACE(row.name);
        Reader reader;
        FakeDevices& fake = reader.fake;
        fake.setStartTime(row.startTime);
        for (const auto& entry : row.script) fake.bytesAt(entry.atMicros, entry.bytes);
        reader.state.drillStarted = row.drillStarted;
        std::vector<Sleep> sleeps;
        auto sleep = fake.devices().keys.waitForInput;
        fake.devices().keys.waitForInput = [&](std::int64_t timeoutMicros) {
            Sleep taken{fake.now(), 0, rowText(fake.terminal, 22, 37, 44), rowAttributes(fake.terminal, 22, 37, 44)};
            WaitResult result = sleep(timeoutMicros);
            taken.toMicros = fake.now();
            sleeps.push_back(taken);
            return result;
        };

        EXPECT_EQ(waitForKey(reader.console, reader.state), KeyText::character(enterCode));

        EXPECT_LE(sleeps.size(), row.mostSleeps);
        std::set<std::string> shown;
        for (const Sleep& taken : sleeps) {
            std::string due = clockText(fake.localTimeAt(taken.fromMicros));
            SCOPED_TRACE(testing::Message() << "sleep from " << taken.fromMicros << " to " << taken.toMicros);
            EXPECT_EQ(taken.shownClock, due);
            EXPECT_EQ(taken.shownAttributes, "70 70 70 70 70 70 70 70");
            // The clock text did not change during the sleep, except in the
            // moment before the wake.
            if (taken.toMicros - taken.fromMicros > 2'000) {
                EXPECT_EQ(clockText(fake.localTimeAt(taken.toMicros - 2'000)), due);
            }
            shown.insert(taken.shownClock);
        }
        for (const std::string& text : row.mustShow) EXPECT_TRUE(shown.count(text)) << text;
    }
}

TEST(KeyReader, PauseBlinksF1AndSwallowsEveryOtherKey) {
    FakeDevices fake;
    fake.drives['a']["keylrk.dta"].content = "abc\r\nxyz\r\n";
    fake.type("\r");  // 0: begin
    fake.press(f1Key);  // 1: pause
    fake.type("q\r");  // 2, 3: lost
    fake.press("\x1b");  // 4: no effect while paused
    fake.press(f1Key);  // 5: resume
    fake.type("a");  // 6: the first key the line drill sees
    fake.press(f1Key);  // 7: pause again
    fake.press(f1Key);  // 8: resume within the same second
    fake.type("\x1b\r");  // 9, 10: quit screen, end
    fakes::RecordedRun run = fakes::runRecorded(fake);
    const std::vector<FakeTerminal>& looks = run.looks;

    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(looks.size(), 11u);
    struct Look {
        const char* name;
        std::size_t index;
        std::string f1Attributes;
        std::string keystrokes;
    };
    const std::vector<Look> expected = {
        {"BeforePause", 1, "70 70", "Keystrokes     0"},
        {"Paused", 2, "F0 F0", "Keystrokes     0"},
        {"PausedAfterEnterAndEsc", 5, "F0 F0", "Keystrokes     0"},
        {"Resumed", 6, "70 70", "Keystrokes     0"},
        {"AfterTheKey", 7, "70 70", "Keystrokes     1"},
        {"PausedAgain", 8, "F0 F0", "Keystrokes     1"},
        {"ResumedAgain", 9, "70 70", "Keystrokes     1"},
    };
    for (const Look& look : expected) {
        SCOPED_TRACE(look.name);
        const FakeTerminal& terminal = looks[look.index];
        EXPECT_EQ(rowText(terminal, 20, 30, 51), "Hit F1 to Stop/Restart");
        EXPECT_EQ(rowAttributes(terminal, 20, 34, 35), look.f1Attributes);
        EXPECT_EQ(rowText(terminal, 22, 1, 16), look.keystrokes);
        EXPECT_EQ(rowText(terminal, 23, 1, 16), "Errors         0");
        // Still the first line: neither the Enter nor the ESC of the pause
        // reached the drill.
        EXPECT_EQ(rowText(terminal, 14, 39, 42), " abc");
        EXPECT_EQ(rowText(terminal, 12, 21, 61), "TYPE THE FOLLOWING LINE EXACTLY AS SHOWN:");
    }
}

}  // namespace
}  // namespace keylark
