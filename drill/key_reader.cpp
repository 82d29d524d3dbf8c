#include "drill/key_reader.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "drill/diagnostics.hpp"
#include "drill/drill_clock.hpp"
#include "drill/screen_places.hpp"

namespace keylark {

namespace {

// The lowest and highest character codes a caller receives besides Enter.
constexpr std::uint8_t firstPrintable = 32;
constexpr std::uint8_t lastPrintable = 126;

// Wakes come this long after the moment they wait for, so that a sleep that
// ends a little early on a real clock still finds the change made.
constexpr std::int64_t wakeMarginMicros = 1'000;

// Microseconds from the local time until its clock text next changes. The
// text is rounded to the nearest second, so it turns over at each half second;
// in the last half second of the day it reads 24:00:00, which turns to
// 00:00:00 at midnight exactly.
std::int64_t microsUntilClockChange(const LocalTime& time) {
    constexpr std::int64_t halfSecond = 500'000;
    std::int64_t intoSecond = time.microsecond;
    if (intoSecond < halfSecond) return halfSecond - intoSecond;
    bool lastSecondOfDay = time.hour == 23 && time.minute == 59 && time.second == 59;
    return (lastSecondOfDay ? 2 * halfSecond : 3 * halfSecond) - intoSecond;
}

// Writes the clock text of the local time now over the panel clock, and
// returns the reading it shows. One reading serves both the text and the
// moment of the next change, so no change can fall between the two.
LocalTime rewriteClock(Console& console, const DrillState& state) {
    LocalTime now = console.devices.clock.localTime();
    setColors(console.screen, state.colors.reverseColors);
    moveTo(console.screen, clockPlace);
    writeText(console.screen, clockText(now), false);
    return now;
}

// Shows the screen, then sleeps until input comes or something is due: the
// next change of the shown clock text, the moment the key decoder gives up
// waiting for the rest of an escape sequence (a lone ESC), or the next change
// of the note player. Between these moments an empty poll would find nothing
// new, so sleeping keeps the wait near zero processor time while the clock
// still follows every change of its text.
void sleepUntilDue(Console& console, const LocalTime& shown) {
    presentScreen(console);
    std::int64_t timeout = microsUntilClockChange(shown);
    std::int64_t now = console.devices.clock.monotonicMicros();
    for (std::optional<std::int64_t> deadline : {decoderDeadline(console.keys), playerDeadline(console)})
        if (deadline) timeout = std::min(timeout, std::max<std::int64_t>(*deadline - now, 0));
    sleepForInput(console, timeout + wakeMarginMicros);
}

// One empty poll: the clock is rewritten and the wait sleeps until due.
void idle(Console& console, const DrillState& state) { sleepUntilDue(console, rewriteClock(console, state)); }

// Draws the "F1" of the key legend in the given colors.
void drawF1(Console& console, ColorPair colors) {
    moveTo(console.screen, legendF1KeyPlace);
    setColors(console.screen, colors);
    writeText(console.screen, f1Text, false);
}

}  // namespace

// Waits for Enter or a printable key and returns it, keeping the panel clock
// current meanwhile. Other control codes, codes above 126 and extended keys
// are dropped; F1 pauses once the drill has begun; ESC abandons the wait and
// every caller for the quit screen.
KeyText waitForKey(Console& console, DrillState& state) {
    for (;;) {
        state.key = pollKey(console);
        const KeyText key = state.key;
        if (key.empty()) {
            idle(console, state);
            continue;
        }
        if (key.length == 2) {
            if (key.codes[1] == scanF1 && state.drillStarted) pauseDrill(console, state);
            continue;
        }
        std::uint8_t code = key.codes[0];
        if (code == enterCode) return key;
        if (code == escapeCode) throw QuitRequest{};
        if (code < firstPrintable || code > lastPrintable) continue;
        return key;
    }
}

// Runs one F1 pause: "F1" blinks and the panel clock keeps running until F1
// comes again; every other key, ESC and Enter among them, is consumed
// without effect. The drill's start is then moved later by the pause.
void pauseDrill(Console& console, DrillState& state) {
    markPauseStart(console, state);
    logPauseStart(state.runLog, console.devices.clock.monotonicMicros());
    drawF1(console, state.colors.blinkingReverseColors);
    showPause(console, state);
    for (;;) {
        state.key = pollKey(console);
        if (state.key.isExtended(scanF1)) break;
        if (state.key.empty()) idle(console, state);
    }
    markPauseEnd(console, state);
    logPauseEnd(state.runLog, console.devices.clock.monotonicMicros());
    showResume(console, state);
    moveStartByPause(state);
    drawF1(console, state.colors.reverseColors);
    showNewStart(console, state);
}

}  // namespace keylark
