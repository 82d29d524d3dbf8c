#include "drill/line_drill.hpp"

#include <cstddef>
#include <string>
#include <string_view>

#include "drill/diagnostics.hpp"
#include "drill/drill_clock.hpp"
#include "drill/key_reader.hpp"
#include "drill/screen_places.hpp"
#include "drill/status_panel.hpp"

namespace keylark {

namespace {

// The widest piece of a lesson line that fits the screen: 80 characters start
// at column 41 - 40 = 1 and end in column 80.
constexpr std::size_t widestPiece = screenColumns;

// Whether a lesson character belongs to a word: the ASCII letters and digits
// only, whatever the locale says about other bytes.
bool isWordCharacter(std::string_view expected) {
    if (expected.size() != 1) return false;
    char c = expected[0];
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The length of the first piece of a lesson line that is drilled on its own:
// the whole rest when it fits the screen, else up to and including the last
// blank of its first 80 characters, else exactly 80 characters.
std::size_t pieceLength(std::string_view rest) {
    if (rest.size() <= widestPiece) return rest.size();
    std::size_t blank = rest.substr(0, widestPiece).rfind(' ');
    return blank == std::string_view::npos ? widestPiece : blank + 1;
}

// Shows a line centred on the lesson row with a fresh typed row under it and the
// cursor mark under its first character.
void showLine(Console& console, DrillState& state) {
    TextScreen& screen = console.screen;
    const DrillColors& colors = state.colors;
    float length = static_cast<float>(state.currentLine.size());
    state.position = 0;
    state.column = 41.0f - length * 0.5f;
    int firstColumn = screenColumn(state.column);

    // The lesson line goes out as glyphs: a tab, form feed or bell in the
    // lesson text is shown as its picture in one cell instead of moving the
    // print position, clearing the screen or beeping.
    // Both rows are blanked over all 80 columns: a key judged in column 80
    // must not stay under the lines after it.
    setColors(screen, colors.brightColors);
    blankRow(screen, lessonRow);
    moveTo(screen, lessonRow, firstColumn);
    writeGlyphs(screen, state.currentLine, true);

    blankRow(screen, typedRow);
    moveTo(screen, typedRow, firstColumn);
    writeText(screen, std::string(1, cursorMark), true);

    state.inWord = false;
    state.column = state.column - 1.0f;
}

// Rewrites one counter of the status panel in place.
void writeCounter(Console& console, DrillState& state, PanelField field, float count) {
    writePanelField(console, state.panelWidths, state.colors, field, formatField(countTemplate, count));
}

// Judges one printable key against the expected character and shows the
// result: the echo, the error count and beep, the cursor mark, the keystroke
// count and the word count, in that order.
void judgeKey(Console& console, DrillState& state, KeyText key) {
    TextScreen& screen = console.screen;
    const DrillColors& colors = state.colors;
    playKeyNote(console, state, key);

    std::size_t index = static_cast<std::size_t>(state.position) - 1;
    state.expected = index < state.currentLine.size() ? state.currentLine.substr(index, 1) : std::string();
    std::string typed(1, static_cast<char>(key.codes[0]));
    bool right = state.expected == typed;
    logKey(state.runLog, state.expected, typed[0], console.devices.clock.monotonicMicros());

    // A key beyond column 80 has no cell to land in; it is still judged and
    // counted, but neither it nor the mark after it is drawn.
    int keyColumn = screenColumn(state.column);
    if (keyColumn <= screenColumns) {
        setColors(screen, right ? colors.brightColors : colors.blinkingReverseColors);
        moveTo(screen, typedRow, keyColumn);
        writeText(screen, typed, false);
    }
    if (!right) {
        state.errors = state.errors + 1.0f;
        writeCounter(console, state, PanelField::Errors, state.errors);
        if (!state.settings.errorBeepOff) beep(console);
    }

    int markColumn = screenColumn(state.column + 1.0f);
    if (markColumn <= screenColumns) {
        setColors(screen, colors.brightColors);
        moveTo(screen, typedRow, markColumn);
        writeText(screen, std::string(1, cursorMark), true);
    }

    state.keystrokes = state.keystrokes + 1.0f;
    writeCounter(console, state, PanelField::Keystrokes, state.keystrokes);

    // Words are counted from the lesson text, not from what was typed: the
    // key that lands on the first letter or digit of a run starts a word.
    if (isWordCharacter(state.expected)) {
        if (!state.inWord) {
            state.inWord = true;
            state.words = state.words + 1.0f;
            showWords(console, state);
        }
    } else {
        state.inWord = false;
    }
}

// Drills one piece that fits the screen, from its display to the Enter that
// ends it and the statistics update after it.
void drillPiece(Console& console, DrillState& state) {
    showLine(console, state);
    logLineStart(state.runLog, state.currentLine, console.devices.clock.monotonicMicros());
    for (;;) {
        state.position = state.position + 1.0f;
        state.column = state.column + 1.0f;
        KeyText key = waitForKey(console, state);
        if (key.isCharacter(enterCode)) {
            logLine(state.runLog);
            updateStatistics(console, state);
            return;
        }
        judgeKey(console, state, key);
    }
}

}  // namespace

// Drills one lesson line. A line wider than the screen is drilled as pieces
// of at most 80 characters, each shown, typed and ended by Enter on its own.
void drillLine(Console& console, DrillState& state, const std::string& line) {
    std::string_view rest = line;
    do {
        std::size_t length = pieceLength(rest);
        state.currentLine = std::string(rest.substr(0, length));
        rest.remove_prefix(length);
        drillPiece(console, state);
    } while (!rest.empty());
}

}  // namespace keylark
