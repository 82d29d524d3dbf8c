// Where the drill screen keeps its parts, rows and columns from 1. Every file
// that draws on one of these places names it from here.
#pragma once

#include "console/text_screen.hpp"

namespace keylark {

// A cell of the screen where something starts.
struct ScreenPlace {
    int row;
    int column;
};

// Moves the print position to a place, leaving the cursor as it is.
inline void moveTo(TextScreen& screen, ScreenPlace place) { moveTo(screen, place.row, place.column); }

// The reverse-video title bar.
inline constexpr int titleRow = 1;

// The begin prompt stands at this column, two rows below the print position
// the start-up screen leaves.
inline constexpr int promptColumn = 33;

// The instruction above the lesson line, and the row between them, which is
// blanked before the instruction is written.
inline constexpr ScreenPlace instructionPlace{12, 21};
inline constexpr int belowInstructionRow = 13;

// The lesson line and the typed keys under it.
inline constexpr int lessonRow = 14;
inline constexpr int typedRow = 16;

// The key legend: its three entries, and the "F1" that blinks during a pause
// (after the "Hit " of its entry).
inline constexpr int legendRow = 20;
inline constexpr int legendEnterColumn = 1;
inline constexpr int legendF1Column = 30;
inline constexpr int legendEscColumn = 65;
inline constexpr ScreenPlace legendF1KeyPlace{legendRow, legendF1Column + 4};

// The row the diagnostics share, when they are shown.
inline constexpr int diagnosticRow = 21;

// The status panel: two reverse-video lines, the keystroke count with the
// accuracy on the first and the error count with the words per minute on the
// second; the clock and the date stand between them.
inline constexpr int panelTopRow = 22;
inline constexpr int panelBottomRow = 23;
inline constexpr ScreenPlace keystrokesPlace{panelTopRow, 11};
inline constexpr ScreenPlace errorsPlace{panelBottomRow, 11};
inline constexpr ScreenPlace accuracyPlace{panelTopRow, 72};
inline constexpr ScreenPlace wordsPerMinutePlace{panelBottomRow, 72};
inline constexpr ScreenPlace clockPlace{panelTopRow, 37};
inline constexpr ScreenPlace datePlace{panelBottomRow, 36};

// The final screen, once the farewell screen has scrolled the panel to the
// top: the panel on rows 1 and 2, blank rows below it, from this one on,
// where anything written after the end goes.
inline constexpr int belowFinalPanelRow = 3;

}  // namespace keylark
