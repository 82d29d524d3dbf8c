#include "platform/signals.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace keylark {

namespace {

// Signals that end the program: sent from outside (with ISIG off the keyboard
// sends none of them), or raised by a crash.
constexpr std::array endingSignals = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE};
constexpr std::array externalSignals = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
// The ending signals whose handler only restores the terminal and notes
// them: a run ended from outside, whichever of them ends it, is finished by
// the program's own flow (recorded, its temporary lesson removed). Only the
// crashes end the process at once.
constexpr std::array notedEndings = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
// Signals the program goes on after: a new window size, a suspension sent
// from outside (Ctrl-Z itself is only a key in raw mode), the return from
// one. Their handlers only note them; the program's own thread acts on them.
constexpr std::array eventSignals = {SIGWINCH, SIGTSTP, SIGCONT};
constexpr std::size_t handledSignalCount = endingSignals.size() + eventSignals.size();

// What the signal handlers share with the program. A handler can reach
// only globals and may only call async-signal-safe functions (write,
// tcsetattr, sigaction, raise), so the bytes and the saved settings are
// prepared here before the terminal is changed at all.
struct SignalRestore {
    std::array<char, 512> bytes{};
    std::size_t length = 0;
    // The cursor move an ending signal sends first, to below the drill.
    std::array<char, 64> parkBytes{};
    volatile std::sig_atomic_t parkLength = 0;
    termios saved{};
    volatile std::sig_atomic_t armed = 0;
    std::array<int, handledSignalCount> numbers{};
    std::array<struct sigaction, handledSignalCount> previous{};
    std::array<bool, handledSignalCount> installed{};

    // The event signals that came, and the pipe whose byte wakes the
    // program's sleep for them (a flag alone could be set just before the
    // sleep begins, and then wait for the next key).
    volatile std::sig_atomic_t resized = 0;
    volatile std::sig_atomic_t suspendRequested = 0;
    volatile std::sig_atomic_t continued = 0;
    // The order in which the last suspension request and the last return
    // came: each event signal takes the next number.
    volatile std::sig_atomic_t eventsNoted = 0;
    volatile std::sig_atomic_t suspendNotedAs = 0;
    volatile std::sig_atomic_t continueNotedAs = 0;
    volatile std::sig_atomic_t endingSignal = 0;
    int wakeRead = -1;
    int wakeWrite = -1;
};

SignalRestore signalRestore;

// Puts the terminal back, then lets the signal do what it would have done
// without us: the previous disposition (the default action, for keylark
// itself) takes it as soon as this handler returns. There is no time to
// stop the audio thread; the process ends with it.
void restoreAndReraise(int signalNumber) {
    int savedErrno = errno;
    putTerminalBackBelowDrill();
    for (std::size_t i = 0; i < handledSignalCount; ++i)
        if (signalRestore.numbers[i] == signalNumber) sigaction(signalNumber, &signalRestore.previous[i], nullptr);
    raise(signalNumber);
    errno = savedErrno;
}

// Wakes the program's sleep.
void wakeProgram() {
    if (signalRestore.wakeWrite < 0) return;
    char byte = 0;
    ssize_t ignored = ::write(signalRestore.wakeWrite, &byte, 1);  // a full pipe wakes already
    (void)ignored;
}

// Puts the terminal back at once, as nothing may be left to chance, and
// notes a signal from outside for the program's flow, which then ends the
// run: nothing else may be done here.
void restoreAndNote(int signalNumber) {
    int savedErrno = errno;
    putTerminalBackBelowDrill();
    if (!signalRestore.endingSignal) signalRestore.endingSignal = signalNumber;
    wakeProgram();
    errno = savedErrno;
}

// Notes an event signal and wakes the program's sleep.
void noteEvent(int signalNumber) {
    int savedErrno = errno;
    signalRestore.eventsNoted = signalRestore.eventsNoted + 1;
    if (signalNumber == SIGWINCH) signalRestore.resized = 1;
    if (signalNumber == SIGTSTP) {
        signalRestore.suspendRequested = 1;
        signalRestore.suspendNotedAs = signalRestore.eventsNoted;
    }
    if (signalNumber == SIGCONT) {
        signalRestore.continued = 1;
        signalRestore.continueNotedAs = signalRestore.eventsNoted;
    }
    wakeProgram();
    errno = savedErrno;
}

bool isNotedEnding(int signalNumber) {
    return std::find(notedEndings.begin(), notedEndings.end(), signalNumber) != notedEndings.end();
}

volatile std::sig_atomic_t& notedFlag(NotedSignal signal) {
    switch (signal) {
    case NotedSignal::Resized: return signalRestore.resized;
    case NotedSignal::SuspendRequested: return signalRestore.suspendRequested;
    case NotedSignal::Continued: break;
    }
    return signalRestore.continued;
}

}  // namespace

void prepareRestore(std::string_view bytes, const termios& saved) {
    signalRestore.length = std::min(bytes.size(), signalRestore.bytes.size());
    std::memcpy(signalRestore.bytes.data(), bytes.data(), signalRestore.length);
    signalRestore.saved = saved;
    signalRestore.armed = 1;
    signalRestore.endingSignal = 0;
}

const termios& savedSettings() { return signalRestore.saved; }

