#include "session.hpp"

#include <dirent.h>
#include <sched.h>
#include <signal.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace keylark::bench {

namespace {

// Nanoseconds since the last whole second of the wall clock; keylark's panel
// clock, rounded to the second, changes at half seconds, the clock floor at
// whole seconds.
Nanos wallClockPhase() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_nsec;
}

// Notes the time of a read of output and whether it starts a burst.
void noteRead(Session& session, std::string_view bytes) {
    Nanos now = monotonicNanos();
    bool newBurst = session.lastReadNs < 0 || now - session.lastReadNs >= burstGap;
    if (newBurst) ++session.bursts;
    if (session.capture) {
        if (newBurst || session.capture->empty()) session.capture->emplace_back();
        session.capture->back().append(bytes);
    }
    if (session.firstReadNs < 0) session.firstReadNs = now;
    session.lastReadNs = now;
    session.totalBytes += static_cast<long long>(bytes.size());
}

// The first line of a /proc file that starts with the label, after it.
std::string procField(const std::string& path, const std::string& label) {
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line))
        if (line.compare(0, label.size(), label) == 0) return line.substr(label.size());
    return {};
}

}  // namespace

Nanos monotonicNanos() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<Nanos>(now.tv_sec) * nanosPerSecond + now.tv_nsec;
}

void sleepFor(Nanos span) {
    if (span <= 0) return;
    Nanos until = monotonicNanos() + span;
    timespec when{static_cast<time_t>(until / nanosPerSecond), static_cast<long>(until % nanosPerSecond)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &when, nullptr) == EINTR) {}
}

void sleepUntilPhase(Nanos phase) {
    Nanos wait = phase - wallClockPhase();
    if (wait < 0) wait += nanosPerSecond;
    sleepFor(wait);
}

// keylark's clock text is rounded to the second, so it turns at each half
// second of the wall clock (and at midnight, a whole second, once a day). It
// is about to change in the last 25 ms before either and the first 10 ms
// after.
void avoidClockChange() {
    constexpr Nanos halfSecond = nanosPerSecond / 2;
    Nanos intoHalf = wallClockPhase() % halfSecond;
    if (intoHalf >= halfSecond - 25 * nanosPerMilli || intoHalf < 10 * nanosPerMilli)
        sleepFor((halfSecond + 10 * nanosPerMilli - intoHalf) % halfSecond);
}

void startSession(Session& session, const std::string& path, const std::string& workDirectory,
                  const std::vector<std::string>& arguments) {
    e2e::PtyOptions options;
    options.workingDirectory = workDirectory;
    options.arguments = arguments;
    startSession(session, path, options);
}

void startSession(Session& session, const std::string& path, const e2e::PtyOptions& options) {
    session.spawnNs = monotonicNanos();
    session.terminal = std::make_unique<e2e::PtyTerminal>(path, options);
    session.terminal->watchOutput([&session](std::string_view bytes) { noteRead(session, bytes); });
}

const e2e::PtyTerminal& screen(const Session& session) { return *session.terminal; }

pid_t processId(const Session& session) { return session.terminal->pid(); }

long long readOnce(Session& session, Nanos timeout) {
    long long before = session.totalBytes;
    // The harness waits in whole milliseconds; a wait never ends early.
    std::chrono::milliseconds wait((std::max<Nanos>(timeout, 0) + nanosPerMilli - 1) / nanosPerMilli);
    bool running = session.terminal->readOutput(wait);
    long long got = session.totalBytes - before;
    return got > 0 || running ? got : -1;
}

bool waitForScreen(Session& session, const std::function<bool(const e2e::PtyTerminal&)>& condition, Nanos deadline) {
    while (!condition(screen(session))) {
        Nanos left = deadline - monotonicNanos();
        if (left <= 0) return false;
        if (readOnce(session, std::min(left, 50 * nanosPerMilli)) < 0) return condition(screen(session));
    }
    return true;
}

// A program that never stops writing cannot hold the tool here.
void drainOutput(Session& session) {
    Nanos deadline = monotonicNanos() + 100 * nanosPerMilli;
    while (monotonicNanos() < deadline && readOnce(session, 0) > 0) {}
}

