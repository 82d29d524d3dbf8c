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

#include "platform/terminal_output.hpp"
#include "drill_frames.hpp"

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

void reportPerFrame(benchmark::State& state, const MemoryTerminal& terminal) {
    state.counters["bytes"] = benchmark::Counter(static_cast<double>(terminal.bytes), benchmark::Counter::kAvgIterations);
    state.counters["flushes"] = benchmark::Counter(static_cast<double>(terminal.flushes), benchmark::Counter::kAvgIterations);
}

// One typed key: its echo, the cursor mark, the keystroke count and, for a
// wrong key, the error count.
void terminalKeystrokeFrame(benchmark::State& state, const char* term, bool wrong) {
    MemoryTerminal terminal;
    if (!openTerminal(terminal, term, state)) return;
    Platform platform = memoryPlatform(terminal);
    TextScreen screen;
    ShownScreen shown;
    bench::showDrillScreen(screen, shown, platform);
    terminal.bytes = 0;
    terminal.flushes = 0;
    bench::TypedKeys keys;
    for (auto _ : state) {
        bench::typeKey(screen, keys, wrong);
        renderScreen(screen, shown, platform);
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
    bench::showDrillScreen(screen, shown, platform);
    terminal.bytes = 0;
    terminal.flushes = 0;
    for (auto _ : state) {
        bench::rewriteSameClock(screen);
        renderScreen(screen, shown, platform);
    }
    reportPerFrame(state, terminal);
}
BENCHMARK_CAPTURE(terminalClockFrame, xterm256color, "xterm-256color");

}  // namespace
}  // namespace keylark
