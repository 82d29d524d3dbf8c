// What one frame costs the screen model and the renderer: the changes of one
// keystroke, and the clock rewrite of an empty key poll that changes nothing.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstddef>
#include <span>
#include <string_view>

#include "console/screen_renderer.hpp"
#include "console/text_screen.hpp"

namespace keylark {
namespace {

// Where the output goes: nowhere, but every run and cell is counted.
struct CountedOutput {
    std::size_t runs = 0;
    std::size_t cells = 0;
    std::size_t flushes = 0;
};

Platform countingPlatform(CountedOutput& output) {
    Platform platform;
    platform.drawRun = [&output](int, int, std::span<const Cell> cells) {
        ++output.runs;
        output.cells += cells.size();
    };
    platform.placeCursor = [](bool, int, int) {};
    platform.flush = [&output] { ++output.flushes; };
    return platform;
}

// The keystroke count as the status panel shows it: five places and a comma.
std::string_view keystrokeField(char (&buffer)[7], int count) {
    char digits[6];
    auto end = std::to_chars(digits, digits + 5, count % 100000).ptr;
    int length = static_cast<int>(end - digits);
    for (int i = 0; i < 5 - length; ++i) buffer[i] = ' ';
    for (int i = 0; i < length; ++i) buffer[5 - length + i] = digits[i];
    buffer[5] = ',';
    return {buffer, 6};
}

// A screen already shown once, so that the measured frames are the changes.
void showFirstFrame(TextScreen& screen, ShownScreen& shown, Platform& platform, CountedOutput& output) {
    resetScreen(screen);
    setColors(screen, 0, 7);
    moveTo(screen, 22, 1);
    writeText(screen, "KEYSTROKES:", false);
    moveTo(screen, 22, 37);
    writeText(screen, "09:05:07", false);
    renderScreen(screen, shown, platform);
    output = CountedOutput{};
}

void reportPerFrame(benchmark::State& state, const CountedOutput& output) {
    state.counters["cellsDrawn"] = benchmark::Counter(static_cast<double>(output.cells), benchmark::Counter::kAvgIterations);
    state.counters["runsDrawn"] = benchmark::Counter(static_cast<double>(output.runs), benchmark::Counter::kAvgIterations);
    state.counters["flushes"] = benchmark::Counter(static_cast<double>(output.flushes), benchmark::Counter::kAvgIterations);
}

// One right key: its echo on row 16, the cursor mark after it, the keystroke
// count at row 22, column 11, and the render that shows them.
void keystrokeFrame(benchmark::State& state) {
    CountedOutput output;
    Platform platform = countingPlatform(output);
    TextScreen screen;
    ShownScreen shown;
    showFirstFrame(screen, shown, platform, output);
    char field[7];
    int keystrokes = 0;
    int column = 1;
    for (auto _ : state) {
        char typed = static_cast<char>('a' + keystrokes % 26);
        setColors(screen, 15, 0);
        moveTo(screen, 16, column);
        writeText(screen, std::string_view(&typed, 1), false);
        moveTo(screen, 16, column + 1);
        writeText(screen, "_", true);
        ++keystrokes;
        setColors(screen, 0, 7);
        moveTo(screen, 22, 11);
        writeField(screen, keystrokeField(field, keystrokes), true);
        renderScreen(screen, shown, platform);
        column = column % 78 + 1;
    }
    reportPerFrame(state, output);
}
BENCHMARK(keystrokeFrame);

// An empty key poll: the same clock text at the same place, then a render
// that must find nothing to send.
void unchangedClockFrame(benchmark::State& state) {
    CountedOutput output;
    Platform platform = countingPlatform(output);
    TextScreen screen;
    ShownScreen shown;
    showFirstFrame(screen, shown, platform, output);
    for (auto _ : state) {
        setColors(screen, 0, 7);
        moveTo(screen, 22, 37);
        writeText(screen, "09:05:07", false);
        renderScreen(screen, shown, platform);
    }
    reportPerFrame(state, output);
}
BENCHMARK(unchangedClockFrame);

}  // namespace
}  // namespace keylark
