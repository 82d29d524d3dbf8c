#include "measure.hpp"

#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

namespace keylark::bench {

namespace {

using e2e::PtyTerminal;

// Keys are written at least this far apart.
constexpr Nanos keyPacing = 5 * nanosPerMilli;
// An answer to a key is complete once the output has been quiet this long.
constexpr Nanos answerQuiet = 2 * nanosPerMilli;

// Deadlines: failure guards only, never timings.
constexpr Nanos startDeadline = 5 * nanosPerSecond;
constexpr Nanos screenDeadline = 2 * nanosPerSecond;
constexpr Nanos answerDeadline = 1 * nanosPerSecond;
constexpr Nanos exitDeadline = 3 * nanosPerSecond;

// The number in a status panel counter field ("#####," with grouping commas),
// or -1 when the field holds no number.
long counterField(const PtyTerminal& screen, int row) {
    std::string digits;
    for (char c : screen.rowText(row, 11, 16))
        if (c >= '0' && c <= '9') digits.push_back(c);
    return digits.empty() ? -1 : std::stol(digits);
}

// The first lines of what the program showed, for a report of what went wrong.
std::string screenExcerpt(const PtyTerminal& screen) {
    std::string excerpt;
    int shown = 0;
    for (int row = 1; row <= 25 && shown < 3; ++row) {
        std::string text = trimmed(screen.rowText(row));
        if (text.empty()) continue;
        excerpt += (shown++ ? " / " : "") + text;
    }
    return excerpt.empty() ? "nothing" : "\"" + excerpt + "\"";
}

// A share of one core over a span, in percent.
double cpuPercent(const ProcessSample& before, const ProcessSample& after, double elapsedSeconds) {
    return static_cast<double>(after.cpuNs - before.cpuNs) / (elapsedSeconds * nanosPerSecond) * 100.0;
}

// Watches the waiting program, and the clock floor when it runs, for the
// given seconds. The window starts a quarter of a second past a whole second
// of the wall clock, so that a whole number of seconds holds a whole number
// of the clock's changes.
IdleFigures measureIdle(Session& session, Session* floor, double seconds) {
    IdleFigures figures;
    sleepUntilPhase(250 * nanosPerMilli);
    // Output that came while sleeping belongs before the window.
    drainOutput(session);
    ProcessSample before = sampleProcess(processId(session));
    ProcessSample floorBefore = floor ? sampleProcess(processId(*floor)) : ProcessSample{};
    long long bytesBefore = session.totalBytes;
    long long burstsBefore = session.bursts;
    Nanos start = monotonicNanos();
    Nanos end = start + static_cast<Nanos>(seconds * nanosPerSecond);
    session.capture = &figures.output;
    for (Nanos now = start; now < end; now = monotonicNanos())
        if (readOnce(session, end - now) < 0) break;
    session.capture = nullptr;
    if (!screen(session).running()) return figures;
    ProcessSample after = sampleProcess(processId(session));
    ProcessSample floorAfter = floor ? sampleProcess(processId(*floor)) : ProcessSample{};
    double elapsed = static_cast<double>(monotonicNanos() - start) / nanosPerSecond;
    if (floor) drainOutput(*floor);
    if (!before.ok || !after.ok || elapsed <= 0) return figures;
    figures.cpuPercent = cpuPercent(before, after, elapsed);
    figures.bytesPerSecond = static_cast<double>(session.totalBytes - bytesBefore) / elapsed;
    figures.burstsPerSecond = static_cast<double>(session.bursts - burstsBefore) / elapsed;
    figures.wakeupsPerSecond = static_cast<double>(after.contextSwitches - before.contextSwitches) / elapsed;
    if (floorBefore.ok && floorAfter.ok) {
        figures.floorCpuPercent = cpuPercent(floorBefore, floorAfter, elapsed);
        figures.floorWakeupsPerSecond = static_cast<double>(floorAfter.contextSwitches - floorBefore.contextSwitches) /
            elapsed;
    }
    return figures;
}

// Writes one key and takes the answer until it goes quiet.
void takeAnswer(Session& session, char key, Nanos& nextKeyAt, KeyAnswer& answer) {
    long long bytesBefore = session.totalBytes;
    long bellsBefore = screen(session).bells();
    session.firstReadNs = -1;
    Nanos written = monotonicNanos();
    nextKeyAt = written + keyPacing;
    sendBytes(session, std::string(1, key));
    Nanos deadline = written + answerDeadline;
    while (session.totalBytes == bytesBefore) {
        Nanos left = deadline - monotonicNanos();
        if (left <= 0 || readOnce(session, left) < 0) return;
    }
    answer.answered = true;
    answer.latencyMicros = static_cast<double>(session.firstReadNs - written) / nanosPerMicro;
    waitForQuiet(session, answerQuiet, written + answerDeadline);
    answer.bytes = session.totalBytes - bytesBefore;
    answer.bells = screen(session).bells() - bellsBefore;
}

// Writes one key and takes the whole answer, paced and kept clear of the
// panel clock's changes.
KeyAnswer measureKey(Session& session, char key, Nanos& nextKeyAt) {
    KeyAnswer answer;
    sleepFor(nextKeyAt - monotonicNanos());
    avoidClockChange();
    drainOutput(session);
    session.capture = &answer.output;
    takeAnswer(session, key, nextKeyAt, answer);
    session.capture = nullptr;
    return answer;
}

// The lesson line being typed, as the screen shows it, and the next place.
struct LinePlace {
    std::string text;
    size_t next = 0;
};

// A printable key that differs from the expected character.
char wrongKeyFor(char expected) { return expected == '#' ? '%' : '#'; }

// Ends the current line with Enter and takes the next lesson line from the
// screen; false when it does not appear.
bool startNextLine(Session& session, LinePlace& place) {
    sendBytes(session, "\r");
    if (!waitForScreen(session, freshLineShown, monotonicNanos() + screenDeadline)) return false;
    waitForQuiet(session, 20 * nanosPerMilli, monotonicNanos() + screenDeadline);
    place.text = lessonLineText(screen(session));
    place.next = 0;
    return !place.text.empty();
}

// Starts one of the floor programs (raw_echo, clock_floor) and waits for its
// "ready"; false, with a note, when it cannot be measured.
bool startFloor(const std::string& path, const std::string& what, const std::string& workDirectory, Session& floor,
                RunFigures& figures) {
    if (access(path.c_str(), X_OK) != 0) {
        figures.notes.push_back(what + " not measured: cannot run " + path);
        return false;
    }
    startSession(floor, path, workDirectory);
    auto ready = [](const PtyTerminal& screen) { return screen.rowText(1, 1, 5) == "ready"; };
    if (!waitForScreen(floor, ready, floor.spawnNs + startDeadline)) {
        figures.notes.push_back(what + " not measured: " + path + " did not start");
        return false;
    }
    waitForQuiet(floor, 20 * nanosPerMilli, monotonicNanos() + screenDeadline);
    return true;
}

// Ends a floor program with Ctrl-D.
void endFloor(Session& floor) {
    sendBytes(floor, "\x04");
    waitForExit(floor, monotonicNanos() + exitDeadline);
}

// Types right and wrong keys in turn, keysPerKind of each, moving on to the
// next lesson line with Enter whenever a line is used up. After each of
// keylark's answers one key goes to raw_echo (when it runs), so the floor is
// measured side by side with keylark, under the same load of the machine.
void measureKeys(Session& session, Session* echo, LinePlace& place, int keysPerKind, RunFigures& figures, long& typed,
                 long& wrong) {
    Nanos nextKeyAt = monotonicNanos();
    Nanos nextEchoAt = nextKeyAt;
    int unanswered = 0;
    while (static_cast<int>(figures.wrongKeys.size()) < keysPerKind && unanswered < 10) {
        if (place.next >= place.text.size() && !startNextLine(session, place)) {
            figures.notes.push_back("the next lesson line did not appear");
            return;
        }
        bool right = figures.rightKeys.size() <= figures.wrongKeys.size();
        char expected = place.text[place.next++];
        KeyAnswer answer = measureKey(session, right ? expected : wrongKeyFor(expected), nextKeyAt);
        ++typed;
        if (!right) ++wrong;
        if (!answer.answered) ++unanswered;
        (right ? figures.rightKeys : figures.wrongKeys).push_back(std::move(answer));
        if (echo) {
            figures.echoKeys.push_back(measureKey(*echo, static_cast<char>('a' + typed % 26), nextEchoAt));
            if (!figures.echoKeys.back().answered) {
                figures.notes.push_back("raw_echo stopped answering");
                echo = nullptr;
            }
        }
    }
    if (unanswered >= 10) figures.notes.push_back("keys stopped being answered");
}

// keylark and clock_floor share one processor while they are watched, and
// this tool keeps off it meanwhile. Two programs that wake on processors of
// their own differ by a fifth or more from one ten-second window to the next
// on a busy machine; on one processor their costs move together. Their wakes
// are half a second apart (keylark's clock turns at half seconds, the
// floor's at whole seconds), so neither waits for the other; this tool,
// which reads keylark's output as it comes but not the floor's, would wake
// beside keylark alone. The processor is one this tool is not on now, picked
// by keylark's process id so that tools measuring side by side spread over
// the machine. Afterwards keylark and this tool may run anywhere again.
class SharedProcessor {
public:
    SharedProcessor(pid_t keylark, pid_t floor, RunFigures& figures) : keylark_(keylark) {
        if (sched_getaffinity(0, sizeof allowed_, &allowed_) != 0 || CPU_COUNT(&allowed_) < 2) return;
        int here = sched_getcpu();
        std::vector<int> candidates;
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &allowed_) && cpu != here) candidates.push_back(cpu);
        int shared = candidates[static_cast<size_t>(keylark) % candidates.size()];
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(shared, &one);
        cpu_set_t others = allowed_;
        CPU_CLR(shared, &others);
        pinned_ = true;
        if (!setProcessors(keylark, one) || !setProcessors(floor, one) ||
            sched_setaffinity(0, sizeof others, &others) != 0)
            figures.notes.push_back("keylark and the clock floor could not be given a processor of their own");
    }
    ~SharedProcessor() {
        if (!pinned_) return;
        setProcessors(keylark_, allowed_);
        sched_setaffinity(0, sizeof allowed_, &allowed_);
    }
    SharedProcessor(const SharedProcessor&) = delete;
    SharedProcessor& operator=(const SharedProcessor&) = delete;

private:
    pid_t keylark_;
    cpu_set_t allowed_{};
    bool pinned_ = false;
};

