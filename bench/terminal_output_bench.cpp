// What one frame costs on the way to the terminal: the screen model, the
// renderer and the terminfo encoder together, writing into memory. Besides
// the time, each benchmark reports the bytes of terminal output per frame:
// the keystroke of a right key, that of a wrong key, and the clock rewrite of
// an empty key poll, which must cost no bytes at all.
#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

#include "console/number_text.hpp"
#include "console/screen_renderer.hpp"
#include "console/terminal_output.hpp"
#include "console/text_screen.hpp"

namespace keylark {
namespace {

// A terminal in memory: the encoder's output is counted at each flush.
struct MemoryTerminal {
    TerminalOutput output;
    std::size_t bytes = 0;
    std::size_t flushes = 0;
};

bool openTerminal(MemoryTerminal& terminal, const char* term, benchmark::State& state) {
    int devNull = open("/dev/null", O_RDWR);
    std::string error;
    bool loaded = loadTerminfo(term, devNull, error);
    close(devNull);
    if (!loaded) {
        state.SkipWithError(error.c_str());
        return false;
    }
    terminal.output.capabilities = readCapabilities(areaRows, areaColumns, true);
    startTerminalOutput(terminal.output);
    terminal.output.pending.clear();
    return true;
}

Platform memoryPlatform(MemoryTerminal& terminal) {
    Platform platform;
    platform.drawRun = [&terminal](int row, int column, std::span<const Cell> cells) {
        drawCells(terminal.output, row, column, cells);
    };
    platform.placeCursor = [&terminal](bool visible, int row, int column) {
        placeTerminalCursor(terminal.output, visible, row, column);
    };
    platform.flush = [&terminal] {
        finishFrame(terminal.output);
        terminal.bytes += terminal.output.pending.size();
        terminal.output.pending.clear();
        ++terminal.flushes;
    };
    return platform;
}

// The drill's frame, shown once so that the measured frames are changes:
// the status panel with the counters and the clock, the lesson line.
void showDrillScreen(TextScreen& screen, ShownScreen& shown, Platform& platform, MemoryTerminal& terminal) {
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
    renderScreen(screen, shown, platform);
    terminal.bytes = 0;
    terminal.flushes = 0;
}

void reportPerFrame(benchmark::State& state, const MemoryTerminal& terminal) {
    state.counters["bytes"] = benchmark::Counter(static_cast<double>(terminal.bytes), benchmark::Counter::kAvgIterations);
    state.counters["flushes"] = benchmark::Counter(static_cast<double>(terminal.flushes), benchmark::Counter::kAvgIterations);
}

// One typed key: its echo on row 16 (bright, or blinking reverse when wrong),
// the cursor mark after it, the keystroke count at row 22, column 11 and,
// for a wrong key, the error count at row 23, column 11.
void terminalKeystrokeFrame(benchmark::State& state, const char* term, bool wrong) {
    MemoryTerminal terminal;
    if (!openTerminal(terminal, term, state)) return;
    Platform platform = memoryPlatform(terminal);
    TextScreen screen;
    ShownScreen shown;
    showDrillScreen(screen, shown, platform, terminal);
    float keystrokes = 0;
    float errors = 0;
    int column = 20;
    for (auto _ : state) {
        char typed = static_cast<char>('a' + static_cast<int>(keystrokes) % 26);
        if (wrong)
            setColors(screen, 16, 7);
        else
            setColors(screen, 15, 0);
        moveTo(screen, 16, column);
        writeText(screen, std::string_view(&typed, 1), false);
        setColors(screen, 15, 0);
        writeText(screen, "_", false);
        keystrokes = keystrokes + 1;
        setColors(screen, 0, 7);
        moveTo(screen, 22, 11);
        writeField(screen, formatField(countTemplate, keystrokes), false);
        if (wrong) {
            errors = errors + 1;
            moveTo(screen, 23, 11);
            writeField(screen, formatField(countTemplate, errors), false);
        }
        renderScreen(screen, shown, platform);
        column = column < 62 ? column + 1 : 20;
    }
    reportPerFrame(state, terminal);
}
BENCHMARK_CAPTURE(terminalKeystrokeFrame, rightKeyXterm256color, "xterm-256color", false);
BENCHMARK_CAPTURE(terminalKeystrokeFrame, wrongKeyXterm256color, "xterm-256color", true);
BENCHMARK_CAPTURE(terminalKeystrokeFrame, rightKeyVt100, "vt100", false);
BENCHMARK_CAPTURE(terminalKeystrokeFrame, wrongKeyVt100, "vt100", true);

// An empty key poll: the same clock text at the same place again.
void terminalClockFrame(benchmark::State& state, const char* term) {
    MemoryTerminal terminal;
    if (!openTerminal(terminal, term, state)) return;
    Platform platform = memoryPlatform(terminal);
    TextScreen screen;
    ShownScreen shown;
    showDrillScreen(screen, shown, platform, terminal);
    for (auto _ : state) {
        setColors(screen, 0, 7);
        moveTo(screen, 22, 37);
        writeText(screen, "09:05:07", false);
        renderScreen(screen, shown, platform);
    }
    reportPerFrame(state, terminal);
}
BENCHMARK_CAPTURE(terminalClockFrame, xterm256color, "xterm-256color");

}  // namespace
}  // namespace keylark
