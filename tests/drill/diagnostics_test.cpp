// The diagnostic hooks on row 21 and the key notes, called on their own.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "drill/diagnostics.hpp"
#include "fakes/console_rig.hpp"
#include "fakes/fake_devices.hpp"

namespace keylark {
namespace {

struct HookCase {
    const char* name;
    // The hook gets the state as const, so it can only print; prepare sets the values it reads.
    std::function<void(Console&, const DrillState&)> hook;
    std::function<void(DrillState&)> prepare;
    // Counted from 1 on row 21, as are the print positions below; the cell array counts from 0.
    int column;
    std::string text;
    int rowAfter;  // print position after the hook
    int columnAfter;
};

// Both hook tests walk this one table, so each case is checked with the diagnostics on and off.
// Where no end of line follows, the position after is the column plus the text's length: "H: 23
// 59  50 " has 14 characters, and 52 + 14 = 66.
const std::vector<HookCase>& hookCases() {
    static const std::vector<HookCase> cases = {
        {"StartWithEndOfLine", showStart,
         [](DrillState& s) {
             s.start = {9, 5, 7};
         },
         35, "S: 9  5  7 ", 22, 1},
        {"Pause", showPause,
         [](DrillState& s) {
             s.pauseStart = {23, 59, 50};
         },
         52, "H: 23  59  50 ", 21, 66},
        {"Resume", showResume,
         [](DrillState& s) {
             s.pauseEnd = {0, 0, 10};
         },
         67, "R: 0  0  10 ", 21, 79},
        // Exactly fills the row: the last item ends in column 80 and the print
        // position wraps, but nothing moves to row 22.
        {"ResumeUpToColumn80", showResume,
         [](DrillState& s) {
             s.pauseEnd = {23, 59, 59};
         },
         67, "R: 23  59  59 ", 22, 1},
        {"NewStartPastMidnight", showNewStart,
         [](DrillState& s) {
             // The hour stays at 24 when a pause moved the start past midnight, and the hook must
             // print it unreduced.
             s.start = {24, 20, 0};
         },
         35, "S: 24  20  0 ", 21, 48},
        {"Minutes", showMinutes, [](DrillState& s) { s.elapsedMinutes = 1.5f; }, 12, "MINUTES:   1.50", 22, 1},
        {"Words", showWords, [](DrillState& s) { s.words = 5; }, 1, "WORDS: 5 ", 22, 1},
    };
    return cases;
}

// A console in its start state and a state whose normal colors are 2 on 1,
// so that the attribute shows the hook set the colors itself.
struct HookRun : fakes::ConsoleRig {
    // The screen starts with colors and a position that no hook leaves behind, so a hook that
    // fails to set either one shows up, and so does one that acts while switched off.
    explicit HookRun(bool showDiagnostics) {
        state.settings.normalForeground = 2;
        state.settings.normalBackground = 1;
        state.settings.showDiagnostics = showDiagnostics;
        // The colors are derived from the settings, so this has to follow the assignments above.
        state.colors = drillColors(state.settings);
        setColors(console.screen, 0, 7);
        moveTo(console.screen, 5, 5);
    }
};

TEST(Diagnostics, EachHookWritesItsItemsAtItsPlace) {
    for (const HookCase& c : hookCases()) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh console, since text left on row 21 by one hook would spoil the
        // next comparison.
        HookRun run(true);
        c.prepare(run.state);
        // The copy is taken before the hook runs and patched with the expected text, so a stray
        // write anywhere on the screen fails the comparison. In 0x12 the low digit is foreground 2
        // and the high digit background 1.
        auto expected = run.console.screen.cells;
        for (std::size_t i = 0; i < c.text.size(); ++i)
            expected[20][c.column - 1 + i] = {static_cast<std::uint8_t>(c.text[i]), 0x12};
        c.hook(run.console, run.state);

        std::string row(80, ' ');
        row.replace(c.column - 1, c.text.size(), c.text);
        EXPECT_EQ(fakes::rowText(run.console.screen.cells, 21), row);
        // The text in the normal colors (2 on 1), and nothing else touched.
        EXPECT_TRUE(run.console.screen.cells == expected);
        EXPECT_EQ(run.console.screen.row, c.rowAfter);
        EXPECT_EQ(run.console.screen.column, c.columnAfter);
    }
}

TEST(Diagnostics, HooksDoNothingWithTheFixedSettings) {
    for (const HookCase& c : hookCases()) {
        SCOPED_TRACE(c.name);
        HookRun run(false);
        // The values are set here as well, so the switch alone accounts for the silence. Position
        // and colors are checked too, because a change to them would show in whatever is printed
        // next.
        c.prepare(run.state);
        auto before = run.console.screen.cells;
        c.hook(run.console, run.state);
        EXPECT_TRUE(run.console.screen.cells == before);
        EXPECT_EQ(run.console.screen.row, 5);
        EXPECT_EQ(run.console.screen.column, 5);
        EXPECT_EQ(run.console.screen.colors, (ColorPair{0, 7}));
    }
}

// Both hooks start in column 35. "S: 23  59  59 " takes 14 columns and "S: 0  0  0 " only 11, so
// the last three, "59 ", remain.
TEST(Diagnostics, RowIsNeverClearedOnlyOverwritten) {
    HookRun run(true);
    run.state.start = {23, 59, 59};
    showStart(run.console, run.state);
    run.state.start = {0, 0, 0};
    showNewStart(run.console, run.state);
    // The shorter text leaves the tail of the longer one standing.
    EXPECT_EQ(fakes::rowText(run.console.screen.cells, 21).substr(34, 14), "S: 0  0  0 59 ");
}

struct NoteCase {
    const char* name;
    char key;
    int note;  // 0: no note
};

TEST(KeyNotes, LettersPlayTheirNoteInEitherCase) {
    // A letter's note is 32 plus its distance from A: Q is 32 + 16 = 48 and Z is 32 + 25 = 57. The
    // characters just outside both letter ranges catch a bound that is off by one.
    const std::vector<NoteCase> cases = {
        {"UpperA", 'A', 32}, {"LowerA", 'a', 32}, {"LowerQ", 'q', 48},      {"UpperQ", 'Q', 48},
        {"UpperZ", 'Z', 57}, {"LowerZ", 'z', 57}, {"Digit", '5', 0},        {"Blank", ' ', 0},
        {"BeforeA", '@', 0}, {"AfterZ", '[', 0},  {"BeforeLowerA", '`', 0}, {"AfterLowerZ", '{', 0},
    };
    for (const NoteCase& c : cases) {
        SCOPED_TRACE(c.name);
        fakes::FakeDevices fake;
        Console console(fake.devices());
        startConsole(console);
        // In the PLAY language this selects background music, staccato and sixty-fourth notes. It
        // holds no note itself, so a tone recorded later comes from the key.
        playMusic(console, "mb ms l64");
        DrillState state;
        // Set explicitly because a new DrillState has the notes off, which the last test relies
        // on.
        state.settings.keyNotesOff = false;
        playKeyNote(console, state, KeyText::character(static_cast<std::uint8_t>(c.key)));
        // The tones are read only after this call, which gives the player its chance to sound what
        // was queued.
        updatePlayer(console);
        if (c.note == 0) {
            EXPECT_TRUE(fake.tones.empty());
        } else {
            // Calling front on an empty list is undefined, so a missing tone has to stop the test
            // here.
            ASSERT_FALSE(fake.tones.empty());
            EXPECT_EQ(fake.tones.front(), (fakes::ToneEvent{0, noteFrequency(c.note)}));
        }
    }
}

TEST(KeyNotes, SilentWhenNotesAreOff) {
    fakes::FakeDevices fake;
    Console console(fake.devices());
    startConsole(console);
    playMusic(console, "mb ms l64");
    DrillState state;
    for (char key : std::string("aQz")) playKeyNote(console, state, KeyText::character(static_cast<std::uint8_t>(key)));
    updatePlayer(console);
    EXPECT_TRUE(fake.tones.empty());
    // The queue is checked as well as the tones, so a note that was queued but not yet sounded
    // would also fail.
    EXPECT_TRUE(console.player.noteQueue.empty());
}

}  // namespace
}  // namespace keylark
