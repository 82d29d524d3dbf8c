// Turns runs of screen cells and cursor placements into the bytes a terminal
// understands. Everything the encoder sends comes from the terminfo entry
// read when the terminal was opened (TerminalCapabilities); the encoder then
// remembers where it left the terminal's cursor and which attribute is in
// effect, so it never sends a move or an attribute twice.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "console/devices.hpp"
#include "platform/terminfo.hpp"

namespace keylark {

// The encoder: pending output and what it knows of the terminal's state.
struct TerminalEncoder {
    TerminalCapabilities capabilities;
    std::string pending;  // bytes not yet written

    bool positionKnown = false;
    int row = 0;  // where the terminal's cursor stands, 1-based
    int column = 0;
    bool attributeKnown = false;
    std::uint8_t attribute = 0;
    bool cursorStateKnown = false;
    bool cursorShown = false;

    // The rows of the drill's area the terminal must show: 24 while the
    // program leaves row 25 blank, else 25 (see useRows).
    int rowsUsed = areaRows - 1;

    // Where the program wants the cursor, for the end of each frame.
    bool cursorWanted = false;
    int cursorRow = 1;
    int cursorColumn = 1;

    // The cell the terminal shows just left of its bottom-right corner,
    // needed to fill the corner without scrolling (see drawCells). Apart
    // from this cell and the program's cells below, the encoder keeps no
    // record of what the terminal shows: the program keeps that, and paints
    // it all again when told.
    std::optional<Cell> cornerNeighbour;

    // The cells the program last drew, shown or not: while the terminal is
    // too small they go unseen, and a run that ends then leaves them, cut to
    // the terminal, instead of the notice (showLastScreenCut).
    std::array<std::array<Cell, areaColumns>, areaRows> programCells{};
    // Set once the run has ended on a terminal too small: the program's
    // screen goes out cut to whatever size the terminal has.
    bool cutToTerminal = false;
};

// Whether the terminal is too small for the rows of the drill's area in use
// and its 80 columns. While it is, the program's cells are dropped and its
// cursor only remembered, and the terminal shows the notice of
// terminalTooSmallNotice instead.
bool terminalTooSmall(const TerminalEncoder& encoder);

// The lines that tell the learner how large the terminal must be (80 columns
// by neededRows) and how large it is: one line where it fits, else two, each
// cut to fit.
std::vector<std::string> terminalTooSmallNotice(int neededRows, int terminalRows, int terminalColumns);

// The program now uses rows 1 to rows (24 or 25) of the drill's area. A
// terminal that is too small for them gets the notice; one that was too
// small and is large enough now is cleared, and then the program must paint
// everything again: true.
bool useRows(TerminalEncoder& encoder, int rows);

// Keypad transmit on, attributes off, cursor hidden and the screen cleared;
// on a terminal that is too small, the notice as well.
void startTerminal(TerminalEncoder& encoder);

// The terminal has a new size (rows or columns 0: unknown, kept as they
// were). Output not yet sent is dropped. A terminal too small gets the
// notice; one large enough is cleared, and then the program must paint
// everything again: true.
bool resizeTerminal(TerminalEncoder& encoder, int terminalRows, int terminalColumns);

// Before a suspension: moves the cursor to column 1 of the last row of the
// area the terminal shows, so that what the shell writes next stays clear of
// the drill's text.
void parkCursor(TerminalEncoder& encoder);

// At the end of a run on a terminal too small for the drill: the notice goes,
// and the terminal shows instead the program's last screen cut to its size
// (the rows and columns it has), with the cursor where the program left it
// (cut to the terminal as well). True when the terminal was too small; a
// terminal large enough already shows the program's screen, and nothing is
// done.
bool showLastScreenCut(TerminalEncoder& encoder);

// The bytes that write lines after the program's last screen: each on a row
// of its own from firstRow on, from column 1, cut to the terminal's width,
// in the attribute of the screen's blanks (7 on 0); then attributes off and
// the cursor at cursorRow and cursorColumn (cut to the terminal). Only the
// rows above the cursor's take lines, so that what the shell writes next
// leaves them alone; shown tells how many of them did. A control character,
// a byte that is no part of a UTF-8 character, and on a terminal without
// UTF-8 any character beyond ASCII, stands as "?".
std::string linesAfterScreen(const TerminalCapabilities& capabilities, std::span<const std::string> lines, int firstRow,
                             int cursorRow, int cursorColumn, std::size_t& shown);

// The cursor move to column 1 of the row below the drill's area, or of the
// terminal's last row when it has none below: where a signal that ends the
// program leaves the cursor, for the shell's prompt.
std::string cursorBelowDrill(const TerminalCapabilities& capabilities);

// After a suspension, where the shell had the terminal, which may have a new
// size meanwhile (0: unknown, kept): keypad transmit goes on again and the
// terminal is taken as resized. True when the program must paint
// everything again.
bool resumeTerminal(TerminalEncoder& encoder, int terminalRows, int terminalColumns);

// A run of cells on one row of the drill's area, from row and column
// (1-based). Cells outside the terminal are left out, and while the terminal
// is too small nothing is sent.
void drawCells(TerminalEncoder& encoder, int row, int column, std::span<const Cell> cells);

// Shows the cursor at row and column, or hides it; while the terminal is too
// small, only remembers it.
void placeTerminalCursor(TerminalEncoder& encoder, bool visible, int row, int column);

// The terminal bell.
void ringTerminalBell(TerminalEncoder& encoder);

// Ends a frame: a shown cursor goes back to where the program wants it, as
// drawing moves the terminal's cursor along. Called before pending is sent.
void finishFrame(TerminalEncoder& encoder);

// The platform's terminal record over an encoder: runs and the cursor go to
// it, and a flush ends the frame and calls send, which is to take the
// pending bytes to the terminal. The bell is sent at once, with what is
// pending.
TerminalDevice encoderTerminal(TerminalEncoder& encoder, std::function<void()> send);

// Forgets everything known about the terminal's state, so that the next
// output sets it again (after a resize or a return from suspension).
void forgetTerminalState(TerminalEncoder& encoder);

}  // namespace keylark
