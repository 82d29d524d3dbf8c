#include "drill/drill_clock.hpp"

#include "drill/diagnostics.hpp"
#include "drill/screen_places.hpp"
#include "drill/status_panel.hpp"

namespace keylark {

namespace {

// One reading of the clock: hours, minutes and seconds all come from the same
// clock text, so a reading taken as the second turns over is still one time.
ClockTime readClock(Console& console) { return readClockTime(clockText(console.devices.clock)); }

}  // namespace

// Takes the time the drill begins; pauses later move it, nothing retakes it.
void startDrillClock(Console& console, DrillState& state) { state.start = readClock(console); }

// Takes the time at which F1 began a pause.
void markPauseStart(Console& console, DrillState& state) { state.pauseStart = readClock(console); }

// Takes the time at which F1 ended the pause.
void markPauseEnd(Console& console, DrillState& state) { state.pauseEnd = readClock(console); }

// Works out the length of the last pause and moves the start later by it.
// The only correction for midnight is the 24 hours added to a negative
// length; the start hours are never brought back below 24, because the
// elapsed-time borrows depend on a start moved past midnight reading 24 or
// more.
void moveStartByPause(DrillState& state) {
    ClockTime& length = state.pauseLength;
    length.hours = state.pauseEnd.hours - state.pauseStart.hours;
    length.minutes = state.pauseEnd.minutes - state.pauseStart.minutes;
    length.seconds = state.pauseEnd.seconds - state.pauseStart.seconds;
    if (length.seconds < 0) {
        length.seconds = length.seconds + 60;
        length.minutes = length.minutes - 1;
    }
    if (length.minutes < 0) {
        length.minutes = length.minutes + 60;
        length.hours = length.hours - 1;
    }
    if (length.hours < 0) length.hours = length.hours + 24;

    ClockTime& start = state.start;
    start.seconds = start.seconds + length.seconds;
    start.minutes = start.minutes + length.minutes;
    start.hours = start.hours + length.hours;
    if (start.seconds > 59) {
        start.seconds = start.seconds - 60;
        start.minutes = start.minutes + 1;
    }
    if (start.minutes > 59) {
        start.minutes = start.minutes - 60;
        start.hours = start.hours + 1;
    }
}

// Rewrites the date, the accuracy and the words per minute at the end of a
// line. Each figure keeps its last value when its divisor is 0: the accuracy
// before the first keystroke, the words per minute when the line ends within
// the start second. The borrows allow for one midnight between the start
// and now.
void updateStatistics(Console& console, DrillState& state) {
    TextScreen& screen = console.screen;
    setColors(screen, state.colors.reverseColors);
    moveTo(screen, datePlace);
    writeText(screen, dateText(console.devices.clock), true);

    if (state.keystrokes != 0) {
        float right = state.keystrokes - state.errors;
        float hundredths = right * 100;
        state.accuracy = hundredths / state.keystrokes;
    }
    writePanelField(console, state.panelWidths, state.colors, PanelField::Accuracy,
                    formatField(decimalTemplate, state.accuracy));

    ClockTime& now = state.now;
    const ClockTime& start = state.start;
    now = readClock(console);
    if (now.seconds < start.seconds) {
        now.seconds = now.seconds + 60;
        now.minutes = now.minutes - 1;
    }
    if (now.minutes < start.minutes) {
        now.minutes = now.minutes + 60;
        now.hours = now.hours - 1;
    }
    if (now.hours < start.hours) now.hours = now.hours + 24;

    float seconds = now.seconds - start.seconds;
    float minutes = now.minutes - start.minutes;
    float hours = now.hours - start.hours;
    state.elapsedSeconds = seconds;
    state.elapsedSeconds = minutes * 60 + state.elapsedSeconds;
    state.elapsedSeconds = hours * 3600 + state.elapsedSeconds;
    state.elapsedMinutes = state.elapsedSeconds / 60;
    if (state.elapsedMinutes != 0) state.wordsPerMinute = state.words / state.elapsedMinutes;
    writePanelField(console, state.panelWidths, state.colors, PanelField::WordsPerMinute,
                    wordsPerMinuteText(state.wordsPerMinute));

    showMinutes(console, state);
}

}  // namespace keylark
