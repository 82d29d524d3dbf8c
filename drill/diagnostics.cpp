#include "drill/diagnostics.hpp"

#include <string_view>

#include "drill/screen_places.hpp"

namespace keylark {

namespace {

// The diagnostics share one row; later texts overwrite earlier ones only
// where they overlap, and nothing ever clears it.

// Writes a label and a clock time as three plain numbers at a place of the
// diagnostic row, each item under the fit rule of its own.
void writeClockItems(Console& console, const DrillState& state, int column, std::string_view label,
                     const ClockTime& time, bool endOfLine) {
    TextScreen& screen = console.screen;
    moveTo(screen, diagnosticRow, column);
    setColors(screen, state.colors.normalColors);
    writeText(screen, label, false);
    writeText(screen, plainNumber(time.hours), false);
    writeText(screen, plainNumber(time.minutes), false);
    writeText(screen, plainNumber(time.seconds), endOfLine);
}

}  // namespace

// Shows the time the drill started, right after the clock is started.
void showStart(Console& console, const DrillState& state) {
    if (!state.settings.showDiagnostics) return;
    writeClockItems(console, state, 35, "S:", state.start, true);
}

// Shows the time a pause began, once "F1" blinks.
void showPause(Console& console, const DrillState& state) {
    if (!state.settings.showDiagnostics) return;
    writeClockItems(console, state, 52, "H:", state.pauseStart, false);
}

// Shows the time a pause ended, before the start is moved by it.
void showResume(Console& console, const DrillState& state) {
    if (!state.settings.showDiagnostics) return;
    writeClockItems(console, state, 67, "R:", state.pauseEnd, false);
}

// Shows the start time as moved by the pause just ended.
void showNewStart(Console& console, const DrillState& state) {
    if (!state.settings.showDiagnostics) return;
    writeClockItems(console, state, 35, "S:", state.start, false);
}

// Shows the elapsed minutes of the last statistics update.
void showMinutes(Console& console, const DrillState& state) {
    if (!state.settings.showDiagnostics) return;
    TextScreen& screen = console.screen;
    moveTo(screen, diagnosticRow, 12);
    setColors(screen, state.colors.normalColors);
    writeField(screen, formatField(minutesTemplate, state.elapsedMinutes), true);
}

// Shows the word count each time a word start is counted.
void showWords(Console& console, const DrillState& state) {
    if (!state.settings.showDiagnostics) return;
    TextScreen& screen = console.screen;
    moveTo(screen, diagnosticRow, 1);
    setColors(screen, state.colors.normalColors);
    writeText(screen, "WORDS:", false);
    writeText(screen, plainNumber(state.words), true);
}

// Plays the note of a letter key, A or a lowest and Z or z highest, in the
// background so that typing goes on while it sounds; other keys are silent.
void playKeyNote(Console& console, const DrillState& state, KeyText key) {
    if (state.settings.keyNotesOff || key.length != 1) return;
    int code = key.codes[0];
    int place;
    if (code >= 'A' && code <= 'Z') {
        place = code - 'A';
    } else if (code >= 'a' && code <= 'z') {
        place = code - 'a';
    } else {
        return;
    }
    playNoteNumber(console, 32 + place);
}

}  // namespace keylark
