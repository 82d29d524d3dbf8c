#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "drill/drill_clock.hpp"
#include "drill/driver.hpp"
#include "fakes/console_rig.hpp"
#include "fakes/fake_devices.hpp"

namespace keylark {
namespace {

using fakes::FakeDevices;

using ClockRig = fakes::ConsoleRig;

// A time of day to the hundredth of a second.
struct Moment {
    int hour;
    int minute;
    int second;
    int centisecond = 0;
    std::int64_t micros() const { return ((hour * 60LL + minute) * 60 + second) * 1'000'000 + centisecond * 10'000LL; }
};

enum class Action { Start, PauseStart, PauseEnd, Update };

struct ClockEvent {
    Action action;
    Moment at;
};

// Runs the events on the fake clock, which starts at the first event's time;
// a time earlier than the one before lies on the next day. A pause's end is
// followed at once by the start's move, as the key reader does.
void runEvents(ClockRig& rig, const std::vector<ClockEvent>& events) {
    const Moment& first = events.front().at;
    rig.fake.setStartTime({2024, 12, 21, first.hour, first.minute, first.second, first.centisecond * 10'000});
    std::int64_t dayMicros = 86'400LL * 1'000'000;
    std::int64_t previous = first.micros();
    std::int64_t days = 0;
    for (const ClockEvent& event : events) {
        if (event.at.micros() < previous) days++;
        previous = event.at.micros();
        rig.fake.advance(days * dayMicros + event.at.micros() - first.micros() - rig.fake.now());
        switch (event.action) {
        case Action::Start: startDrillClock(rig.console, rig.state); break;
        case Action::PauseStart: markPauseStart(rig.console, rig.state); break;
        case Action::PauseEnd:
            markPauseEnd(rig.console, rig.state);
            moveStartByPause(rig.state);
            break;
        case Action::Update: updateStatistics(rig.console, rig.state); break;
        }
    }
}

TEST(DrillClock, ElapsedTimeAndWordsPerMinute) {
    struct ClockCase {
        const char* name;
        std::vector<ClockEvent> events;
        float words;
        ClockTime expectedStart;
        ClockTime expectedPauseLength;
        float expectedElapsedSeconds;
        std::string expectedWordsField;  // row 23 from column 72
    };
    using enum Action;
    const std::vector<ClockCase> cases = {
        {"TwelveWordsInNinetySeconds",
         {{Start, {10, 0, 0}}, {Update, {10, 1, 30}}},
         12,
         {10, 0, 0},
         {},
         90,
         "  8.00  "},
        // Elapsed minutes 0: the figure is not computed and keeps its 0.
        {"EnterWithinStartSecond", {{Start, {10, 0, 0}}, {Update, {10, 0, 0, 40}}}, 5, {10, 0, 0}, {}, 0, "  0.00  "},
        {"MidnightWithoutPause", {{Start, {23, 50, 0}}, {Update, {0, 5, 0}}}, 30, {23, 50, 0}, {}, 900, "  2.00  "},
        {"PauseAcrossHour",
         {{Start, {10, 50, 0}}, {PauseStart, {10, 59, 50}}, {PauseEnd, {11, 0, 10}}, {Update, {11, 10, 20}}},
         20,
         {10, 50, 20},
         {0, 0, 20},
         1200,
         "  1.00  "},
        {"PauseAcrossMidnight",
         {{Start, {23, 30, 0}}, {PauseStart, {23, 59, 50}}, {PauseEnd, {0, 0, 10}}, {Update, {0, 10, 20}}},
         80,
         {23, 30, 20},
         {0, 0, 20},
         2400,
         "  2.00  "},
        // The start hours stay above 24; the borrows need them there.
        {"StartMovedPastMidnight",
         {{Start, {23, 40, 0}}, {PauseStart, {23, 50, 0}}, {PauseEnd, {0, 30, 0}}, {Update, {0, 35, 0}}},
         45,
         {24, 20, 0},
         {0, 40, 0},
         900,
         "  3.00  "},
        {"CarryOfStartSeconds",
         {{Start, {10, 0, 50}}, {PauseStart, {10, 1, 0}}, {PauseEnd, {10, 1, 20}}, {Update, {10, 2, 10}}},
         7,
         {10, 1, 10},
         {0, 0, 20},
         60,
         "  7.00  "},
        {"CarryIntoTheHour",
         {{Start, {10, 59, 40}}, {PauseStart, {10, 59, 50}}, {PauseEnd, {11, 0, 10}}, {Update, {11, 5, 0}}},
         5,
         {11, 0, 0},
         {0, 0, 20},
         300,
         "  1.00  "},
        {"F1TwiceWithinOneSecond",
         {{Start, {10, 0, 0}}, {PauseStart, {10, 0, 5, 10}}, {PauseEnd, {10, 0, 5, 30}}, {Update, {10, 1, 0}}},
         1,
         {10, 0, 0},
         {0, 0, 0},
         60,
         "  1.00  "},
        // The clock text reads 24:00:00 during the last half second of the day.
        {"StartInLastHalfSecondOfDay",
         {{Start, {23, 59, 59, 60}}, {Update, {0, 0, 30}}},
         3,
         {24, 0, 0},
         {},
         30,
         "  6.00  "},
        // The borrows allow for one midnight: after a second one the figure
        // is short by a day, here negative, and written like any other.
        {"SecondMidnightAfterMovedStart",
         {{Start, {23, 40, 0}}, {PauseStart, {23, 50, 0}}, {PauseEnd, {0, 30, 0}}, {Update, {0, 10, 0}}},
         123,
         {24, 20, 0},
         {0, 40, 0},
         -600,
         "-12.30  "},
        {"ThousandOrMoreOverflows", {{Start, {10, 0, 0}}, {Update, {10, 1, 0}}}, 1500, {10, 0, 0}, {}, 60, "%1500.00"},
    };
    for (const ClockCase& row : cases) {
        SCOPED_TRACE(row.name);
        ClockRig rig;
        rig.state.words = row.words;
        runEvents(rig, row.events);
        EXPECT_EQ(rig.state.start, row.expectedStart);
        EXPECT_EQ(rig.state.pauseLength, row.expectedPauseLength);
        EXPECT_EQ(rig.state.elapsedSeconds, row.expectedElapsedSeconds);
        EXPECT_EQ(fakes::rowText(rig.console.screen.cells, 23, 72, 79), row.expectedWordsField);
    }
}

// Words per minute over a run of updates: a narrower text blanks what a
// wider one left, and one of 10,000 or more is shown as 9999.99 while the
// state keeps the true figure.
TEST(DrillClock, WordsPerMinuteFieldFollowsItsWidth) {
    struct Update {
        std::int64_t afterMicros;  // since the start
        float words;
        std::string expectedField;  // row 23, columns 72-80
        float expectedWordsPerMinute;
    };
    const std::vector<Update> updates = {
        {60'000'000, 2400, "%2400.00 ", 2400},
        {600'000'000, 4800, "480.00   ", 480},
        {660'000'000, 1'000'000, "%9999.99 ", 1'000'000.0f / 11.0f},
        {660'000'000, 9'999'999, "%9999.99 ", 9'999'999.0f / 11.0f},
        {1'200'000'000, 600, " 30.00   ", 30},
        {1'200'000'000, 199'999, "%9999.95 ", 199'999.0f / 20.0f},
        {1'200'000'000, 199'999.9f, "%9999.99 ", 199'999.9f / 20.0f},
    };
    ClockRig rig;
    startDrillClock(rig.console, rig.state);
    const std::uint8_t reverse = cellAttribute(rig.state.colors.reverseColors);
    for (const Update& update : updates) {
        SCOPED_TRACE(update.expectedField);
        rig.fake.advance(update.afterMicros - rig.fake.now());
        rig.state.words = update.words;
        updateStatistics(rig.console, rig.state);
        EXPECT_EQ(rig.state.wordsPerMinute, update.expectedWordsPerMinute);
        EXPECT_EQ(fakes::rowText(rig.console.screen.cells, 23, 72, 80), update.expectedField);
        for (int column = 72; column <= 79; ++column)
            EXPECT_EQ(rig.console.screen.cells[22][column - 1].attribute, reverse) << "column " << column;
        EXPECT_EQ(fakes::rowText(rig.console.screen.cells, 24, 1, 80), std::string(80, ' '));
    }
}

TEST(DrillClock, MidnightBorrowsMoveOnlyTheNowTime) {
    ClockRig rig;
    runEvents(rig, {{Action::Start, {23, 50, 0}}, {Action::Update, {0, 5, 0}}});
    EXPECT_EQ(rig.state.now, (ClockTime{23, 65, 0}));
    EXPECT_EQ(rig.state.start, (ClockTime{23, 50, 0}));
    EXPECT_EQ(rig.state.elapsedMinutes, 15);
}

TEST(DrillClock, AccuracyAndTheStatusFields) {
    struct AccuracyCase {
        const char* name;
        float keystrokes;
        float errors;
        std::string expectedField;  // row 22 from column 72
    };
    const std::vector<AccuracyCase> cases = {
        {"TwoErrorsInEight", 8, 2, " 75.00"},
        {"OneErrorInThree", 3, 1, " 66.67"},
        {"AllErrors", 8, 8, "  0.00"},
        {"NoErrors", 1, 0, "100.00"},
        // Not computed before the first keystroke: the held 0 replaces 100.00.
        {"EnterBeforeAnyKeystroke", 0, 0, "  0.00"},
    };
    for (const AccuracyCase& row : cases) {
        SCOPED_TRACE(row.name);
        ClockRig rig;
        rig.state.keystrokes = row.keystrokes;
        rig.state.errors = row.errors;
        moveTo(rig.console.screen, 22, 72);
        writeText(rig.console.screen, "100.00", false);
        setColors(rig.console.screen, rig.state.colors.normalColors);
        runEvents(rig, {{Action::Start, {9, 5, 7}}, {Action::Update, {9, 6, 7}}});
        EXPECT_EQ(fakes::rowText(rig.console.screen.cells, 22, 72, 77), row.expectedField);
        EXPECT_EQ(fakes::rowText(rig.console.screen.cells, 23, 36, 45), "12-21-2024");
        const std::uint8_t reverse = cellAttribute(rig.state.colors.reverseColors);
        for (auto [fieldRow, first, last] : {std::tuple{22, 72, 77}, {23, 36, 45}, {23, 72, 77}})
            for (int column = first; column <= last; ++column)
                EXPECT_EQ(rig.console.screen.cells[fieldRow - 1][column - 1].attribute, reverse)
                    << "row " << fieldRow << " column " << column;
    }
}

}  // namespace
}  // namespace keylark
