// The line drill on its own: one lesson line through drillLine over the fake
// platform, looking at the screen model and the counters as each key arrives.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "drill/driver.hpp"
#include "drill/line_drill.hpp"
#include "fakes/console_rig.hpp"
#include "fakes/fake_devices.hpp"

namespace keylark {
namespace {

using fakes::placed;

using Cells = decltype(TextScreen::cells);

// What the drill held when a scripted key arrived, before it was read.
struct Look {
    Cells cells;
    DrillState counters;
};

struct LineRun : fakes::ConsoleRig {
    std::vector<Look> looks;  // one per scripted key, in order
};

// Drills one line over the scripted keys, looking as each key arrives.
void drill(LineRun& run, const std::string& line, std::string_view keys, std::int64_t gapMicros = 200'000) {
    run.fake.type(keys, gapMicros);
    run.fake.onArrive = [&run](const std::string&) { run.looks.push_back({run.console.screen.cells, run.state}); };
    drillLine(run.console, run.state, line);
}

std::string repeated(std::string_view unit, std::size_t length) {
    std::string text;
    while (text.size() < length) text += unit;
    return text.substr(0, length);
}

std::vector<int> columnRange(int first, int last) {
    std::vector<int> columns;
    for (int column = first; column <= last; ++column) columns.push_back(column);
    return columns;
}

struct PieceCase {
    const char* name;
    std::string line;
    std::vector<std::pair<int, std::string>> pieces;  // first column, text
};

TEST(LineDrill, LongLinesAreDrilledInPiecesThatFitTheScreen) {
    const std::string eighty = repeated("abcdefgh", 80);
    const std::string words = repeated("abcdefghi ", 255);  // a blank every tenth character
    const std::string solid = repeated("xyz", 255);
    const std::vector<PieceCase> cases = {
        {"EightyCharactersStartAtColumn1", eighty, {{1, eighty}}},
        {"EightyOneWithoutBlankIsCutAt80", eighty + "q", {{1, eighty}, {41, "q"}}},
        {"BreakAfterTheLastBlank",
         std::string(75, 'a') + " " + std::string(24, 'b'),
         {{3, std::string(75, 'a') + " "}, {29, std::string(24, 'b')}}},
        {"BlankJustPastColumn80IsNotUsed", eighty + " bbbbbbbbbb", {{1, eighty}, {36, " bbbbbbbbbb"}}},
        {"LongestLineWithBlanks",
         words,
         {{1, words.substr(0, 80)}, {1, words.substr(80, 80)}, {1, words.substr(160, 80)}, {34, words.substr(240)}}},
        {"LongestLineWithoutBlanks",
         solid,
         {{1, solid.substr(0, 80)}, {1, solid.substr(80, 80)}, {1, solid.substr(160, 80)}, {34, solid.substr(240)}}},
    };
    for (const PieceCase& c : cases) {
        SCOPED_TRACE(c.name);
        LineRun run;
        // One Enter per piece: drillLine returns after the last one.
        drill(run, c.line, std::string(c.pieces.size(), '\r'));
        ASSERT_EQ(run.looks.size(), c.pieces.size());
        EXPECT_TRUE(run.fake.scriptDone());
        for (std::size_t i = 0; i < c.pieces.size(); ++i) {
            SCOPED_TRACE(i);
            const auto& [column, piece] = c.pieces[i];
            EXPECT_EQ(run.looks[i].counters.currentLine, piece);
            // Column 80 is left out: the 79 blanks before a line never reach it.
            EXPECT_EQ(fakes::rowText(run.looks[i].cells, 14, 1, 79), placed(column, piece).substr(0, 79));
            if (column + piece.size() - 1 == 80) {
                EXPECT_EQ(fakes::rowText(run.looks[i].cells, 14, 80, 80), piece.substr(79));
            }
            EXPECT_EQ(fakes::rowText(run.looks[i].cells, 15), std::string(80, ' '));
            EXPECT_EQ(fakes::rowText(run.looks[i].cells, 16, 1, 79), placed(column, "_").substr(0, 79));
        }
    }
}

struct PastEdgeCase {
    const char* name;
    std::string line;
    std::string keys;
    std::string typedRow;  // row 16, columns 1-80, after the last key
    std::vector<int> wrongColumns;
    float keystrokes;
    float errors;
};

TEST(LineDrill, KeysPastColumn80AreCountedButNotShown) {
    const std::string eighty = repeated("abcdefgh", 80);
    const std::string seventyNine = eighty.substr(0, 79);
    const std::vector<PastEdgeCase> cases = {
        {"EightyCharactersAndTwoMore", eighty, eighty + "xy", eighty, {}, 82, 2},
        // Starts at column 1.5, shown from column 2: its last key lands in
        // column 80, and the mark after it has no column.
        {"SeventyNineCharacters", seventyNine, seventyNine, " " + seventyNine, {}, 79, 0},
        {"FarPastTheEndOfAShortLine", "ab", "ab" + std::string(45, 'z'),
         std::string(39, ' ') + "ab" + std::string(39, 'z'), columnRange(42, 80), 47, 45},
    };
    for (const PastEdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        LineRun run;
        // A second apart, so that every beep stands on its own in the tone log.
        drill(run, c.line, c.keys + "\r", 1'000'000);
        const Look& last = run.looks.back();
        EXPECT_EQ(fakes::rowText(last.cells, 16), c.typedRow);
        EXPECT_EQ(fakes::rowText(last.cells, 17), std::string(80, ' '));
        // Every cell of the row was written: the blanks and right keys bright,
        // the wrong keys blinking reverse.
        std::vector<int> attributes(80, 0x0F);
        for (int column : c.wrongColumns) attributes[column - 1] = 0xF0;
        EXPECT_EQ(fakes::rowAttributes(last.cells, 16), fakes::attributeHex(attributes));
        EXPECT_EQ(last.counters.keystrokes, c.keystrokes);
        EXPECT_EQ(last.counters.errors, c.errors);
        int beeps = 0;
        for (const fakes::ToneEvent& tone : run.fake.tones) beeps += tone.toneHz == 800;
        EXPECT_EQ(static_cast<float>(beeps), c.errors);
    }
}

struct WordCase {
    const char* name;
    std::string line;
    std::string keys;
    std::vector<float> wordsAfterEachKey;
};

TEST(LineDrill, WordsAreCountedFromTheLessonText) {
    const std::string clock = "It is 9 o'clock.";
    const std::vector<float> clockWords = {1, 1, 1, 2, 2, 2, 3, 3, 4, 4, 5, 5, 5, 5, 5, 5};
    std::vector<float> pastTheEnd = clockWords;
    pastTheEnd.insert(pastTheEnd.end(), {5, 5, 5});
    const std::vector<WordCase> cases = {
        {"TypedExactly", clock, clock, clockWords},
        {"EveryKeyWrong", clock, std::string(clock.size(), '#'), clockWords},
        {"PastTheEndNoWordStarts", clock, clock + "ab1", pastTheEnd},
        // Only the ASCII letters and digits make words; code page 437 letters do not.
        {"ByteAbove127EndsAWord",
         "a\x82"
         "b",
         "a?b",
         {1, 1, 2}},
    };
    for (const WordCase& c : cases) {
        SCOPED_TRACE(c.name);
        LineRun run;
        drill(run, c.line, c.keys + "\r");
        std::vector<float> words;
        for (std::size_t i = 1; i < run.looks.size(); ++i) words.push_back(run.looks[i].counters.words);
        EXPECT_EQ(words, c.wordsAfterEachKey);
    }
}

TEST(LineDrill, EachLineStartsAFreshWord) {
    // The line ends inside a word, and the next line starts with a letter:
    // the flag is cleared when a line is shown, so both runs count.
    LineRun run;
    drill(run, "ab", "ab\r");
    run.fake.type("c\r");
    drillLine(run.console, run.state, "cd");
    EXPECT_EQ(run.state.words, 2.0f);
    EXPECT_EQ(run.state.keystrokes, 3.0f);
}

}  // namespace
}  // namespace keylark
