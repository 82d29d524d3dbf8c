#include "drill/quit_screen.hpp"

#include <string>
#include <string_view>

#include "drill/key_reader.hpp"
#include "drill/lesson_file.hpp"
#include "drill/screen_places.hpp"

namespace keylark {

namespace {

// Ends the line count times, from wherever the print position stands.
void emptyLines(TextScreen& screen, int count) {
    for (int line = 0; line < count; ++line) writeText(screen, "", true);
}

// Blank runs over the cleared middle of the screen. The cells are blank
// already; the runs place the print position, and the last one writes the
// "HIT" of the prompt in columns 62-64 and stops at row 19, column 66.
void placePrompt(TextScreen& screen) {
    moveTo(screen, 4, 6);
    writeText(screen, blanks(54), false);
    writeText(screen, blanks(20), true);
    writeText(screen, blanks(34), true);
    emptyLines(screen, 2);
    for (int run : {16, 25, 30, 38, 51}) {
        tabTo(screen, 11);
        writeText(screen, blanks(run), true);
    }
    emptyLines(screen, 2);
    tabTo(screen, 21);
    writeText(screen, blanks(10), true);
    emptyLines(screen, 1);
    tabTo(screen, 21);
    writeText(screen, blanks(13), true);
    tabTo(screen, 21);
    writeText(screen, blanks(21), false);
    tabTo(screen, 55);
    writeText(screen, blanks(18), true);
    tabTo(screen, 21);
    writeText(screen, blanks(18), false);
    tabTo(screen, 57);
    writeText(screen, "     HIT ", false);
}

// Writes a text at a place of the screen, in the colors in force.
void writeAt(TextScreen& screen, int row, int column, std::string_view text, bool endOfLine) {
    moveTo(screen, row, column);
    writeText(screen, text, endOfLine);
}

// The sparkle above the prompt: its lines, then its blinking stars.
void drawSparkle(TextScreen& screen, const DrillState& state) {
    setColors(screen, state.colors.normalColors);
    writeAt(screen, 8, 67, "\\", false);
    writeAt(screen, 8, 69, "/", true);
    writeAt(screen, 9, 66, "-- --", true);
    writeAt(screen, 10, 67, "/", false);
    writeAt(screen, 10, 69, "\\", true);
    setColors(screen, state.colors.blinkingBrightColors);
    writeAt(screen, 7, 66, "*", false);
    writeAt(screen, 7, 70, "*", true);
    writeAt(screen, 9, 64, "*", false);
    writeAt(screen, 9, 72, "*", true);
    writeAt(screen, 11, 66, "*", false);
    writeAt(screen, 11, 70, "*", true);
}

}  // namespace

// The farewell screen. Closes the lesson file, clears rows 2-21, shows the
// sparkle and "HIT <Enter>", and waits for Enter; then scrolls the status
// panel up to rows 1 and 2 and ends the program. ESC during the wait leaves
// through the key reader, and the driver starts this screen over.
void runQuitScreen(Console& console, DrillState& state) {
    TextScreen& screen = console.screen;
    closeLessonFile(console, state.lesson);
    state.drillStarted = false;

    setColors(screen, state.colors.normalColors);
    for (int row = titleRow + 1; row < panelTopRow; ++row) writeAt(screen, row, 1, blanks(79), true);
    placePrompt(screen);
    moveTo(screen, std::nullopt, std::nullopt, false);
    setColors(screen, state.colors.blinkingReverseColors);
    writeText(screen, enterGlyph, false);
    setColors(screen, state.colors.normalColors);
    writeText(screen, " ", true);
    drawSparkle(screen, state);

    while (!waitForKey(console, state).isCharacter(enterCode)) {}

    // The first line end reaches row 24; each of the other 20 scrolls rows
    // 1-24 up one, and endProgram's own line end one more, which leaves the
    // two status lines on rows 1 and 2.
    setColors(screen, state.colors.normalColors);
    moveTo(screen, panelBottomRow, 1);
    emptyLines(screen, 21);
    endProgram(console);
}

}  // namespace keylark
