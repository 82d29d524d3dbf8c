// What one frame costs the screen model and the renderer: the changes of one
// keystroke, the clock rewrite of an empty key poll that changes nothing, and
// the clock's turn to the next second while the drill waits.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <span>

#include "drill_frames.hpp"

namespace keylark {
namespace {

// Where the output goes: nowhere, but every run and cell is counted.
struct CountedOutput {
    std::size_t runs = 0;
    std::size_t cells = 0;
    std::size_t flushes = 0;
};

TerminalDevice countingTerminal(CountedOutput& output) {
    TerminalDevice terminal;
    terminal.drawRun = [&output](int, int, std::span<const Cell> cells) {
        ++output.runs;
        output.cells += cells.size();
    };
    terminal.placeCursor = [](bool, int, int) {};
    terminal.flush = [&output] { ++output.flushes; };
    terminal.ringBell = [] {};
    terminal.useRows = [](int) { return false; };
    requireComplete(terminal);
    return terminal;
}

void reportPerFrame(benchmark::State& state, const CountedOutput& output) {
    state.counters["cellsDrawn"] = benchmark::Counter(static_cast<double>(output.cells),
                                                      benchmark::Counter::kAvgIterations);
    state.counters["runsDrawn"] = benchmark::Counter(static_cast<double>(output.runs),
                                                     benchmark::Counter::kAvgIterations);
    state.counters["flushes"] = benchmark::Counter(static_cast<double>(output.flushes),
                                                   benchmark::Counter::kAvgIterations);
}

// One right key: its echo, the cursor mark and the keystroke count, and the
// render that shows them.
void keystrokeFrame(benchmark::State& state) {
    CountedOutput output;
    TerminalDevice terminal = countingTerminal(output);
    bench::renderFrames(state, terminal, bench::FrameChange::RightKey, [&output] { output = CountedOutput{}; });
    reportPerFrame(state, output);
}
BENCHMARK(keystrokeFrame);

// An empty key poll: the same clock text at the same place, then a render
// that must find nothing to send.
void unchangedClockFrame(benchmark::State& state) {
    CountedOutput output;
    TerminalDevice terminal = countingTerminal(output);
    bench::renderFrames(state, terminal, bench::FrameChange::SameClock, [&output] { output = CountedOutput{}; });
    reportPerFrame(state, output);
}
BENCHMARK(unchangedClockFrame);

// The one frame of an idle second: the clock turns to its next second.
void clockChangeFrame(benchmark::State& state) {
    CountedOutput output;
    TerminalDevice terminal = countingTerminal(output);
    bench::renderFrames(state, terminal, bench::FrameChange::NextSecond, [&output] { output = CountedOutput{}; });
    reportPerFrame(state, output);
}
BENCHMARK(clockChangeFrame);

}  // namespace
}  // namespace keylark
