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

// A terminal in memory: the encoder's bytes are counted at each flush.
struct MemoryTerminal {
    TerminalEncoder encoder;
    std::size_t bytes = 0;
    std::size_t flushes = 0;
};

bool openTerminal(MemoryTerminal& terminal, const char* term, benchmark::State& state) {
    std::string error;
    std::optional<TerminalCapabilities> capabilities = fakes::capabilitiesFor(term, error);
    if (!capabilities) {
        state.SkipWithError(error.c_str());
        return false;
    }
    terminal.encoder.capabilities = *capabilities;
    startTerminal(terminal.encoder);
    terminal.encoder.pending.clear();
    return true;
}

// The platform's terminal record over the encoder, counting the bytes of
// each flush instead of writing them.
TerminalDevice memoryTerminal(MemoryTerminal& terminal) {
    return encoderTerminal(terminal.encoder, [&terminal] {
        terminal.bytes += terminal.encoder.pending.size();
        terminal.encoder.pending.clear();
        ++terminal.flushes;
    });
}

void reportPerFrame(benchmark::State& state, const MemoryTerminal& terminal) {
    state.counters["bytes"] = benchmark::Counter(static_cast<double>(terminal.bytes),
                                                 benchmark::Counter::kAvgIterations);
    state.counters["flushes"] = benchmark::Counter(static_cast<double>(terminal.flushes),
                                                   benchmark::Counter::kAvgIterations);
}

// The drill's frames on a terminal type, each frame's bytes counted.
void terminalFrames(benchmark::State& state, const char* term, bench::FrameChange change) {
    MemoryTerminal terminal;
    if (!openTerminal(terminal, term, state)) return;
    TerminalDevice output = memoryTerminal(terminal);
    bench::renderFrames(state, output, change, [&terminal] {
        terminal.bytes = 0;
        terminal.flushes = 0;
    });
    reportPerFrame(state, terminal);
}

// One typed key: its echo, the cursor mark, the keystroke count and, for a
// wrong key, the error count.
void terminalKeystrokeFrame(benchmark::State& state, const char* term, bool wrong) {
    terminalFrames(state, term, wrong ? bench::FrameChange::WrongKey : bench::FrameChange::RightKey);
}
BENCHMARK_CAPTURE(terminalKeystrokeFrame, rightKeyXterm256color, "xterm-256color", false);
BENCHMARK_CAPTURE(terminalKeystrokeFrame, wrongKeyXterm256color, "xterm-256color", true);
BENCHMARK_CAPTURE(terminalKeystrokeFrame, rightKeyVt100, "vt100", false);
BENCHMARK_CAPTURE(terminalKeystrokeFrame, wrongKeyVt100, "vt100", true);

// An empty key poll: the same clock text at the same place again.
void terminalClockFrame(benchmark::State& state, const char* term) {
    terminalFrames(state, term, bench::FrameChange::SameClock);
}
BENCHMARK_CAPTURE(terminalClockFrame, xterm256color, "xterm-256color");

}  // namespace
}  // namespace keylark