// The idle windows: at the begin prompt, then after Enter and three right
// keys of the first line ("mid-line"), each beside clock_floor on the same
// processor.
void measureIdleWindows(const Options& options, const std::string& lessonDirectory, Session& session, LinePlace& place,
                        long& typed, RunFigures& figures) {
    Session floor;
    bool floorRuns = startFloor(options.floorBinary, "clock floor", lessonDirectory, floor, figures);
    std::optional<SharedProcessor> shared;
    if (floorRuns) shared.emplace(processId(session), processId(floor), figures);
    waitForQuiet(session, 200 * nanosPerMilli, monotonicNanos() + screenDeadline);
    figures.promptIdle = measureIdle(session, floorRuns ? &floor : nullptr, options.idleSeconds);
    if (!startNextLine(session, place)) {
        figures.notes.push_back("no lesson line after Enter at the begin prompt");
    } else {
        Nanos nextKeyAt = monotonicNanos();
        for (int i = 0; i < 3 && place.next < place.text.size(); ++i, ++typed)
            measureKey(session, place.text[place.next++], nextKeyAt);
        waitForQuiet(session, 200 * nanosPerMilli, monotonicNanos() + screenDeadline);
        figures.lineIdle = measureIdle(session, floorRuns ? &floor : nullptr, options.idleSeconds);
    }
    shared.reset();
    if (floorRuns) endFloor(floor);
}

