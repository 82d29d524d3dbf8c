// Shows the screen model on the terminal: compares the cells the terminal
// shows with the cells the model wants and sends only the runs that changed.
#pragma once

#include "console/devices.hpp"
#include "console/text_screen.hpp"

namespace keylark {

// What the terminal is known to show. Until the first frame nothing is known,
// so the first render paints every cell.
struct ShownScreen {
    std::array<std::array<Cell, screenColumns>, screenRows> cells{};
    bool valid = false;
    bool cursorVisible = false;
    int cursorRow = 0;
    int cursorColumn = 0;
    // The rows the terminal was told it must show (24 or 25); 0 before the
    // first frame.
    int rowsUsed = 0;
};

// Sends the changed cells and the cursor, then flushes once when anything was
// sent. A model that changed nothing costs no output at all. Row 25 is the
// key line, which stays hidden: while it holds only blanks in normal colors
// the terminal is told that rows 1-24 are enough.
void renderScreen(TextScreen& wanted, ShownScreen& shown, TerminalDevice& terminal);

// Forget what the terminal shows, so that the next render repaints it all
// (after a resize or a return from suspension).
void invalidateShown(ShownScreen& shown);

}  // namespace keylark
