// The screen changes the benchmarks measure, written as the drill writes
// them: the drill screen shown once, one typed key, the clock rewrite of an
// empty key poll, which changes nothing, and the clock's turn to its next
// second, the one change of an idle second.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <string_view>

#include "console/number_text.hpp"
#include "console/screen_renderer.hpp"
#include "console/text_screen.hpp"

namespace keylark::bench {

// The drill's frame, shown once so that the measured frames are changes: the
// lesson line, the counters of the status panel and the clock.
inline void showDrillScreen(TextScreen& screen, ShownScreen& shown, TerminalDevice& terminal) {
    resetScreen(screen);
    moveTo(screen, 1, 1, false);
    setColors(screen, 15, 0);
    moveTo(screen, 14, 20);
    writeText(screen, "the quick brown fox jumps over the lazy dog", false);
    setColors(screen, 0, 7);
    moveTo(screen, 22, 1);
    writeText(screen, "Keystrokes     0", false);
    moveTo(screen, 23, 1);
    writeText(screen, "Errors         0", false);
    moveTo(screen, 22, 37);
    writeText(screen, "09:05:07", false);
    renderScreen(screen, shown, terminal);
}

// The counters and the place of the next key, along row 16.
struct TypedKeys {
    float keystrokes = 0;
    float errors = 0;
    int column = 20;
};

// One typed key in the drill's order: its echo on row 16 (bright, or
// blinking reverse when wrong), for a wrong key the error count at row 23,
// the cursor mark after the echo, then the keystroke count at row 22.
inline void typeKey(TextScreen& screen, TypedKeys& keys, bool wrong) {
    char typed = static_cast<char>('a' + static_cast<int>(keys.keystrokes) % 26);
    setColors(screen, wrong ? 16 : 15, wrong ? 7 : 0);
    moveTo(screen, 16, keys.column);
    writeText(screen, std::string_view(&typed, 1), false);
    if (wrong) {
        keys.errors = keys.errors + 1;
        setColors(screen, 0, 7);
        moveTo(screen, 23, 11);
        writeField(screen, formatField(countTemplate, keys.errors), true);
    }
    setColors(screen, 15, 0);
    moveTo(screen, 16, keys.column + 1);
    writeText(screen, "_", true);
    keys.keystrokes = keys.keystrokes + 1;
    setColors(screen, 0, 7);
    moveTo(screen, 22, 11);
    writeField(screen, formatField(countTemplate, keys.keystrokes), true);
    keys.column = keys.column < 62 ? keys.column + 1 : 20;
}

// An empty key poll: the same clock text at the same place again.
inline void rewriteSameClock(TextScreen& screen) {
    setColors(screen, 0, 7);
    moveTo(screen, 22, 37);
    writeText(screen, "09:05:07", false);
}

// The clock at its next second: the seconds digits turn, and each minute
// the minutes with them, as the panel clock does while the drill waits.
inline void rewriteNextSecond(TextScreen& screen, int& secondOfHour) {
    secondOfHour = (secondOfHour + 1) % 3600;
    std::string text = "09:00:00";
    text[3] = static_cast<char>('0' + secondOfHour / 600);
    text[4] = static_cast<char>('0' + secondOfHour / 60 % 10);
    text[6] = static_cast<char>('0' + secondOfHour % 60 / 10);
    text[7] = static_cast<char>('0' + secondOfHour % 10);
    setColors(screen, 0, 7);
    moveTo(screen, 22, 37);
    writeText(screen, text, false);
}

// What each measured frame changes on the screen.
enum class FrameChange { RightKey, WrongKey, SameClock, NextSecond };

// Shows the drill screen once on the terminal, calls startCounting, then in
// every iteration of the benchmark makes the change and renders the frame.
inline void renderFrames(benchmark::State& state, TerminalDevice& terminal, FrameChange change,
                         const std::function<void()>& startCounting) {
    TextScreen screen;
    ShownScreen shown;
    showDrillScreen(screen, shown, terminal);
    startCounting();
    TypedKeys keys;
    int secondOfHour = 5 * 60 + 7;
    for (auto _ : state) {
        if (change == FrameChange::SameClock)
            rewriteSameClock(screen);
        else if (change == FrameChange::NextSecond)
            rewriteNextSecond(screen, secondOfHour);
        else
            typeKey(screen, keys, change == FrameChange::WrongKey);
        renderScreen(screen, shown, terminal);
    }
}

}  // namespace keylark::bench
