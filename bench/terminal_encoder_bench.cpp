// What one frame costs on the way to the terminal: the screen model, the
// renderer and the terminfo encoder together, writing into memory. Besides
// the time, each benchmark reports the bytes of terminal output per frame:
// the keystroke of a right key, that of a wrong key, and the clock rewrite of
// an empty key poll, which must cost no bytes at all.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <optional>
#include <string>

#include "drill_frames.hpp"
#include "fakes/terminfo_entries.hpp"
#include "platform/terminal_encoder.hpp"

namespace keylark {
namespace {

// The drill's screen shown on a terminal in memory: the encoder's bytes are
// counted at each flush instead of written.
struct MemoryTerminal {
    TerminalEncoder encoder;
    std::size_t bytes = 0;
    std::size_t flushes = 0;
    PlatformTerminal output = encoderTerminal(encoder, [this] {
        bytes += encoder.pending.size();
        encoder.pending.clear();
        ++flushes;
    });
    TextScreen screen;
    ShownScreen shown;
};

// Opens the terminal type and shows the drill's screen on it, then forgets
// what that cost; false (the benchmark skipped) for an unknown type.
bool showDrill(MemoryTerminal& terminal, const char* term, benchmark::State& state) {
    std::string error;
    std::optional<TerminalCapabilities> capabilities = fakes::capabilitiesFor(term, error);
    if (!capabilities) {
        state.SkipWithError(error.c_str());
        return false;
    }
    terminal.encoder.capabilities = *capabilities;
    startTerminal(terminal.encoder);
    terminal.encoder.pending.clear();
    bench::showDrillScreen(terminal.screen, terminal.shown, terminal.output);
    terminal.bytes = 0;
    terminal.flushes = 0;
    return true;
}

void reportPerFrame(benchmark::State& state, const MemoryTerminal& terminal) {
    state.counters["bytes"] = benchmark::Counter(static_cast<double>(terminal.bytes), benchmark::Counter::kAvgIterations);
    state.counters["flushes"] = benchmark::Counter(static_cast<double>(terminal.flushes), benchmark::Counter::kAvgIterations);
}

// One typed key: its echo, the cursor mark, the keystroke count and, for a
// wrong key, the error count.
void terminalKeystrokeFrame(benchmark::State& state, const char* term, bool wrong) {
    MemoryTerminal terminal;
    if (!showDrill(terminal, term, state)) return;
    bench::TypedKeys keys;
    for (auto _ : state) {
        bench::typeKey(terminal.screen, keys, wrong);
        renderScreen(terminal.screen, terminal.shown, terminal.output);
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
    if (!showDrill(terminal, term, state)) return;
    for (auto _ : state) {
        bench::rewriteSameClock(terminal.screen);
        renderScreen(terminal.screen, terminal.shown, terminal.output);
    }
    reportPerFrame(state, terminal);
}
BENCHMARK_CAPTURE(terminalClockFrame, xterm256color, "xterm-256color");

}  // namespace
}  // namespace keylark