bool waitForQuiet(Session& session, Nanos quiet, Nanos deadline) {
    for (;;) {
        Nanos left = deadline - monotonicNanos();
        if (left <= 0) return false;
        long long got = readOnce(session, std::min(quiet, left));
        if (got < 0) return true;
        if (got == 0 && left >= quiet) return true;
    }
}

void sendBytes(Session& session, std::string_view bytes) { session.terminal->send(bytes); }

long long pasteFor(Session& session, std::string_view bytes, Nanos span) {
    Nanos until = monotonicNanos() + span;
    std::size_t taken = 0;
    while (taken < bytes.size() && monotonicNanos() < until) {
        taken += session.terminal->sendWhatFits(bytes.substr(taken));
        if (readOnce(session, nanosPerMilli) < 0) break;
    }
    return static_cast<long long>(taken);
}

bool waitForExit(Session& session, Nanos deadline) {
    Nanos left = std::max<Nanos>(deadline - monotonicNanos(), 0);
    if (session.terminal->waitForExit(std::chrono::milliseconds(left / nanosPerMilli))) return true;
    session.terminal->signal(SIGKILL);
    session.terminal->waitForExit();
    return false;
}

std::string exitText(const Session& session) {
    const e2e::ExitStatus& status = session.terminal->exitStatus();
    if (session.terminal->running()) return "still running";
    if (status.exited) return "exit status " + std::to_string(status.code);
    if (status.signal != 0) return std::string("killed by signal ") + strsignal(status.signal);
    return "ended";
}

namespace {

// The /proc folders of every thread of a process.
std::vector<std::string> taskFolders(pid_t pid) {
    std::vector<std::string> folders;
    std::string taskDirectory = "/proc/" + std::to_string(pid) + "/task";
    DIR* tasks = opendir(taskDirectory.c_str());
    if (!tasks) return folders;
    while (dirent* entry = readdir(tasks))
        if (entry->d_name[0] != '.') folders.push_back(taskDirectory + "/" + entry->d_name);
    closedir(tasks);
    return folders;
}

}  // namespace

ProcessSample sampleProcess(pid_t pid) {
    ProcessSample sample;
    for (const std::string& task : taskFolders(pid)) {
        std::ifstream schedstat(task + "/schedstat");
        long long runNs = 0;
        if (!(schedstat >> runNs)) continue;
        std::string voluntary = procField(task + "/status", "voluntary_ctxt_switches:");
        std::string involuntary = procField(task + "/status", "nonvoluntary_ctxt_switches:");
        if (voluntary.empty() || involuntary.empty()) continue;
        sample.cpuNs += runNs;
        sample.contextSwitches += std::stoll(voluntary) + std::stoll(involuntary);
        sample.ok = true;
    }
    return sample;
}

long long minorFaults(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(file, text);
    // The name in parentheses may hold blanks; the fields follow its end.
    size_t end = text.rfind(')');
    if (end == std::string::npos) return -1;
    std::istringstream fields(text.substr(end + 1));
    std::string field;
    // minflt is field 10; the state, field 3, comes first after the name.
    for (int number = 3; number <= 10 && fields >> field; ++number)
        if (number == 10) return std::stoll(field);
    return -1;
}

bool setProcessors(pid_t pid, const cpu_set_t& processors) {
    std::vector<std::string> tasks = taskFolders(pid);
    bool allSet = !tasks.empty();
    for (const std::string& task : tasks) {
        pid_t thread = static_cast<pid_t>(std::strtol(task.substr(task.rfind('/') + 1).c_str(), nullptr, 10));
        if (sched_setaffinity(thread, sizeof processors, &processors) != 0) allSet = false;
    }
    return allSet;
}

double memoryKiB(pid_t pid, const std::string& label) {
    std::string value = procField("/proc/" + std::to_string(pid) + "/status", label);
    if (value.empty()) return notMeasured;
    return std::strtod(value.c_str(), nullptr);
}

double mappedMemoryKiB(pid_t pid, const std::string& label) {
    std::string value = procField("/proc/" + std::to_string(pid) + "/smaps_rollup", label);
    if (value.empty()) return notMeasured;
    return std::strtod(value.c_str(), nullptr);
}

}  // namespace keylark::bench
