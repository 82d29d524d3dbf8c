/*
 * Pins down the text screen model: writing with wraps and scrolls, control codes, colors, moves,
 * tabs, clearing and the flags for changed rows. Most tests start from a screen whose rows are
 * each filled with their own letter, run one operation, and compare the rows that no longer hold
 * their letter, and the print position, with a table. The row map covers the whole screen, so a
 * change in a row the case does not name fails it too. Colors are not part of that map and are
 * checked cell by cell in tests of their own.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "console/text_screen.hpp"
#include "fakes/fake_devices.hpp"

namespace keylark {
namespace {

// The marker character of each row of a marked screen: 'A' on row 1 to 'Y' on
// row 25, so that a moved or blanked row shows at once.
char rowMarker(int row) { return static_cast<char>('A' + row - 1); }

// A screen in the start state with every row filled with its marker.
TextScreen markedScreen() {
    // The letters are put straight into the cells, so the attributes stay at the normal 0x07 and
    // the print position stays at row 1, column 1. Tests that look at the row flags clear them
    // first.
    TextScreen screen;
    resetScreen(screen);
    for (int row = 1; row <= screenRows; ++row)
        for (Cell& cell : screen.cells[row - 1]) cell.character = static_cast<std::uint8_t>(rowMarker(row));
    return screen;
}

// The rows whose text is no longer the marker row, by row number.
std::map<int, std::string> changedRows(const TextScreen& screen) {
    // Only characters are compared: a row that merely changed color is not listed, and a row
    // missing from the map is expected to hold its letter in all 80 columns.
    std::map<int, std::string> rows;
    for (int row = 1; row <= screenRows; ++row) {
        std::string text = fakes::rowText(screen.cells, row);
        if (text != std::string(screenColumns, rowMarker(row))) rows[row] = text;
    }
    return rows;
}

// A marker row with text laid over it from a column on.
std::string markedRow(int row, int column, const std::string& text) {
    // Text for column 75 may have at most 6 characters, which fill columns 75 to 80. A longer one
    // would make the line longer than 80, and no screen row could match it.
    std::string line(screenColumns, rowMarker(row));
    return line.replace(column - 1, text.size(), text);
}

std::string blanks(int count) { return std::string(count, ' '); }

struct Position {
    int row;
    int column;
    // Needed by EXPECT_EQ on positions; PrintTo below makes its failures readable.
    friend bool operator==(const Position&, const Position&) = default;
};

Position positionOf(const TextScreen& screen) { return {screen.row, screen.column}; }

void PrintTo(const Position& position, std::ostream* out) {
    *out << "row " << position.row << ", column " << position.column;
}

std::string markers(int row) { return std::string(screenColumns, rowMarker(row)); }

// The rows a single scroll of a marked screen leaves changed: rows 2-23 moved
// up onto rows 1-22, then the given texts of rows 23 and 24.
std::map<int, std::string> scrolledOnce(const std::string& row23, const std::string& row24) {
    // Row 1 then holds the B of row 2, and so on up to the W of row 23 on row 22. Row 23 gets
    // whatever row 24 held at the scroll, so the caller passes it in. Row 25 is left out, which
    // demands that it keeps its Y.
    std::map<int, std::string> rows;
    for (int row = 1; row <= 22; ++row) rows[row] = markers(row + 1);
    rows[23] = row23;
    rows[24] = row24;
    return rows;
}

// The foreground's low four bits go to the low half, the background's low three bits to bits 4 to
// 6, and a foreground of 16 or more sets the top bit for blinking. For {28, 3}, 28 is 16 + 12,
// which gives 0x80 + 0x30 + 0x0C = 0xBC. Background 8 loses its top bit and becomes 0.
TEST(CellAttribute, PcTextAttributeOfTheColorPair) {
    struct AttributeCase {
        const char* name;
        ColorPair colors;
        std::uint8_t expected;
    };
    const AttributeCase cases[] = {
        {"Normal", {7, 0}, 0x07},
        {"Reverse", {0, 7}, 0x70},
        {"Bright", {15, 0}, 0x0F},
        {"Blinking reverse", {16, 7}, 0xF0},
        {"Blinking bright", {31, 0}, 0x8F},
        {"Background 8 shows as 0", {15, 8}, 0x0F},
        {"Background 15 shows as 7", {1, 15}, 0x71},
        {"Blinking light red on cyan", {28, 3}, 0xBC},
    };
    for (const AttributeCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(cellAttribute(row.colors), row.expected);
    }
}

TEST(ResetScreen, BlankInNormalColorsAtTheTopLeftWithTheCursorHidden) {
    TextScreen screen = markedScreen();
    // Colors, position and cursor are first moved away from their start values, so that each one
    // shows whether the reset brought it back.
    setColors(screen, 31, 4);
    moveTo(screen, 20, 40, true);
    resetScreen(screen);
    for (int row = 1; row <= screenRows; ++row)
        for (const Cell& cell : screen.cells[row - 1]) ASSERT_EQ(cell, (Cell{' ', 0x07})) << "row " << row;
    EXPECT_EQ(screen.colors, (ColorPair{7, 0}));
    // The attribute is stored beside the color pair, so a reset has to bring both back in step.
    EXPECT_EQ(screen.attribute, 0x07);
    EXPECT_EQ(positionOf(screen), (Position{1, 1}));
    EXPECT_FALSE(screen.cursorVisible);
}

TEST(SetColors, LaterCharactersTakeTheNewAttributeEarlierOnesKeepTheirs) {
    TextScreen screen = markedScreen();
    moveTo(screen, 3, 1);
    writeText(screen, "a", false);
    setColors(screen, 16, 7);
    writeText(screen, "b", false);
    // Uses the overload that takes a pair. The pair is kept as given, with background 8, although
    // the attribute made from it has background 0.
    setColors(screen, ColorPair{15, 8});
    writeText(screen, "c", false);
    EXPECT_EQ(screen.cells[2][0], (Cell{'a', 0x07}));
    EXPECT_EQ(screen.cells[2][1], (Cell{'b', 0xF0}));
    EXPECT_EQ(screen.cells[2][2], (Cell{'c', 0x0F}));
    EXPECT_EQ(screen.colors, (ColorPair{15, 8}));
}

TEST(MoveTo, OmittedArgumentsKeepTheirPartOfTheState) {
    struct MoveCase {
        const char* name;
        std::optional<int> row;
        std::optional<int> column;
        // An empty optional means that the argument was left out, which differs from passing
        // false: false hides the cursor, while an empty value leaves it as it is.
        std::optional<bool> cursorVisible;
        Position expected;
        bool expectedVisible;
    };
    // Every case starts at row 10, column 20 with the cursor shown.
    const MoveCase cases[] = {
        {"Row and column", 5, 7, std::nullopt, {5, 7}, true},
        {"Column alone stays on the row", std::nullopt, 33, std::nullopt, {10, 33}, true},
        {"Row alone keeps the column", 2, std::nullopt, std::nullopt, {2, 20}, true},
        {"Hidden alone keeps the position", std::nullopt, std::nullopt, false, {10, 20}, false},
        {"Home and hidden", 1, 1, false, {1, 1}, false},
        {"Bottom right corner", 25, 80, std::nullopt, {25, 80}, true},
    };
    for (const MoveCase& row : cases) {
        SCOPED_TRACE(row.name);
        TextScreen screen = markedScreen();
        moveTo(screen, 10, 20, true);
        // Clears flags left over from setting up the screen, so that the check at the end sees
        // only what the tested move raised.
        screen.rowsChanged.reset();
        moveTo(screen, row.row, row.column, row.cursorVisible);
        EXPECT_EQ(positionOf(screen), row.expected);
        EXPECT_EQ(screen.cursorVisible, row.expectedVisible);
        EXPECT_TRUE(screen.rowsChanged.none());
    }
}

// The accepted ranges are rows 1 to 25, columns 1 to 80, foregrounds 0 to 31 and backgrounds 0 to
// 15. All arguments have to be checked before the first one is stored: with row 3 and column 81,
// the print position must still be at row 12.
TEST(ConsoleArguments, OutOfRangeIsAnIllegalFunctionCallThatChangesNothing) {
    struct ErrorCase {
        const char* name;
        std::function<void(TextScreen&)> call;
    };
    const ErrorCase cases[] = {
        {"Row 0", [](TextScreen& s) { moveTo(s, 0, 5, true); }},
        {"Row 26", [](TextScreen& s) { moveTo(s, 26, 5, true); }},
        {"Column 0", [](TextScreen& s) { moveTo(s, 5, 0, true); }},
        {"Column 81", [](TextScreen& s) { moveTo(s, 5, 81, true); }},
        {"Column 81 alone", [](TextScreen& s) { moveTo(s, std::nullopt, 81, true); }},
        {"Good row with bad column", [](TextScreen& s) { moveTo(s, 3, 81, std::nullopt); }},
        {"Foreground 32", [](TextScreen& s) { setColors(s, 32, 0); }},
        {"Foreground -1", [](TextScreen& s) { setColors(s, -1, 0); }},
        {"Background 16", [](TextScreen& s) { setColors(s, 7, 16); }},
        {"Background -1", [](TextScreen& s) { setColors(s, 7, -1); }},
        {"Color pair out of range",
         [](TextScreen& s) {
             setColors(s, ColorPair{40, 0});
         }},
    };
    for (const ErrorCase& row : cases) {
        SCOPED_TRACE(row.name);
        TextScreen screen = markedScreen();
        // These values differ from the start state and from those the cases pass, so an argument
        // stored before the error would be noticed.
        setColors(screen, 0, 7);
        moveTo(screen, 12, 34, false);
        const TextScreen before = screen;
        try {
            row.call(screen);
            // Reached only if the call returns normally. An exception of another type is not
            // caught here and fails the test through GoogleTest.
            ADD_FAILURE() << "no error raised";
        } catch (const FatalError& error) {
            EXPECT_STREQ(error.what(), "Illegal function call");
        }
        // Compared with the copy taken before the call, and outside the handler, so the checks
        // also run when no error was raised.
        EXPECT_EQ(screen.cells, before.cells);
        EXPECT_EQ(screen.colors, before.colors);
        EXPECT_EQ(screen.attribute, before.attribute);
        EXPECT_EQ(positionOf(screen), positionOf(before));
        EXPECT_EQ(screen.cursorVisible, before.cursorVisible);
    }
}

struct WriteCase {
    const char* name;
    Position start;
    std::string text;
    bool endOfLine;
    std::map<int, std::string> expectedRows;  // every row changed on a marked screen
    Position expected;
};

// The three write functions have the same signature, so one checker serves them through a function
// pointer. Each case gets a fresh marked screen, and nothing carries over from the one before.
void checkWrite(const WriteCase& row, void (*write)(TextScreen&, std::string_view, bool)) {
    SCOPED_TRACE(row.name);
    TextScreen screen = markedScreen();
    moveTo(screen, row.start.row, row.start.column);
    write(screen, row.text, row.endOfLine);
    EXPECT_EQ(changedRows(screen), row.expectedRows);
    EXPECT_EQ(positionOf(screen), row.expected);
}

// Text that would run past column 80 starts on the next row, unless it already stands in column 1.
// From column 75, 6 characters end at column 80 and stay, while 7 would end at 81 and move down.
// The length counts every byte: ab and two codes 28 from column 78 would need column 81, so they
// move too.
TEST(WriteText, FitRuleWrapAndLineEnd) {
    const std::string x79(79, 'x');
    const std::string x80(80, 'x');
    // The wrap happens as soon as column 80 is filled, not when the next character comes. That is
    // why 80 characters and a line end finish on row 7, leaving row 6 untouched, while 79 finish
    // on row 6.
    const WriteCase cases[] = {
        {"79 characters and a line end", {5, 1}, x79, true, {{5, x79 + "E"}}, {6, 1}},
        // The wrap after column 80 and the line end each move down a row.
        {"80 characters and a line end", {5, 1}, x80, true, {{5, x80}}, {7, 1}},
        {"6 characters fit at column 75", {5, 75}, "abcdef", false, {{5, markedRow(5, 75, "abcdef")}}, {6, 1}},
        {"7 characters at column 75 start the next row",
         {5, 75},
         "abcdefg",
         false,
         {{6, markedRow(6, 1, "abcdefg")}},
         {6, 8}},
        {"Longer than a row from column 1 continues below",
         {5, 1},
         x80 + "yz",
         false,
         {{5, x80}, {6, markedRow(6, 1, "yz")}},
         {6, 3}},
        {"Longer than a row from column 2 starts below",
         {5, 2},
         x80 + "yz",
         false,
         {{6, x80}, {7, markedRow(7, 1, "yz")}},
         {7, 3}},
        // A plain number written as one item keeps its ending blank with it.
        {"Number with its blank", {5, 78}, "123 ", false, {{6, markedRow(6, 1, "123 ")}}, {6, 5}},
        // Control codes take a place in the length even though they print nothing.
        {"Control codes count for the fit", {5, 78}, "ab\x1c\x1c", false, {{6, markedRow(6, 1, "ab")}}, {6, 5}},
        {"Empty text with a line end", {5, 40}, "", true, {}, {6, 1}},
        {"Empty text alone", {5, 40}, "", false, {}, {5, 40}},
        {"Other codes below 32 are glyphs",
         {5, 1},
         "\x11\xc4\xd9\x01",
         false,
         {{5, markedRow(5, 1, "\x11\xc4\xd9\x01")}},
         {5, 5}},
    };
    for (const WriteCase& row : cases) checkWrite(row, writeText);
}

// A field is written where it stands, even if it has to be split: from column 75, six characters
// fill the row to column 80 and the 7 lands in column 1 of the next row.
TEST(WriteField, NoFitRule) {
    const WriteCase cases[] = {
        {"7 characters at column 75 wrap after column 80",
         {22, 75},
         "#####,7",
         false,
         {{22, markedRow(22, 75, "#####,")}, {23, markedRow(23, 1, "7")}},
         {23, 2}},
        {"Field with a line end", {22, 11}, "    0,", true, {{22, markedRow(22, 11, "    0,")}}, {23, 1}},
    };
    for (const WriteCase& row : cases) checkWrite(row, writeField);
}

TEST(WriteGlyphs, ControlCodesAreShownAndNeverAct) {
    // These are the codes that writeText acts on. Written as glyphs from column 1, the seven of
    // them must take up seven cells and end at column 8.
    const std::string controls = "\x07\x09\x0a\x0c\x0d\x1c\x1d";
    const WriteCase cases[] = {
        {"Every control code as its glyph", {16, 1}, controls, false, {{16, markedRow(16, 1, controls)}}, {16, 8}},
        {"Fit rule as for text", {16, 75}, controls, false, {{17, markedRow(17, 1, controls)}}, {17, 8}},
        {"Line end after the glyphs", {16, 1}, "a\x0d", true, {{16, markedRow(16, 1, "a\x0d")}}, {17, 1}},
    };
    for (const WriteCase& row : cases) checkWrite(row, writeGlyphs);

    TextScreen screen = markedScreen();
    int bells = 0;
    // A ring would leave no trace in the rows or the position, so it is counted separately.
    screen.bell = [&bells] { ++bells; };
    writeGlyphs(screen, "\x07", false);
    EXPECT_EQ(bells, 0);
}

// Tab stops are 8 columns apart, at 1, 9, 17 and so on up to 73. From column 3 a tab writes 6
// blanks to reach column 9; from column 74 it writes 7, fills column 80 and wraps. A tab
// overwrites what it passes, while codes 28 and 29 only move the print position and leave the
// cells alone.
TEST(WriteText, ControlCodes) {
    // The literal with code 29 before b is split, because b is a hex digit and would otherwise
    // become part of the escape.
    const WriteCase cases[] = {
        {"Tab at column 3 runs to column 9", {5, 3}, "\x09", false, {{5, markedRow(5, 3, blanks(6))}}, {5, 9}},
        {"Tab at a tab stop writes a full stop", {5, 9}, "\x09", false, {{5, markedRow(5, 9, blanks(8))}}, {5, 17}},
        {"Tab at column 73 wraps", {5, 73}, "\x09", false, {{5, markedRow(5, 73, blanks(8))}}, {6, 1}},
        {"Tab at column 74 wraps", {5, 74}, "\x09", false, {{5, markedRow(5, 74, blanks(7))}}, {6, 1}},
        {"Tab at column 80 of row 24 scrolls",
         {24, 80},
         "\x09",
         false,
         scrolledOnce(markedRow(24, 80, " "), blanks(80)),
         {24, 1}},
        {"Code 10 ends the line", {5, 30}, "\x0a", false, {}, {6, 1}},
        {"Code 13 ends the line", {5, 30}, "\x0d", false, {}, {6, 1}},
        {"Code 28 moves right without writing", {5, 30}, "\x1c", false, {}, {5, 31}},
        {"Code 28 at column 80 wraps", {5, 80}, "\x1c", false, {}, {6, 1}},
        {"Code 28 at column 80 of row 24 scrolls",
         {24, 80},
         "\x1c",
         false,
         scrolledOnce(markers(24), blanks(80)),
         {24, 1}},
        {"Code 29 moves left", {5, 30}, "\x1d", false, {}, {5, 29}},
        {"Code 29 from column 1 goes to the row above", {5, 1}, "\x1d", false, {}, {4, 80}},
        {"Code 29 at row 1 column 1 stays", {1, 1}, "\x1d", false, {}, {1, 1}},
        {"Code 29 then a character overwrites",
         {5, 30},
         "a\x1d"
         "b",
         false,
         {{5, markedRow(5, 30, "b")}},
         {5, 31}},
    };
    for (const WriteCase& row : cases) checkWrite(row, writeText);
}

TEST(WriteText, Code12ClearsTheScreenInTheCurrentColors) {
    TextScreen screen = markedScreen();
    setColors(screen, 0, 7);
    moveTo(screen, 9, 9);
    // Code 12 also sets the print position to row 1, column 1, so the a and b after it land in the
    // first two cells and leave column 3. The literal is split because both letters are hex
    // digits.
    writeText(screen,
              "\x0c"
              "ab",
              false);
    EXPECT_EQ(screen.cells[0][0], (Cell{'a', 0x70}));
    EXPECT_EQ(screen.cells[0][1], (Cell{'b', 0x70}));
    // The last cell of row 25: clearing covers that row too, although scrolling leaves it out.
    EXPECT_EQ(screen.cells[24][79], (Cell{' ', 0x70}));
    EXPECT_EQ(positionOf(screen), (Position{1, 3}));
}

TEST(WriteText, Code7RingsTheBellAndChangesNothing) {
    TextScreen screen = markedScreen();
    int bells = 0;
    screen.bell = [&bells] { ++bells; };
    moveTo(screen, 16, 5);
    // The flags may still be up from the setup; after this, only the bell codes could raise one.
    screen.rowsChanged.reset();
    writeText(screen, "\x07\x07", false);
    EXPECT_EQ(bells, 2);
    EXPECT_EQ(changedRows(screen), (std::map<int, std::string>{}));
    EXPECT_EQ(positionOf(screen), (Position{16, 5}));
    EXPECT_TRUE(screen.rowsChanged.none());

    // Without a bell attached the code is still harmless.
    screen.bell = nullptr;
    writeText(screen, "\x07", false);
    EXPECT_EQ(positionOf(screen), (Position{16, 5}));
}

// Only rows 1 to 24 scroll. A line end on row 24 moves them up and stays on row 24; one on row 25
// does the same and lands on row 24 as well, so row 25 is reached only by moving there.
TEST(LineEnd, RowsOneTo24ScrollAndRow25NeverMoves) {
    struct ScrollCase {
        const char* name;
        Position start;
        std::string text;
        std::map<int, std::string> expectedRows;
        Position expected;
    };
    // In the long text case the 80 x fill row 24, the wrap scrolls them up to row 23, and yz goes
    // into the blank new row, leaving column 3.
    const ScrollCase cases[] = {
        {"Line end on row 23 only moves down", {23, 10}, "\x0d", {}, {24, 1}},
        {"Line end on row 24", {24, 10}, "\x0d", scrolledOnce(markers(24), blanks(80)), {24, 1}},
        {"Line end on row 25 lands on row 24", {25, 10}, "\x0d", scrolledOnce(markers(24), blanks(80)), {24, 1}},
        {"Wrap after column 80 of row 24", {24, 80}, "q", scrolledOnce(markedRow(24, 80, "q"), blanks(80)), {24, 1}},
        {"Long text on row 24 goes on in the new row 24",
         {24, 1},
         std::string(80, 'x') + "yz",
         scrolledOnce(std::string(80, 'x'), "yz" + blanks(78)),
         {24, 3}},
        // Row 25 keeps the character written into its last cell; the screen
        // above it scrolls.
        {"Wrap after column 80 of row 25",
         {25, 80},
         "q",
         [] {
             // scrolledOnce has no entry for row 25, so the row is added here, with the q kept in
             // its last cell.
             auto rows = scrolledOnce(markers(24), blanks(80));
             rows[25] = markedRow(25, 80, "q");
             return rows;
         }(),
         {24, 1}},
    };
    for (const ScrollCase& row : cases) {
        SCOPED_TRACE(row.name);
        TextScreen screen = markedScreen();
        moveTo(screen, row.start.row, row.start.column);
        writeText(screen, row.text, false);
        EXPECT_EQ(changedRows(screen), row.expectedRows);
        EXPECT_EQ(positionOf(screen), row.expected);
        // currentRow must name the row after the scroll, not the one where the writing began.
        EXPECT_EQ(currentRow(screen), row.expected.row);
    }
}

TEST(LineEnd, NewRowIsBlankInTheColorsCurrentAtTheScroll) {
    TextScreen screen = markedScreen();
    setColors(screen, 0, 7);
    moveTo(screen, 24, 5);
    lineEnd(screen);
    // Changing the colors after the scroll must not recolor the row that was already blanked.
    setColors(screen, 7, 0);
    for (const Cell& cell : screen.cells[23]) ASSERT_EQ(cell, (Cell{' ', 0x70}));
    // Index 22 is row 23, which now holds the X of the old row 24. Its attribute is still 0x07, so
    // a scroll moves whole cells and uses the current colors for the new row only.
    EXPECT_EQ(screen.cells[22][0], (Cell{'X', 0x07}));
    EXPECT_EQ(screen.cells[24][0], (Cell{'Y', 0x07}));
    EXPECT_EQ(currentRow(screen), 24);
}

// Columns above 80 wrap around, so 91 means 91 - 80 = 11, and anything below 1 counts as 1. If the
// print position is already past the column, a line end comes first and the blanks start from
// column 1 of the next row.
TEST(TabTo, BlanksUpToTheColumnOnThisRowOrTheNext) {
    struct TabCase {
        const char* name;
        Position start;
        int column;
        std::map<int, std::string> expectedRows;
        Position expected;
    };
    // Going from column 30 to 11 writes 10 blanks on row 6 and leaves the rest of row 5 as it was.
    // On row 24 the line end scrolls, and the 2 blanks before column 3 fall on a row that is blank
    // already.
    const TabCase cases[] = {
        {"Ahead on the row", {5, 5}, 11, {{5, markedRow(5, 5, blanks(6))}}, {5, 11}},
        {"Already there", {5, 11}, 11, {}, {5, 11}},
        {"Past it", {5, 30}, 11, {{6, markedRow(6, 1, blanks(10))}}, {6, 11}},
        {"Column 91 is column 11", {5, 5}, 91, {{5, markedRow(5, 5, blanks(6))}}, {5, 11}},
        {"Column 80", {5, 1}, 80, {{5, markedRow(5, 1, blanks(79))}}, {5, 80}},
        {"Column 81 is column 1", {5, 1}, 81, {}, {5, 1}},
        {"Column 0 counts as 1", {5, 5}, 0, {}, {6, 1}},
        {"Negative column counts as 1", {5, 5}, -7, {}, {6, 1}},
        {"Past it on row 24 scrolls", {24, 30}, 3, scrolledOnce(markers(24), blanks(80)), {24, 3}},
    };
    for (const TabCase& row : cases) {
        SCOPED_TRACE(row.name);
        TextScreen screen = markedScreen();
        moveTo(screen, row.start.row, row.start.column);
        tabTo(screen, row.column);
        EXPECT_EQ(changedRows(screen), row.expectedRows);
        EXPECT_EQ(positionOf(screen), row.expected);
    }
}

// Unlike a reset, clearing keeps the current colors and the cursor's visibility. Both are set away
// from their start values here to tell the two apart.
TEST(ClearScreen, AllRowsBlankInTheCurrentColorsAtTheTopLeft) {
    TextScreen screen = markedScreen();
    setColors(screen, 0, 7);
    moveTo(screen, 17, 40, true);
    clearScreen(screen);
    for (int row = 1; row <= screenRows; ++row)
        for (const Cell& cell : screen.cells[row - 1]) ASSERT_EQ(cell, (Cell{' ', 0x70})) << "row " << row;
    EXPECT_EQ(positionOf(screen), (Position{1, 1}));
    EXPECT_TRUE(screen.cursorVisible);
}

// The changed flags let the renderer skip its comparison of a row, so a row's
// flag may only rise when some cell of that row really takes a new value, and
// must rise then.
TEST(Changed, RisesOnlyWhenACellTakesANewValue) {
    struct ChangeCase {
        const char* name;
        std::function<void(TextScreen&)> step;
        std::vector<int> expectedRows;
    };
    // The returned step keeps only a view of the text. That works because the callers pass string
    // literals, which live as long as the program; a temporary string would be gone before the
    // step runs.
    auto clock = [](std::string_view text) {
        return [text](TextScreen& s) {
            setColors(s, 0, 7);
            moveTo(s, 22, 37);
            writeText(s, text, false);
        };
    };
    const ChangeCase cases[] = {
        {"Same clock text at the same place", clock("09:05:07"), {}},
        {"Next second of the clock", clock("09:05:08"), {22}},
        {"Same text in other colors",
         [](TextScreen& s) {
             setColors(s, 15, 0);
             moveTo(s, 22, 37);
             writeText(s, "09:05:07", false);
         },
         {22}},
        {"Colors and moves alone",
         [](TextScreen& s) {
             setColors(s, 31, 0);
             moveTo(s, 1, 1, true);
         },
         {}},
        {"Bell", [](TextScreen& s) { writeText(s, "\x07", false); }, {}},
        {"Blank tab over blanks",
         [](TextScreen& s) {
             // The clock left the colors reversed. Without this the 39 blanks would be written as
             // 0x70 over cells holding 0x07, and the row would rightly count as changed.
             setColors(s, 7, 0);
             moveTo(s, 5, 1);
             tabTo(s, 40);
         },
         {}},
        // Row 24 comes back blank in the clock's colors, not the start's.
        {"Scroll moves the clock up",
         [](TextScreen& s) {
             // A line end on row 25 scrolls rows 1 to 24. The clock leaves row 22 for row 21, so
             // both change, and row 24 turns from 0x07 blanks to 0x70 ones. Row 23 takes over the
             // equal blanks of row 24 and must not be flagged.
             moveTo(s, 25, 1);
             writeText(s, "", true);
         },
         {21, 22, 24}},
    };
    for (const ChangeCase& row : cases) {
        SCOPED_TRACE(row.name);
        TextScreen screen;
        resetScreen(screen);
        // The clock is drawn before the flags are cleared, so each step is measured against a
        // screen that already shows 09:05:07.
        clock("09:05:07")(screen);
        screen.rowsChanged.reset();
        row.step(screen);
        std::vector<int> raised;
        // Bit 0 stands for row 1. Going through the bits in order gives the rows in rising order,
        // as the cases list them.
        for (int flagged = 1; flagged <= screenRows; ++flagged)
            if (screen.rowsChanged.test(static_cast<std::size_t>(flagged - 1))) raised.push_back(flagged);
        EXPECT_EQ(raised, row.expectedRows);
    }
}

}  // namespace
}  // namespace keylark
