// Whole runs of the program over a lesson file: scripted keys in, the fake
// terminal and the tone log out.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/note_player.hpp"
#include "drill/driver.hpp"
#include "drill/screen_places.hpp"
#include "fakes/fake_devices.hpp"

namespace keylark {
namespace {

using fakes::FakeTerminal;
using fakes::placed;
using fakes::rowAttributes;
using fakes::rowText;
using fakes::ToneEvent;

// One run of the program, with looks at the terminal wherever the script
// asks for one.
struct DrillRun {
    fakes::FakeDevices fake;
    std::size_t scripted = 0;  // scripted entries so far
    std::vector<std::size_t> lookAt;  // entry before whose arrival to look
    std::vector<FakeTerminal> looks;
    std::size_t loseScreenAt = SIZE_MAX;  // entry at whose arrival the terminal loses its screen
    std::optional<RunToStore> record;  // what the history keeps of the run
    int status = -1;
};

// Keys typed one by one, gapMicros apart.
void type(DrillRun& run, std::string_view keys, std::int64_t gapMicros = 200'000) {
    run.fake.type(keys, gapMicros);
    run.scripted += keys.size();
}

// Bytes arriving together at an absolute time, later than all before them.
void arriveAt(DrillRun& run, std::int64_t atMicros, std::string bytes) {
    run.fake.bytesAt(atMicros, std::move(bytes));
    run.scripted++;
}

// One key's bytes, arriving together 0.2 s after the entry before.
void press(DrillRun& run, std::string bytes) {
    run.fake.press(std::move(bytes));
    run.scripted++;
}

// The lesson file on drive a:, and Enter at the begin prompt at 0.2 s, which
// starts the drill clock at 09:05:07.
void beginRun(DrillRun& run, const std::string& lesson) {
    run.fake.drives['a']["keylrk.dta"].content = lesson;
    type(run, "\r");
}

// Asks for the terminal as the keys scripted so far leave it; it is taken
// when the next scripted entry arrives. Returns the index into looks.
std::size_t look(DrillRun& run) {
    run.lookAt.push_back(run.scripted);
    return run.lookAt.size() - 1;
}

// ESC, the Enter that closes the quit screen, and the run itself.
void finishRun(DrillRun& run, const DrillSettings& settings = drillSettings) {
    type(run, "\x1b");
    type(run, "\r");
    std::size_t arrived = 0;
    run.fake.onArrive = [&run, &arrived](const std::string&) {
        while (run.looks.size() < run.lookAt.size() && run.lookAt[run.looks.size()] == arrived)
            run.looks.push_back(run.fake.terminal);
        if (arrived == run.loseScreenAt) run.fake.loseScreen();
        arrived++;
    };
    run.status = runKeylark(run.fake.devices(), settings, std::nullopt, LessonIdentity{}, run.record);
    // A run that ended early (a fatal stop) fails here; the missing looks are
    // blank, so that the checks after it fail instead of reading past the end.
    EXPECT_EQ(run.looks.size(), run.lookAt.size()) << "the run ended before the last look";
    run.looks.resize(run.lookAt.size());
}

std::vector<ToneEvent> toneStarts(const std::vector<ToneEvent>& tones) {
    std::vector<ToneEvent> starts;
    for (const ToneEvent& tone : tones)
        if (tone.toneHz != 0) starts.push_back(tone);
    return starts;
}

struct LayoutCase {
    const char* name;
    std::string line;
    std::string keys;
    int lineColumn;  // first column of the line on row 14
    std::vector<int> wrongColumns;  // keys on row 16 shown blinking reverse
    const char* keystrokes;  // panel fields, row 22 and 23, columns 11-16
    const char* errors;
};

TEST(DrillRun, TypedLineLayout) {
    const std::vector<LayoutCase> cases = {
        {"RightAndWrongKeys", "abcd", "abXd", 39, {41}, "     4", "     1"},
        {"TenCharactersStartAt36", "abcdefghij", "a", 36, {}, "     1", "     0"},
        {"OddLengthRoundsHalfUp", "abcde", "abcde", 39, {}, "     5", "     0"},
        {"OneCharacter", "x", "x", 41, {}, "     1", "     0"},
        {"ComparisonIsCaseSensitive", "Abc", "abc", 40, {40}, "     3", "     1"},
        {"WrongKeyOnABlank", "a b", "axb", 40, {41}, "     3", "     1"},
        {"PastTheEndEveryKeyIsWrong", "ab", "abcd", 40, {42, 43}, "     4", "     2"},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        DrillRun run;
        beginRun(run, c.line + "\r\n");
        type(run, c.keys);
        look(run);
        finishRun(run);
        EXPECT_EQ(run.status, 0);
        const FakeTerminal& t = run.looks[0];

        // The row is blanked in bright over all 80 columns, then the line.
        EXPECT_EQ(rowText(t, lessonRow), placed(c.lineColumn, c.line));
        std::vector<int> lineAttributes(80, 0x0F);
        EXPECT_EQ(rowAttributes(t, lessonRow), fakes::attributeHex(lineAttributes));

        // Every key stands under the character it answers, the mark after it.
        EXPECT_EQ(rowText(t, typedRow), placed(c.lineColumn, c.keys + "_"));
        std::vector<int> typedAttributes = lineAttributes;
        for (int column : c.wrongColumns) typedAttributes[column - 1] = 0xF0;
        EXPECT_EQ(rowAttributes(t, typedRow), fakes::attributeHex(typedAttributes));

        EXPECT_EQ(rowText(t, 22, 11, 16), c.keystrokes);
        EXPECT_EQ(rowText(t, 23, 11, 16), c.errors);
        EXPECT_EQ(rowAttributes(t, 22, 11, 16), "70 70 70 70 70 70");
        EXPECT_EQ(rowAttributes(t, 23, 11, 16), "70 70 70 70 70 70");
    }
}

TEST(DrillRun, EnterAsFirstKeyCountsNothingAndShowsTheNextLine) {
    DrillRun run;
    beginRun(run, "abc\r\ndefg\r\n");
    std::size_t before = look(run);
    type(run, "\r");
    std::size_t after = look(run);
    finishRun(run);

    const FakeTerminal& shown = run.looks[before];
    EXPECT_EQ(rowText(shown, lessonRow), placed(40, "abc"));
    EXPECT_EQ(rowText(shown, typedRow), placed(40, "_"));

    const FakeTerminal& next = run.looks[after];
    EXPECT_EQ(rowText(next, lessonRow), placed(39, "defg"));
    EXPECT_EQ(rowText(next, typedRow), placed(39, "_"));
    EXPECT_EQ(rowText(next, 22, 11, 16), "     0");
    EXPECT_EQ(rowText(next, 23, 11, 16), "     0");
    // No keystroke yet, so the accuracy is not computed and shows the 0 it holds.
    EXPECT_EQ(rowText(next, 22, 72, 77), "  0.00");
}

// With the keypad in application mode (keylark turns it on), keypad Enter
// begins the drill and ends a line and the keypad's keys type. Ctrl-J is no
// Enter, and a terminal's SOS string types nothing.
TEST(DrillRun, KeypadTypesAndEndsLinesWhileCtrlJAndAStringDoNot) {
    DrillRun run;
    run.fake.drives['a']["keylrk.dta"].content = "1+2\r\nnext\r\n";
    press(run, "\n");
    std::size_t prompt = look(run);
    press(run, "\x1bOM");
    std::size_t begun = look(run);
    press(run, "\x1bOq");
    press(run, "\x1bOk");
    press(run, "\x1bXstring\x1b\\");
    press(run, "\x1bOr");
    press(run, "\n");
    std::size_t typed = look(run);
    press(run, "\x1bOM");
    std::size_t next = look(run);
    finishRun(run);

    EXPECT_EQ(rowText(run.looks[prompt], lessonRow), std::string(80, ' '));
    EXPECT_EQ(rowText(run.looks[begun], lessonRow), placed(40, "1+2"));
    const FakeTerminal& t = run.looks[typed];
    EXPECT_EQ(rowText(t, lessonRow), placed(40, "1+2"));
    EXPECT_EQ(rowText(t, typedRow), placed(40, "1+2_"));
    EXPECT_EQ(rowText(t, 22, 11, 16), "     3");
    EXPECT_EQ(rowText(t, 23, 11, 16), "     0");
    EXPECT_EQ(rowText(run.looks[next], lessonRow), placed(39, "next"));
    EXPECT_EQ(rowText(run.looks[next], typedRow), placed(39, "_"));
}

// A terminal that loses what it shows (resized, or given back after a
// suspension) is painted again from the console's record, and the run looks
// as if nothing had happened.
TEST(DrillRun, ALostScreenIsPaintedAgainFromTheConsolesRecord) {
    std::vector<FakeTerminal> shown;
    for (bool lose : {false, true}) {
        SCOPED_TRACE(lose ? "Lost" : "Kept");
        DrillRun run;
        beginRun(run, "the quick brown fox\r\n");
        type(run, "th");
        if (lose) run.loseScreenAt = run.scripted;
        type(run, "x");
        std::size_t after = look(run);
        finishRun(run);
        shown.push_back(run.looks[after]);
    }
    EXPECT_EQ(rowText(shown[1], 16), placed(32, "thx_"));
    EXPECT_EQ(shown[1].grid, shown[0].grid);
    EXPECT_EQ(shown[1].cursorVisible, shown[0].cursorVisible);
}

TEST(DrillRun, EnterUpdatesAccuracyAndWordsPerMinute) {
    DrillRun run;
    beginRun(run, "abcd\r\n");
    type(run, "abXd");  // the last key at 1.0 s
    type(run, "\r", 29'200'000);  // 09:05:37, 30 s after the start
    std::size_t after = look(run);
    finishRun(run);

    const FakeTerminal& t = run.looks[after];
    EXPECT_EQ(rowText(t, 22, 72, 77), " 75.00");  // 4 keystrokes, 1 error
    EXPECT_EQ(rowText(t, 23, 72, 77), "  2.00");  // 1 word in half a minute
    EXPECT_EQ(rowText(t, lessonRow), placed(39, "abcd"));  // the file starts over
    EXPECT_EQ(rowText(t, typedRow), placed(39, "_"));
}

TEST(DrillRun, CountersGrowAcrossLinesAndTheWrapToTheFileStart) {
    struct Step {
        const char* keys;
        const char* shownLine;
        int lineColumn;
        const char* keystrokes;
        const char* errors;
    };
    const std::vector<Step> steps = {
        {"ab\r", "cd", 40, "     2", "     0"},
        {"cX\r", "ab", 40, "     4", "     1"},
        {"aY\r", "cd", 40, "     6", "     2"},
    };
    DrillRun run;
    beginRun(run, "ab\r\ncd\r\n");
    for (const Step& step : steps) {
        type(run, step.keys);
        look(run);
    }
    finishRun(run);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(steps[i].keys);
        const FakeTerminal& t = run.looks[i];
        EXPECT_EQ(rowText(t, lessonRow), placed(steps[i].lineColumn, steps[i].shownLine));
        EXPECT_EQ(rowText(t, 22, 11, 16), steps[i].keystrokes);
        EXPECT_EQ(rowText(t, 23, 11, 16), steps[i].errors);
    }
}

TEST(DrillRun, WrongKeyBeepsUnlessTheBeepIsOff) {
    struct BeepCase {
        const char* name;
        bool errorBeepOff;
        const char* keys;
        std::vector<ToneEvent> starts;
        const char* errors;
    };
    // The keys of "abc" arrive at 0.4, 0.6 and 0.8 s.
    const std::vector<BeepCase> cases = {
        {"WrongKeyBeeps", false, "aXc", {{600'000, 800}}, "     1"},
        {"RightKeysAreSilent", false, "abc", {}, "     0"},
        {"BeepOffStillCountsTheError", true, "aXc", {}, "     1"},
    };
    for (const BeepCase& c : cases) {
        SCOPED_TRACE(c.name);
        DrillSettings settings;
        settings.errorBeepOff = c.errorBeepOff;
        DrillRun run;
        beginRun(run, "abc\r\n");
        type(run, c.keys);
        std::size_t after = look(run);
        finishRun(run, settings);
        EXPECT_EQ(toneStarts(run.fake.tones), c.starts);
        if (c.starts.empty()) {
            EXPECT_TRUE(run.fake.tones.empty());
        }
        EXPECT_EQ(rowText(run.looks[after], 23, 11, 16), c.errors);
    }
}

TEST(DrillRun, ControlBytesInALessonLineAreShownAsGlyphs) {
    // Tab, form feed, bell and the two cursor codes, each in a cell of its own.
    const std::string line =
        "a\tb\x0c"
        "c\x07"
        "d\x1c\x1d";
    DrillRun run;
    beginRun(run, line + "\r\n");
    std::size_t shown = look(run);
    type(run, "a b");  // a tab cannot be typed: the blank is wrong
    std::size_t typed = look(run);
    finishRun(run);

    const FakeTerminal& t = run.looks[shown];
    EXPECT_EQ(rowText(t, lessonRow), placed(37, line));
    EXPECT_EQ(rowText(t, 15), std::string(80, ' '));
    EXPECT_EQ(rowText(t, typedRow), placed(37, "_"));
    // The form feed did not clear the screen: the title bar stands.
    EXPECT_EQ(rowText(t, 1, 1, 37), std::string(37, '-'));
    EXPECT_EQ(rowAttributes(t, 1, 1, 1), "70");
    EXPECT_EQ(rowText(run.looks[typed], 23, 11, 16), "     1");
    // The one tone is the beep of the wrong blank at 0.6 s; the bell in the
    // line, shown at 0.2 s, made no sound.
    EXPECT_EQ(toneStarts(run.fake.tones), (std::vector<ToneEvent>{{600'000, 800}}));
}

TEST(DrillRun, LongLineIsDrilledInPiecesAndKeysPastColumn80AreCounted) {
    std::string line;
    for (int i = 0; i < 100; ++i) line += static_cast<char>('a' + i % 26);
    DrillRun run;
    beginRun(run, line + "\r\n");
    type(run, line.substr(0, 80) + "xy");  // two keys past column 80
    std::size_t typed = look(run);
    type(run, "\r");
    std::size_t next = look(run);
    finishRun(run);
    EXPECT_EQ(run.status, 0);

    const FakeTerminal& t = run.looks[typed];
    EXPECT_EQ(rowText(t, lessonRow), line.substr(0, 80));
    EXPECT_EQ(rowText(t, typedRow), line.substr(0, 80));  // no mark after column 80
    EXPECT_EQ(rowAttributes(t, typedRow), fakes::attributeHex(std::vector<int>(80, 0x0F)));
    EXPECT_EQ(rowText(t, 17), std::string(80, ' '));
    EXPECT_EQ(rowText(t, 22, 11, 16), "    82");
    EXPECT_EQ(rowText(t, 23, 11, 16), "     2");

    // The second piece, 20 characters, is centred on its own; nothing of the
    // first piece is left in column 80.
    const FakeTerminal& n = run.looks[next];
    EXPECT_EQ(rowText(n, lessonRow), placed(31, line.substr(80)));
    EXPECT_EQ(rowText(n, typedRow), placed(31, "_"));
    EXPECT_EQ(rowText(n, 22, 72, 77), " 97.56");  // 80 of 82 keys right
}

TEST(DrillRun, WrongKeyInColumn80IsGoneWithTheNextLine) {
    const std::string line = std::string(79, 'a') + "b";
    DrillRun run;
    beginRun(run, line + "\r\nnext\r\n");
    type(run, std::string(79, 'a') + "x");
    std::size_t typed = look(run);
    type(run, "\r");
    std::size_t next = look(run);
    finishRun(run);

    const FakeTerminal& t = run.looks[typed];
    EXPECT_EQ(rowText(t, typedRow, 80, 80), "x");
    EXPECT_EQ(rowAttributes(t, typedRow, 80, 80), "F0");  // blinking
    const FakeTerminal& n = run.looks[next];
    EXPECT_EQ(rowText(n, lessonRow), placed(39, "next"));
    EXPECT_EQ(rowText(n, typedRow), placed(39, "_"));
    EXPECT_EQ(rowAttributes(n, lessonRow), fakes::attributeHex(std::vector<int>(80, 0x0F)));
    EXPECT_EQ(rowAttributes(n, typedRow), fakes::attributeHex(std::vector<int>(80, 0x0F)));
}

// Forty words a line, pasted one second after the drill began: each line
// adds 2,400 words per minute, and the fifth passes 10,000.
struct FastPaste {
    std::string line = "a";
    std::string lesson;
    std::string paste;
    FastPaste() {
        for (int word = 1; word < 40; ++word) line += " a";
        for (int copy = 0; copy < 6; ++copy) lesson += line + "\r\n";
        for (int copy = 0; copy < 5; ++copy) paste += line + "\r";
    }
};

TEST(DrillRun, PastedLinesPastTenThousandWordsPerMinuteKeepTheScreen) {
    const FastPaste fast;
    const std::string& line = fast.line;
    DrillRun run;
    beginRun(run, fast.lesson);
    std::size_t shown = look(run);
    arriveAt(run, 1'000'000, fast.paste);
    std::size_t held = look(run);
    // One more line a minute later: the narrower figure leaves no digit of
    // the wide one behind.
    arriveAt(run, 61'000'000, line + "\r");
    std::size_t slower = look(run);
    finishRun(run);
    EXPECT_EQ(run.status, 0);

    // Looks are taken as the next entry arrives, a minute on by the clock.
    const FakeTerminal& h = run.looks[held];
    for (int row = 1; row <= 24; ++row) {
        SCOPED_TRACE(testing::Message() << "row " << row);
        if (row != typedRow && row != 22 && row != 23) {
            EXPECT_EQ(rowText(h, row), rowText(run.looks[shown], row));
        }
    }
    EXPECT_EQ(rowText(h, 22), "Keystrokes   395                    09:06:08              Accuracy     100.00 % ");
    EXPECT_EQ(rowText(h, 23), "Errors         0                   12-21-2024             Words/Minute %9999.99 ");
    EXPECT_EQ(rowAttributes(h, 23, 72, 80), "70 70 70 70 70 70 70 70 07");

    const FakeTerminal& s = run.looks[slower];
    EXPECT_EQ(rowText(s, 23, 59, 80), "Words/Minute 236.07   ");
    EXPECT_EQ(rowAttributes(s, 23, 72, 80), "70 70 70 70 70 70 70 70 07");
    // The final screen: the last status lines on rows 1 and 2, nothing else.
    EXPECT_EQ(rowText(run.fake.terminal, 1), rowText(s, 22));
    EXPECT_EQ(rowText(run.fake.terminal, 2), rowText(s, 23));
    for (int row = 3; row <= 24; ++row) EXPECT_EQ(rowText(run.fake.terminal, row), std::string(80, ' ')) << row;
}

TEST(DrillRun, RecordOfTheRunKeepsTheTrueWordsPerMinute) {
    const FastPaste fast;
    DrillRun run;
    beginRun(run, fast.lesson);
    arriveAt(run, 1'000'000, fast.paste);
    std::size_t held = look(run);
    finishRun(run);
    EXPECT_EQ(rowText(run.looks[held], 23, 72, 79), "%9999.99");
    ASSERT_TRUE(run.record.has_value());
    const float elapsedMinutes = 1.0f / 60.0f;
    EXPECT_EQ(run.record->wordsPerMinute, 200.0f / elapsedMinutes);
    EXPECT_GT(run.record->wordsPerMinute, 10'000.0f);
}

TEST(DrillRun, DiagnosticsFollowTheClockTheWordsAndTheMinutes) {
    DrillSettings settings;
    settings.showDiagnostics = true;
    DrillRun run;
    beginRun(run, "ab cd\r\n");
    std::size_t started = look(run);
    arriveAt(run, 3'000'000, fakes::f1Key);  // pause at 09:05:10
    arriveAt(run, 13'000'000, fakes::f1Key);  // resume at 09:05:20: the start moves to 09:05:17
    std::size_t resumed = look(run);
    type(run, "a");
    std::size_t firstWord = look(run);
    arriveAt(run, 40'000'000, "\r");  // 09:05:47: 30 s of drilling
    std::size_t ended = look(run);
    finishRun(run, settings);

    EXPECT_EQ(rowText(run.looks[started], 21), placed(35, "S: 9  5  7 "));
    EXPECT_EQ(rowAttributes(run.looks[started], 21, 35, 45), fakes::attributeHex(std::vector<int>(11, 0x07)));
    std::string afterPause = placed(35, "S: 9  5  17 ");
    afterPause.replace(52 - 1, 12, "H: 9  5  10 ");
    afterPause.replace(67 - 1, 12, "R: 9  5  20 ");
    EXPECT_EQ(rowText(run.looks[resumed], 21), afterPause);
    EXPECT_EQ(rowText(run.looks[firstWord], 21, 1, 9), "WORDS: 1 ");
    EXPECT_EQ(rowText(run.looks[ended], 21, 1, 26), "WORDS: 1   MINUTES:   0.50");
}

TEST(DrillRun, FixedSettingsWriteNothingOnRow21AndPlayNoNote) {
    DrillRun run;
    beginRun(run, "ab cd\r\n");
    look(run);
    type(run, "ab");
    look(run);
    arriveAt(run, 3'000'000, fakes::f1Key);
    look(run);
    arriveAt(run, 5'000'000, fakes::f1Key);
    type(run, " cd\r");
    look(run);
    finishRun(run);
    for (std::size_t i = 0; i < run.looks.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rowText(run.looks[i], 21), std::string(80, ' '));
        EXPECT_EQ(rowAttributes(run.looks[i], 21), fakes::attributeHex(std::vector<int>(80, 0x07)));
    }
    EXPECT_TRUE(run.fake.tones.empty());
}

TEST(DrillRun, KeyNotesForLettersOnly) {
    DrillSettings settings;
    settings.keyNotesOff = false;
    DrillRun run;
    beginRun(run, "qQ5 \r\n");
    type(run, "qQ5 ");  // at 0.4, 0.6, 0.8 and 1.0 s
    finishRun(run, settings);
    std::vector<ToneEvent> expected = {{400'000, noteFrequency(48)}, {600'000, noteFrequency(48)}};
    EXPECT_EQ(toneStarts(run.fake.tones), expected);
}

}  // namespace
}  // namespace keylark