// Ends keylark the way a learner does: ESC, then Enter on the farewell screen.
void endKeylark(Session& session, RunFigures& figures) {
    sendBytes(session, "\x1b");
    if (!waitForScreen(session, farewellShown, monotonicNanos() + exitDeadline))
        figures.notes.push_back("no farewell screen after ESC");
    sendBytes(session, "\r");
    figures.endedCleanly = waitForExit(session, monotonicNanos() + exitDeadline);
    const e2e::ExitStatus& status = screen(session).exitStatus();
    if (!figures.endedCleanly)
        figures.notes.push_back("keylark did not end within 3 s of Enter and was killed");
    else if (!status.exited || status.code != 0)
        figures.notes.push_back("keylark ended with " + exitText(session));
}

// A run of its own for the paste: the drill begun, the paste offered, the
// memory read, the program killed (the rest of the paste would keep it busy
// for hours, and ESC waits behind it).
PasteFigures measurePaste(const Options& options, const std::string& lessonDirectory, RunFigures& figures) {
    constexpr std::size_t pasteBytes = 100u << 20;
    constexpr Nanos pasteSpan = 3 * nanosPerSecond;
    PasteFigures paste;
    Session session;
    startSession(session, options.binary, lessonDirectory);
    LinePlace place;
    if (!waitForScreen(session, beginPromptShown, session.spawnNs + startDeadline) || !startNextLine(session, place)) {
        figures.notes.push_back("the paste run showed no lesson line");
    } else {
        const std::string wrongKeys(pasteBytes, '#');
        paste.takenMiB = static_cast<double>(pasteFor(session, wrongKeys, pasteSpan)) / (1u << 20);
        paste.peakKiB = memoryKiB(processId(session), "VmHWM:");
        paste.anonymousKiB = memoryKiB(processId(session), "RssAnon:");
    }
    waitForExit(session, monotonicNanos());
    return paste;
}

