#include "console/screen_renderer.hpp"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <span>

namespace keylark {

namespace {

// Two changed stretches of a row separated by at most this many unchanged
// cells go out as one run: resending a cell or two costs fewer bytes than the
// cursor move a second run needs.
constexpr int mergeGap = 2;

using Row = std::array<Cell, screenColumns>;

// Rows are compared as plain bytes: a cell is its two bytes and nothing else.
static_assert(sizeof(Cell) == 2 && std::is_trivially_copyable_v<Cell>);

// Whether two rows hold the same cells; one memcmp, which the compiler turns
// into wide compares where the cell-by-cell loop stays byte by byte.
bool sameRow(const Row& a, const Row& b) { return std::memcmp(a.data(), b.data(), sizeof(Row)) == 0; }

// Send the cells from column index first to last (0-based, inclusive) of a
// row and remember them as shown.
void sendRun(int row, int first, int last, const Row& wanted, Row& shown, TerminalDevice& terminal) {
    std::span<const Cell> cells(wanted.data() + first, static_cast<std::size_t>(last - first + 1));
    terminal.drawRun(row, first + 1, cells);
    std::copy(cells.begin(), cells.end(), shown.begin() + first);
}

// Send the changed stretches of one row, merging those close together;
// true when anything was sent.
bool sendChangedRuns(int row, const Row& wanted, Row& shown, TerminalDevice& terminal) {
    if (sameRow(wanted, shown)) return false;
    int first = -1;
    int last = -1;
    for (int column = 0; column < screenColumns; ++column) {
        if (wanted[column] == shown[column]) continue;
        if (first >= 0 && column - last - 1 > mergeGap) {
            sendRun(row, first, last, wanted, shown, terminal);
            first = -1;
        }
        if (first < 0) first = column;
        last = column;
    }
    sendRun(row, first, last, wanted, shown, terminal);
    return true;
}

// The rows the terminal must show: 24 while row 25 is blank in the normal
// colors, 7 on 0, else all 25.
int rowsInUse(const TextScreen& screen) {
    static const Row rowOfBlanks = [] {
        Row row;
        row.fill(Cell{' ', 0x07});
        return row;
    }();
    return sameRow(screen.cells[screenRows - 1], rowOfBlanks) ? screenRows - 1 : screenRows;
}

// Tells the terminal how many rows it must show, when that changes; a
// terminal cleared for it is painted whole.
void updateRowsUsed(const TextScreen& wanted, ShownScreen& shown, TerminalDevice& terminal) {
    int rows = rowsInUse(wanted);
    if (rows == shown.rowsUsed) return;
    if (terminal.useRows(rows)) shown.valid = false;
    shown.rowsUsed = rows;
}

// Paint every cell: the terminal's contents are unknown.
void sendWholeScreen(const TextScreen& wanted, ShownScreen& shown, TerminalDevice& terminal) {
    for (int row = 1; row <= screenRows; ++row)
        sendRun(row, 0, screenColumns - 1, wanted.cells[row - 1], shown.cells[row - 1], terminal);
}

}  // namespace

// Bring the terminal up to the model: the cells that differ from what it
// shows, then the cursor, then one flush when anything was sent.
void renderScreen(TextScreen& wanted, ShownScreen& shown, TerminalDevice& terminal) {
    // Only row 25 decides the rows in use.
    if (!shown.valid || wanted.rowsChanged.test(screenRows - 1)) updateRowsUsed(wanted, shown, terminal);
    bool sentCells = false;
    if (!shown.valid) {
        sendWholeScreen(wanted, shown, terminal);
        sentCells = true;
    } else if (wanted.rowsChanged.any()) {
        // A row not marked changed holds what the terminal shows already.
        for (int row = 1; row <= screenRows; ++row)
            if (wanted.rowsChanged.test(static_cast<std::size_t>(row - 1)))
                sentCells |= sendChangedRuns(row, wanted.cells[row - 1], shown.cells[row - 1], terminal);
    }
    wanted.rowsChanged.reset();

    // Drawing cells moves the terminal's own cursor, so a visible cursor is
    // put back at the print position after any run; a hidden one may stand
    // anywhere.
    bool cursorMoved = wanted.cursorVisible &&
        (sentCells || shown.cursorRow != wanted.row || shown.cursorColumn != wanted.column);
    bool placeCursor = !shown.valid || shown.cursorVisible != wanted.cursorVisible || cursorMoved;
    if (placeCursor) {
        terminal.placeCursor(wanted.cursorVisible, wanted.row, wanted.column);
        shown.cursorVisible = wanted.cursorVisible;
        shown.cursorRow = wanted.row;
        shown.cursorColumn = wanted.column;
    }
    shown.valid = true;

    if (sentCells || placeCursor) terminal.flush();
}

// Forget what the terminal shows, so the next render paints every cell and
// places the cursor.
void invalidateShown(ShownScreen& shown) { shown.valid = false; }

}  // namespace keylark
