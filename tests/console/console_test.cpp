/*
 * Runs the ways the program can end, normally, by a fatal error or by a break, on fake devices,
 * and checks what each leaves behind on the screen, in the sound and among the open files. An end
 * throws ProgramEnd instead of returning, so exitStatusOf catches it and lets the test go on to
 * look at the devices. Each case makes its own FakeDevices and Console and calls startConsole
 * before it writes anything.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "fakes/fake_devices.hpp"

namespace keylark {
namespace {

using fakes::rowAttributes;
using fakes::rowText;

// Runs one of the program's ends and gives the exit status it carries.
std::optional<int> exitStatusOf(const std::function<void()>& end) {
    try {
        end();
    } catch (const ProgramEnd& programEnd) {
        return programEnd.exitStatus;
    }
    // No status means that the function returned without ending the program; an exception of
    // another type passes through and fails the test.
    return std::nullopt;
}

TEST(EndProgram, SilencesClosesFilesAndShowsTheCursorBelow) {
    struct Case {
        const char* name;
        int row;
        int textRowAfter;  // where the text written on row stands at the end
        int cursorRow;
    };
    // On row 5 the text stays and the cursor goes to row 6. On row 24 the line end scrolls the
    // screen, so the text moves up to 23 and the cursor stays on 24.
    for (Case c : {Case{"MidScreen", 5, 5, 6}, Case{"RowTwentyFourScrolls", 24, 23, 24}}) {
        SCOPED_TRACE(c.name);
        fakes::FakeDevices fake;
        fake.drives['c']["keylrk.dta"].content = "a line\r\n";
        Console console(fake.devices());
        startConsole(console);
        ASSERT_TRUE(openConsoleFile(console, 'c', "keylrk.dta").ok());
        // After "mb" the beeps play in the background: both calls return with the clock still at
        // 0, one sounding and one waiting in the queue.
        playMusic(console, "mb");
        beep(console);
        beep(console);
        fake.advance(10'000);
        moveTo(console.screen, c.row, 1);
        setColors(console.screen, 14, 1);
        writeText(console.screen, "typed text", false);

        EXPECT_EQ(exitStatusOf([&] { endProgram(console); }), 0);
        // The tone is cut at 10,000, the moment of the end, and no third event follows, so the
        // waiting beep never sounds.
        EXPECT_EQ(fake.tones, (std::vector<fakes::ToneEvent>{{0, 800}, {10'000, 0}}));
        EXPECT_FALSE(console.player.playing);
        EXPECT_TRUE(console.player.noteQueue.empty());
        EXPECT_EQ(fake.openFileCount(), 0);
        EXPECT_TRUE(console.openFiles.empty());
        EXPECT_TRUE(fake.terminal.cursorVisible);
        EXPECT_EQ(fake.terminal.cursorRow, c.cursorRow);
        EXPECT_EQ(fake.terminal.cursorColumn, 1);
        EXPECT_EQ(rowText(fake.terminal, c.textRowAfter, 1, 11), "typed text ");
        // In an attribute the first hex digit is the background, 1, and the second the foreground,
        // 14, which is E.
        EXPECT_EQ(rowAttributes(fake.terminal, c.textRowAfter, 1, 2), "1E 1E");
        EXPECT_EQ(rowText(fake.terminal, c.cursorRow), std::string(80, ' '));
    }
}

TEST(EndProgram, FatalAndBreakStopLayout) {
    struct Case {
        const char* name;
        bool fatal;
        int row;
        int messageRow;
        int cursorRow;
        std::string message;
    };
    // A fatal stop leaves a blank row between its message and the cursor, 4 to 6, and a break does
    // not, 4 to 5.
    const std::vector<Case> cases = {
        {"FatalMidScreen", true, 3, 4, 6, "Illegal function call"},
        // Each of the three line ends scrolls once from the bottom row.
        {"FatalOnRowTwentyFour", true, 24, 22, 24, "Illegal function call"},
        {"BreakMidScreen", false, 3, 4, 5, "*Break*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakes::FakeDevices fake;
        Console console(fake.devices());
        startConsole(console);
        moveTo(console.screen, c.row, 1);
        writeText(console.screen, "abc", false);
        // The colors change after "abc" is written, so the 1E checked below shows that the message
        // takes the colors in force at the stop.
        setColors(console.screen, 14, 1);
        auto stop = [&] {
            if (c.fatal)
                fatalStop(console, c.message);
            else
                breakStop(console);
        };
        // A fatal error also ends with exit status 0, so the status does not tell it from a normal
        // end.
        EXPECT_EQ(exitStatusOf(stop), 0);
        std::size_t length = c.message.size();
        EXPECT_EQ(rowText(fake.terminal, c.messageRow - 1, 1, 4), "abc ");
        EXPECT_EQ(rowText(fake.terminal, c.messageRow, 1, static_cast<int>(length) + 1), c.message + " ");
        EXPECT_EQ(rowAttributes(fake.terminal, c.messageRow, 1, 1), "1E");
        EXPECT_EQ(rowAttributes(fake.terminal, c.messageRow, static_cast<int>(length), static_cast<int>(length)), "1E");
        for (int row = c.messageRow + 1; row <= c.cursorRow; ++row)
            EXPECT_EQ(rowText(fake.terminal, row), std::string(80, ' ')) << "row " << row;
        EXPECT_TRUE(fake.terminal.cursorVisible);
        EXPECT_EQ(fake.terminal.cursorRow, c.cursorRow);
        EXPECT_EQ(fake.terminal.cursorColumn, 1);
    }
}

}  // namespace
}  // namespace keylark