// The memory figures of a process at this moment.
MemoryFigures readMemory(pid_t pid) {
    MemoryFigures memory;
    memory.peakKiB = memoryKiB(pid, "VmHWM:");
    memory.anonymousKiB = memoryKiB(pid, "RssAnon:");
    memory.residentKiB = mappedMemoryKiB(pid, "Rss:");
    memory.proportionalKiB = mappedMemoryKiB(pid, "Pss:");
    memory.privateDirtyKiB = mappedMemoryKiB(pid, "Private_Dirty:");
    memory.privateKiB = mappedMemoryKiB(pid, "Private_Clean:") + memory.privateDirtyKiB;
    return memory;
}

// Starts a program and times it from the spawn to the end of the burst of
// output in which its first screen became complete; then ends it with the
// given bytes, or with SIGTERM when there are none. The wall time is NaN when
// the screen never came.
StartTime timeStart(const std::string& path, const std::string& workDirectory,
                    const std::function<bool(const PtyTerminal&)>& complete, std::string_view endBytes) {
    Session session;
    startSession(session, path, workDirectory);
    StartTime time;
    if (waitForScreen(session, complete, session.spawnNs + startDeadline) &&
        waitForQuiet(session, burstGap, monotonicNanos() + screenDeadline)) {
        time.wallMs = static_cast<double>(session.lastReadNs - session.spawnNs) / nanosPerMilli;
        ProcessSample sample = sampleProcess(processId(session));
        if (sample.ok) time.cpuMs = static_cast<double>(sample.cpuNs) / nanosPerMilli;
        long long faults = minorFaults(processId(session));
        if (faults >= 0) time.minorFaults = static_cast<double>(faults);
    }
    if (endBytes.empty())
        session.terminal->signal(SIGTERM);
    else
        sendBytes(session, endBytes);
    waitForExit(session, monotonicNanos() + exitDeadline);
    return time;
}