void prepareSignalPark(std::string_view bytes) {
    // Held back, so that no handler sends half of an old move and half of
    // the new one.
    sigset_t held = outsideSignals(), previous;
    pthread_sigmask(SIG_BLOCK, &held, &previous);
    std::size_t length = std::min(bytes.size(), signalRestore.parkBytes.size());
    std::memcpy(signalRestore.parkBytes.data(), bytes.data(), length);
    signalRestore.parkLength = static_cast<std::sig_atomic_t>(length);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

void putTerminalBack() {
    if (!signalRestore.armed) return;
    signalRestore.armed = 0;
    writeAll(STDOUT_FILENO, std::string_view(signalRestore.bytes.data(), signalRestore.length));
    tcsetattr(STDIN_FILENO, TCSANOW, &signalRestore.saved);
}

void putTerminalBackBelowDrill() {
    if (!signalRestore.armed) return;
    writeAll(STDOUT_FILENO,
             std::string_view(signalRestore.parkBytes.data(), static_cast<std::size_t>(signalRestore.parkLength)));
    putTerminalBack();
}

void putSettingsBack() {
    tcsetattr(STDIN_FILENO, TCSANOW, &signalRestore.saved);
    signalRestore.armed = 0;
}

void rearmRestore() { signalRestore.armed = 1; }

void installSignalHandlers() {
    struct sigaction ending {};
    ending.sa_handler = restoreAndReraise;
    sigfillset(&ending.sa_mask);
    struct sigaction noted = ending;
    noted.sa_handler = restoreAndNote;
    struct sigaction event {};
    event.sa_handler = noteEvent;
    event.sa_flags = SA_RESTART;
    sigfillset(&event.sa_mask);
    for (std::size_t i = 0; i < handledSignalCount; ++i) {
        bool isEnding = i < endingSignals.size();
        int number = isEnding ? endingSignals[i] : eventSignals[i - endingSignals.size()];
        signalRestore.numbers[i] = number;
        sigaction(number, nullptr, &signalRestore.previous[i]);
        // Ignoring a new window size or a return from suspension means
        // nothing, so those two are always watched.
        bool alwaysWatched = number == SIGWINCH || number == SIGCONT;
        signalRestore.installed[i] = alwaysWatched || signalRestore.previous[i].sa_handler != SIG_IGN;
        const struct sigaction* action = !isEnding ? &event : isNotedEnding(number) ? &noted : &ending;
        if (signalRestore.installed[i]) sigaction(number, action, nullptr);
    }
}

void removeSignalHandlers() {
    for (std::size_t i = 0; i < handledSignalCount; ++i)
        if (signalRestore.installed[i]) sigaction(signalRestore.numbers[i], &signalRestore.previous[i], nullptr);
}

sigset_t outsideSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    for (int signalNumber : externalSignals) sigaddset(&signals, signalNumber);
    for (int signalNumber : eventSignals) sigaddset(&signals, signalNumber);
    return signals;
}

int endingSignalNoted() { return signalRestore.endingSignal; }

int awaitHangupSignal(int timeoutMs) {
    bool watched = false;
    for (std::size_t i = 0; i < handledSignalCount; ++i)
        if (signalRestore.numbers[i] == SIGHUP) watched = signalRestore.installed[i];
    if (!watched || signalRestore.wakeRead < 0) return signalRestore.endingSignal;
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    while (signalRestore.endingSignal == 0) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const long long passedMs = (now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1'000'000;
        if (passedMs >= timeoutMs) break;
        pollfd wake{signalRestore.wakeRead, POLLIN, 0};
        if (::poll(&wake, 1, static_cast<int>(timeoutMs - passedMs)) > 0) drainWakePipe();
    }
    return signalRestore.endingSignal;
}

sigset_t notedEndingSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    for (int signalNumber : notedEndings) sigaddset(&signals, signalNumber);
    return signals;
}

void endAsSignal(int signalNumber) {
    ::signal(signalNumber, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signalNumber);
    ::raise(signalNumber);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    // A signal whose default is to go on (none of those handled here) ends
    // the process as a shell reports a signal.
    _exit(128 + signalNumber);
}

bool anySignalNoted() { return signalRestore.resized || signalRestore.suspendRequested || signalRestore.continued; }

bool takeSignal(NotedSignal signal) {
    volatile std::sig_atomic_t& flag = notedFlag(signal);
    bool came = flag != 0;
    flag = 0;
    return came;
}

bool continuedSinceSuspendRequest() {
    if (signalRestore.continueNotedAs > signalRestore.suspendNotedAs) return true;
    sigset_t pending;
    return sigpending(&pending) == 0 && sigismember(&pending, SIGCONT) == 1;
}

bool openWakePipe() {
    int ends[2];
    if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) return false;
    signalRestore.wakeRead = ends[0];
    signalRestore.wakeWrite = ends[1];
    return true;
}

void closeWakePipe() {
    for (int* end : {&signalRestore.wakeRead, &signalRestore.wakeWrite}) {
        if (*end >= 0) ::close(*end);
        *end = -1;
    }
    signalRestore.resized = 0;
    signalRestore.suspendRequested = 0;
    signalRestore.continued = 0;
    signalRestore.suspendNotedAs = 0;
    signalRestore.continueNotedAs = 0;
}

int wakePipeReadEnd() { return signalRestore.wakeRead; }

void drainWakePipe() {
    char bytes[64];
    while (::read(signalRestore.wakeRead, bytes, sizeof bytes) > 0) {}
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
            continue;
        }
        if (written < 0 && errno == EINTR) continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The terminal is slower than we are: sleep until it has room.
            pollfd room{fd, POLLOUT, 0};
            int ready = ::poll(&room, 1, -1);
            if (ready < 0 && errno != EINTR) return false;
            if (ready > 0 && !(room.revents & POLLOUT) && (room.revents & (POLLERR | POLLHUP | POLLNVAL))) return false;
            continue;
        }
        return false;
    }
    return true;
}

}  // namespace keylark
