#include "console/text_screen.hpp"

namespace keylark {

namespace {

constexpr std::uint8_t blank = ' ';
// The last row that line ends scroll; row 25 below it never moves.
constexpr int scrollRows = 24;

// Store one cell, raising its row's changed flag only when its value differs,
// so that rewriting the same text at the same place costs the renderer
// nothing.
void storeCell(TextScreen& screen, int row, int column, Cell cell) {
    Cell& target = screen.cells[row - 1][column - 1];
    if (target == cell) return;
    target = cell;
    screen.rowsChanged.set(static_cast<std::size_t>(row - 1));
}

// Rows 1-24 move up one row; row 24 becomes blank in the current colors.
void scrollUp(TextScreen& screen) {
    for (int row = 1; row < scrollRows; ++row)
        for (int column = 1; column <= screenColumns; ++column)
            storeCell(screen, row, column, screen.cells[row][column - 1]);
    blankRow(screen, scrollRows);
}

// Move one column right, ending the line once the move passes column 80.
void advance(TextScreen& screen) {
    if (++screen.column > screenColumns) lineEnd(screen);
}

// Store the character at the print position in the current colors and move
// on, as every shown character does.
void putGlyph(TextScreen& screen, std::uint8_t character) {
    storeCell(screen, screen.row, screen.column, {character, screen.attribute});
    advance(screen);
}

// Move one column left; from column 1 to column 80 of the row above, and not
// at all from row 1, column 1.
void stepBack(TextScreen& screen) {
    if (screen.column > 1) {
        --screen.column;
    } else if (screen.row > 1) {
        --screen.row;
        screen.column = screenColumns;
    }
}

// Write one byte: the control codes act, every other byte is shown.
void putCharacter(TextScreen& screen, std::uint8_t character) {
    switch (character) {
    case 7:
        if (screen.bell) screen.bell();
        return;
    case 9:
        // Blanks up to the next tab stop at columns 1, 9, ..., 73; at least
        // one, so a tab from column 73 on runs to the end of the row and wraps.
        do {
            putGlyph(screen, blank);
        } while ((screen.column - 1) % 8 != 0);
        return;
    case 10:
    case 13: lineEnd(screen); return;
    case 12: clearScreen(screen); return;
    case 28: advance(screen); return;
    case 29: stepBack(screen); return;
    default: putGlyph(screen, character);
    }
}

// The fit rule: a text that needs more cells than remain on the row starts on
// the next row, unless the print position is already at column 1.
void applyFitRule(TextScreen& screen, std::string_view text) {
    int remaining = screenColumns + 1 - screen.column;
    if (screen.column != 1 && text.size() > static_cast<std::size_t>(remaining)) lineEnd(screen);
}

}  // namespace

// Bits 0-3 the foreground, 4-6 the background, 7 blink for foregrounds 16-31.
std::uint8_t cellAttribute(ColorPair colors) {
    int foreground = colors.foreground % 16;
    int background = colors.background % 8;
    int blink = colors.foreground >= 16 ? 0x80 : 0;
    return static_cast<std::uint8_t>(blink | background << 4 | foreground);
}

// Blank every cell in 7 on 0, print position 1,1, cursor hidden.
void resetScreen(TextScreen& screen) {
    screen.colors = ColorPair{7, 0};
    screen.attribute = cellAttribute(screen.colors);
    for (auto& row : screen.cells) row.fill(Cell{blank, screen.attribute});
    screen.row = 1;
    screen.column = 1;
    screen.cursorVisible = false;
    screen.rowsChanged.set();
}

// Set the colors of everything written from now on; foreground 0-31 and
// background 0-15, anything else is an illegal function call.
void setColors(TextScreen& screen, int foreground, int background) {
    if (foreground < 0 || foreground > 31 || background < 0 || background > 15) throw FatalError(illegalFunctionCall);
    screen.colors = ColorPair{foreground, background};
    screen.attribute = cellAttribute(screen.colors);
}

// The same, from a color pair.
void setColors(TextScreen& screen, ColorPair colors) { setColors(screen, colors.foreground, colors.background); }

// Move the print position, keeping an omitted coordinate, and show or hide
// the cursor when asked; a row outside 1-25 or a column outside 1-80 is an
// illegal function call and changes nothing.
void moveTo(TextScreen& screen, std::optional<int> row, std::optional<int> column, std::optional<bool> cursorVisible) {
    if (row && (*row < 1 || *row > screenRows)) throw FatalError(illegalFunctionCall);
    if (column && (*column < 1 || *column > screenColumns)) throw FatalError(illegalFunctionCall);
    if (cursorVisible) screen.cursorVisible = *cursorVisible;
    if (row) screen.row = *row;
    if (column) screen.column = *column;
}

// Write the text as one item under the fit rule, then a line end if asked.
void writeText(TextScreen& screen, std::string_view text, bool endOfLine) {
    applyFitRule(screen, text);
    for (char character : text) putCharacter(screen, static_cast<std::uint8_t>(character));
    if (endOfLine) lineEnd(screen);
}

// Write the field character by character from where the print position
// stands, then a line end if asked.
void writeField(TextScreen& screen, std::string_view text, bool endOfLine) {
    for (char character : text) putCharacter(screen, static_cast<std::uint8_t>(character));
    if (endOfLine) lineEnd(screen);
}

// Write the text under the fit rule with every byte shown as its glyph, then
// a line end if asked.
void writeGlyphs(TextScreen& screen, std::string_view text, bool endOfLine) {
    applyFitRule(screen, text);
    for (char character : text) putGlyph(screen, static_cast<std::uint8_t>(character));
    if (endOfLine) lineEnd(screen);
}

// Write blanks up to the column (taken modulo 80, below 1 as 1) on this row,
// or on the next row when the print position is already past it.
void tabTo(TextScreen& screen, int column) {
    int target = column >= 1 ? (column - 1) % screenColumns + 1 : 1;
    if (target < screen.column) lineEnd(screen);
    while (screen.column < target) putGlyph(screen, blank);
}

// Blank all 25 rows in the current colors and go to row 1, column 1.
void clearScreen(TextScreen& screen) {
    for (int row = 1; row <= screenRows; ++row) blankRow(screen, row);
    screen.row = 1;
    screen.column = 1;
}

// Blank one row in the current colors, leaving the print position alone.
void blankRow(TextScreen& screen, int row) {
    for (int column = 1; column <= screenColumns; ++column) storeCell(screen, row, column, {blank, screen.attribute});
}

// The row of the print position, 1-25.
int currentRow(const TextScreen& screen) { return screen.row; }

// Go to column 1 of the next row; from row 24 or 25 rows 1-24 scroll up and
// the print position lands on row 24.
void lineEnd(TextScreen& screen) {
    screen.column = 1;
    if (screen.row < scrollRows) {
        ++screen.row;
        return;
    }
    scrollUp(screen);
    screen.row = scrollRows;
}

}  // namespace keylark