// Starts keylark and raw_echo in turn, each once a pair, the one that goes
// first changing from pair to pair, so that both meet the machine in the
// same state. raw_echo's start is the floor: the loader, libc and a first
// write to the terminal, with nothing of keylark's own.
void measureStarts(const Options& options, const std::string& lessonDirectory, RunFigures& figures) {
    if (access(options.echoBinary.c_str(), X_OK) != 0) {
        figures.notes.push_back("start-up floor not measured: cannot run " + options.echoBinary);
        return;
    }
    auto ready = [](const PtyTerminal& screen) { return screen.rowText(1, 1, 5) == "ready"; };
    for (int pair = 0; pair < options.startsPerRun; ++pair) {
        StartPair times;
        for (int turn = 0; turn < 2; ++turn) {
            if ((turn == 0) == (pair % 2 == 0))
                times.keylark = timeStart(options.binary, lessonDirectory, beginPromptShown, {});
            else
                times.floor = timeStart(options.echoBinary, lessonDirectory, ready, "\x04");
        }
        figures.starts.push_back(times);
    }
}

}  // namespace

bool beginPromptShown(const PtyTerminal& screen) {
    return screen.rowText(1, 38, 79) == " KEYLARK TRAINER - a line-at-a-time drill " &&
        screen.rowText(13, 33, 36) == "Hit " && screen.rowText(13, 40, 48) == " to Begin" &&
        trimmed(screen.rowText(13, 37, 39)).size() >= 3 && screen.rowText(20, 1, 4) == "Hit " &&
        screen.rowText(22, 1, 10) == "Keystrokes" && screen.rowText(23, 1, 6) == "Errors";
}

bool freshLineShown(const PtyTerminal& screen) {
    return !lessonLineText(screen).empty() && trimmed(screen.rowText(16)) == "_";
}

std::string lessonLineText(const PtyTerminal& screen) { return trimmed(screen.rowText(14)); }

std::string trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool farewellShown(const PtyTerminal& screen) { return screen.rowText(19, 62, 64) == "HIT"; }

RunFigures runKeylark(const Options& options, const std::string& lessonDirectory) {
    RunFigures figures;
    Session session;
    startSession(session, options.binary, lessonDirectory);
    bool shown = waitForScreen(session, beginPromptShown, session.spawnNs + startDeadline);
    if (session.firstReadNs >= 0)
        figures.firstByteMs = static_cast<double>(session.firstReadNs - session.spawnNs) / nanosPerMilli;
    if (!shown) {
        // A program still running without its prompt is stopped here.
        waitForExit(session, monotonicNanos());
        figures.notes.push_back("no begin prompt within 5 s; keylark showed " + screenExcerpt(screen(session)) + " (" +
                                exitText(session) + ")");
        return figures;
    }
    figures.promptShown = true;
    // The frame has settled when its burst of output ends.
    waitForQuiet(session, burstGap, monotonicNanos() + screenDeadline);
    figures.firstFrameMs = static_cast<double>(session.lastReadNs - session.spawnNs) / nanosPerMilli;

    LinePlace place;
    long typed = 0;
    long wrong = 0;
    measureIdleWindows(options, lessonDirectory, session, place, typed, figures);
    if (!place.text.empty()) {
        Session echo;
        bool echoRuns = startFloor(options.echoBinary, "echo floor", lessonDirectory, echo, figures);
        measureKeys(session, echoRuns ? &echo : nullptr, place, options.keysPerKind, figures, typed, wrong);
        if (echoRuns) {
            figures.echoPeakKiB = memoryKiB(processId(echo), "VmHWM:");
            endFloor(echo);
        }
        waitForQuiet(session, 20 * nanosPerMilli, monotonicNanos() + screenDeadline);
        long keystrokes = counterField(screen(session), 22);
        long errors = counterField(screen(session), 23);
        if (keystrokes != typed || errors != wrong)
            figures.notes.push_back("the status panel counts " + std::to_string(keystrokes) + " keystrokes and " +
                                    std::to_string(errors) + " errors, but " + std::to_string(typed) + " and " +
                                    std::to_string(wrong) + " were typed");
    }
    figures.memory = readMemory(processId(session));
    endKeylark(session, figures);
    figures.paste = measurePaste(options, lessonDirectory, figures);
    measureStarts(options, lessonDirectory, figures);
    return figures;
}

}  // namespace keylark::bench
