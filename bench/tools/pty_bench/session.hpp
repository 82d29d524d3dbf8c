// A program in an 80x25 pseudo-terminal as pty_bench drives it. The
// end-to-end tests' harness runs the program and reads its screen back
// through libvterm; a session adds the times of the reads of output, grouped
// into bursts, and the readings of the program's processor time, context
// switches and memory from /proc. Every wait has a deadline, so a hung or
// missing program cannot hang the tool.
#pragma once

#include <sched.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/pty_harness.hpp"

namespace keylark::bench {

using Nanos = std::int64_t;

constexpr Nanos nanosPerMicro = 1000;
constexpr Nanos nanosPerMilli = 1000 * nanosPerMicro;
constexpr Nanos nanosPerSecond = 1000 * nanosPerMilli;
constexpr double notMeasured = std::numeric_limits<double>::quiet_NaN();

// A read that follows the one before it after at least this much quiet
// starts a new burst of output.
constexpr Nanos burstGap = 1 * nanosPerMilli;

// The monotonic clock in nanoseconds.
Nanos monotonicNanos();
// Sleeps for the given span of the monotonic clock, resuming after signals.
void sleepFor(Nanos span);
// Sleeps until the wall clock stands at the given phase of its second.
void sleepUntilPhase(Nanos phase);
// Holds a key back while keylark's panel clock is about to change, so that
// the clock's output does not mix with the answer to the key.
void avoidClockChange();

// The harness reports each read to the session by its address, so a session
// stays where it was made.
struct Session {
    Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    std::unique_ptr<e2e::PtyTerminal> terminal;
    Nanos spawnNs = 0;  // just before the terminal was opened
    Nanos firstReadNs = -1;  // the first read since the start, or since clearFirstRead
    Nanos lastReadNs = -1;  // the latest read of output
    long long totalBytes = 0;
    long long bursts = 0;
    std::vector<std::string>* capture = nullptr;  // when set, the output read, burst by burst
};

// Starts the program at path with the arguments in a new 80x25
// pseudo-terminal, with workDirectory as its working directory.
void startSession(Session& session, const std::string& path, const std::string& workDirectory,
                  const std::vector<std::string>& arguments = {});
// The same with the terminal's options given whole (the folder of the
// history, more of the environment).
void startSession(Session& session, const std::string& path, const e2e::PtyOptions& options);
// The screen the program shows.
const e2e::PtyTerminal& screen(const Session& session);
// The program's process id.
pid_t processId(const Session& session);

// Waits up to timeout for output and takes what has come; returns the number
// of bytes read, 0 when nothing came in time, -1 once the program has ended
// and all of its output is read.
long long readOnce(Session& session, Nanos timeout);
// Reads output until the screen satisfies the condition; false when the
// deadline passes or the program ends first.
bool waitForScreen(Session& session, const std::function<bool(const e2e::PtyTerminal&)>& condition, Nanos deadline);
// Takes the output that is already waiting, for at most 100 ms.
void drainOutput(Session& session);
// Reads output until none has come for the quiet span; false when the
// deadline passes first.
bool waitForQuiet(Session& session, Nanos quiet, Nanos deadline);
// Types bytes at the program's terminal.
void sendBytes(Session& session, std::string_view bytes);
// Pastes bytes for at most span: types what the terminal takes, reading the
// program's output between times, until every byte is taken or the span has
// passed. Returns how many bytes the terminal took.
long long pasteFor(Session& session, std::string_view bytes, Nanos span);
// Waits for the program to end, reading its output meanwhile; kills it when
// the deadline passes. Returns true when it ended by itself.
bool waitForExit(Session& session, Nanos deadline);
// How the program ended, in words.
std::string exitText(const Session& session);

struct ProcessSample {
    bool ok = false;
    Nanos cpuNs = 0;  // time on a processor, every thread
    long long contextSwitches = 0;  // voluntary and involuntary, every thread
};

// Sums the processor time and context switches of every thread of a process.
ProcessSample sampleProcess(pid_t pid);
// The minor page faults of every thread of a process so far, or -1.
long long minorFaults(pid_t pid);
// Lets every thread of a process run only on the given processors; false
// when any of them could not be moved.
bool setProcessors(pid_t pid, const cpu_set_t& processors);
// A memory figure of /proc/PID/status in KiB (such as "VmHWM:"), or NaN.
double memoryKiB(pid_t pid, const std::string& label);
// A memory figure of /proc/PID/smaps_rollup in KiB (such as "Pss:"), the sum
// over every mapping of the process, or NaN.
double mappedMemoryKiB(pid_t pid, const std::string& label);

}  // namespace keylark::bench
