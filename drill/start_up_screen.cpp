#include "drill/start_up_screen.hpp"

#include <string>
#include <string_view>

#include "drill/key_reader.hpp"
#include "drill/screen_places.hpp"

namespace keylark {

namespace {

constexpr std::string_view titleText = " KEYLARK TRAINER - a line-at-a-time drill ";
constexpr std::string_view hitText = "Hit ";
constexpr std::string_view toBeginText = " to Begin";
constexpr std::string_view instructionText = "TYPE THE FOLLOWING LINE EXACTLY AS SHOWN:";

// Background notes, staccato, a sixty-fourth note long unless told otherwise.
constexpr std::string_view soundMode = "mb ms l64";

// Blanks columns 1-79 of a row in normal colors and ends the line.
void writeBlankLine(TextScreen& screen, const DrillState& state, int row) {
    setColors(screen, state.colors.normalColors);
    moveTo(screen, row, 1);
    writeText(screen, blanks(79), true);
}

// The reverse-video title bar: a run of 37 dashes, then the title.
void drawTitleBar(TextScreen& screen) {
    moveTo(screen, titleRow, 1, false);
    writeText(screen, "---------", false);
    writeText(screen, std::string(28, '-'), false);
    writeText(screen, titleText, true);
}

// The two reverse-video status lines with their starting values, the clock
// and the date.
void drawStatusPanel(Console& console) {
    TextScreen& screen = console.screen;
    moveTo(screen, panelTopRow, 1);
    writeText(screen, "Keystrokes     0", false);
    writeText(screen, blanks(42), false);
    writeText(screen, "Accuracy     100.00 %", true);
    moveTo(screen, panelBottomRow, 1);
    writeText(screen, "Errors         0", false);
    writeText(screen, blanks(42), false);
    writeText(screen, "Words/Minute   0.00  ", true);
    moveTo(screen, clockPlace);
    writeText(screen, clockText(console.devices.clock), true);
    moveTo(screen, datePlace);
    writeText(screen, dateText(console.devices.clock), true);
}

// One entry of the key legend: "Hit ", the key's name in reverse video, and
// what the key does.
void writeLegendEntry(TextScreen& screen, const DrillState& state, std::string_view keyName, std::string_view action,
                      bool endOfLine) {
    setColors(screen, state.colors.normalColors);
    writeText(screen, hitText, false);
    setColors(screen, state.colors.reverseColors);
    writeText(screen, keyName, false);
    setColors(screen, state.colors.normalColors);
    writeText(screen, action, endOfLine);
}

// The key legend; it ends in normal colors.
void drawKeyLegend(TextScreen& screen, const DrillState& state) {
    setColors(screen, state.colors.normalColors);
    moveTo(screen, legendRow, legendEnterColumn);
    writeLegendEntry(screen, state, enterGlyph, toBeginText, false);
    moveTo(screen, std::nullopt, legendF1Column);
    writeLegendEntry(screen, state, f1Text, " to Stop/Restart", false);
    moveTo(screen, std::nullopt, legendEscColumn);
    writeLegendEntry(screen, state, escText, " to Quit", true);
}

// Blank runs over cells that are already blank, each pair reaching column 79:
// nothing visible changes, but the print position ends at row 9, column 1,
// where the begin prompt is placed from.
void placePrintPosition(TextScreen& screen) {
    constexpr int runs[5][2] = {{51, 23}, {58, 21}, {59, 20}, {57, 22}, {57, 22}};
    moveTo(screen, 4, 6);
    for (const auto& pair : runs) {
        writeText(screen, blanks(pair[0]), false);
        writeText(screen, blanks(pair[1]), true);
    }
}

}  // namespace

// Draws the frame of the drill screen: title bar, status panel with its
// starting values, clock, date and key legend. Leaves normal colors, the
// cursor hidden and the print position at row 9, column 1.
void drawStartUpScreen(Console& console, DrillState& state) {
    TextScreen& screen = console.screen;
    setColors(screen, state.colors.normalColors);
    clearScreen(screen);
    hideKeyLine(console);
    playMusic(console, soundMode);
    setColors(screen, state.colors.reverseColors);
    drawTitleBar(screen);
    drawStatusPanel(console);
    drawKeyLegend(screen, state);
    placePrintPosition(screen);
    // With no soft-key text, F1 reaches the key reader as NUL and its scan code.
    setFunctionKeyText(console, 1, "");
}

// Shows "Hit <Enter> to Begin" two rows below the print position, at column
// 33, and waits for Enter; other keys are ignored. Then blanks the prompt row.
void beginPrompt(Console& console, DrillState& state) {
    TextScreen& screen = console.screen;
    writeText(screen, "", true);
    writeText(screen, "", true);
    moveTo(screen, std::nullopt, promptColumn);
    writeText(screen, hitText, false);
    setColors(screen, state.colors.blinkingReverseColors);
    writeText(screen, enterGlyph, false);
    setColors(screen, state.colors.normalColors);
    writeText(screen, toBeginText, false);
    state.promptRow = currentRow(screen);
    while (!waitForKey(console, state).isCharacter(enterCode)) {}
    // The key reader leaves its own colors and print position behind.
    writeBlankLine(screen, state, state.promptRow);
}

// Blanks row 13 and writes the instruction above the place of the lesson
// line; leaves the print position at row 13, column 1.
void drawInstruction(Console& console, DrillState& state) {
    TextScreen& screen = console.screen;
    writeBlankLine(screen, state, belowInstructionRow);
    moveTo(screen, instructionPlace);
    writeText(screen, instructionText, true);
}

}  // namespace keylark
