#include "console/terminal_platform.hpp"

#include <langinfo.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iterator>
#include <stdexcept>
#include <string>

#include "console/file_platform.hpp"
#include "console/terminal_output.hpp"
#include "drill/driver.hpp"

namespace keylark {

namespace {

// The tone the console's beep uses; other tones have no sound here yet.
constexpr int beepToneHz = 800;

// Signals that end the program: sent from outside (with ISIG off the keyboard
// sends none of them), or raised by a crash.
constexpr std::array endingSignals = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE};
constexpr std::array externalSignals = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

// What a signal handler needs to put the terminal back. A handler can reach
// only globals and may only call async-signal-safe functions (write,
// tcsetattr, sigaction, raise), so the bytes and the saved settings are
// prepared here before the terminal is changed at all.
struct SignalRestore {
    std::array<char, 512> bytes{};
    std::size_t length = 0;
    termios saved{};
    volatile std::sig_atomic_t armed = 0;
    std::array<struct sigaction, endingSignals.size()> previous{};
    std::array<bool, endingSignals.size()> installed{};
};

SignalRestore signalRestore;

// Sends the restore bytes and the saved settings, once.
void putTerminalBack() {
    if (!signalRestore.armed) return;
    signalRestore.armed = 0;
    writeAll(STDOUT_FILENO, std::string_view(signalRestore.bytes.data(), signalRestore.length));
    tcsetattr(STDIN_FILENO, TCSANOW, &signalRestore.saved);
}

// Puts the terminal back, then lets the signal do what it would have done
// without us: the previous disposition (the default action, for keylark
// itself) takes it as soon as this handler returns.
void restoreAndReraise(int signalNumber) {
    int savedErrno = errno;
    putTerminalBack();
    for (std::size_t i = 0; i < endingSignals.size(); ++i)
        if (endingSignals[i] == signalNumber) sigaction(signalNumber, &signalRestore.previous[i], nullptr);
    raise(signalNumber);
    errno = savedErrno;
}

// A signal the shell set to be ignored (nohup, a background job) stays so.
//
// Resizing (SIGWINCH) and suspension (SIGTSTP, SIGCONT) are not handled yet.
// Their place is here: each would set a flag that the next poll turns into
// forgetTerminalState and a full repaint; the suspension would first put the
// terminal back and, on return, set it up again.
void installSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = restoreAndReraise;
    sigfillset(&action.sa_mask);
    for (std::size_t i = 0; i < endingSignals.size(); ++i) {
        sigaction(endingSignals[i], nullptr, &signalRestore.previous[i]);
        signalRestore.installed[i] = signalRestore.previous[i].sa_handler != SIG_IGN;
        if (signalRestore.installed[i]) sigaction(endingSignals[i], &action, nullptr);
    }
}

// Gives the ending signals back their dispositions from before the run.
void removeSignalHandlers() {
    for (std::size_t i = 0; i < endingSignals.size(); ++i)
        if (signalRestore.installed[i]) sigaction(endingSignals[i], &signalRestore.previous[i], nullptr);
}

// Raw input: every byte as typed, no echo, no line editing, no signals from
// Ctrl-C, Ctrl-Z or Ctrl-\ (they arrive as bytes 3, 26 and 28), no CR to LF
// translation, no output processing. VMIN and VTIME 0 make a read return at
// once with whatever is there, so O_NONBLOCK is never needed: it would belong
// to the open file description that standard output may share.
termios rawSettings(termios settings) {
    settings.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    settings.c_oflag &= ~OPOST;
    settings.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    settings.c_cflag &= ~(CSIZE | PARENB);
    settings.c_cflag |= CS8;
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    return settings;
}

// Whether the user's locale encodes characters in UTF-8. Only the character
// type is taken from the locale: numbers are formatted the C way whatever it
// says.
bool localeIsUtf8() {
    std::setlocale(LC_ALL, "");
    const char* codeset = nl_langinfo(CODESET);
    bool utf8 = codeset && (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0);
    std::setlocale(LC_NUMERIC, "C");
    return utf8;
}

// What the platform's callbacks share for the run.
struct TerminalSession {
    TerminalOutput output;
    std::vector<KeyString> keyStrings;
    int toneHz = 0;
};

// The error that ends a run whose terminal has hung up.
std::runtime_error terminalGone() {
    return std::runtime_error("the terminal has gone away");
}

// Sends the frame in one write loop; a terminal that takes no more output
// ends the run.
void flushOutput(TerminalSession& session) {
    finishFrame(session.output);
    bool written = writeAll(STDOUT_FILENO, session.output.pending);
    session.output.pending.clear();
    if (!written) throw terminalGone();
}

// The bytes typed so far, without waiting (VMIN and VTIME are 0).
std::size_t readInput(char* buffer, std::size_t capacity) {
    for (;;) {
        ssize_t count = ::read(STDIN_FILENO, buffer, capacity);
        if (count >= 0) return static_cast<std::size_t>(count);
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        throw terminalGone();
    }
}

// Sleeps until a byte is typed or the timeout (microseconds) has passed.
void waitForInput(std::int64_t timeoutMicros) {
    if (timeoutMicros < 0) timeoutMicros = 0;
    timespec timeout{static_cast<time_t>(timeoutMicros / 1'000'000),
                     static_cast<long>(timeoutMicros % 1'000'000) * 1000};
    pollfd input{STDIN_FILENO, POLLIN, 0};
    int ready = ::ppoll(&input, 1, &timeout, nullptr);
    // A hung-up terminal would wake every poll at once for ever.
    if (ready > 0 && !(input.revents & POLLIN) && (input.revents & (POLLHUP | POLLERR | POLLNVAL)))
        throw terminalGone();
}

// The wall clock in local time, to the microsecond.
LocalTime localTime() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    LocalTime time;
    time.year = local.tm_year + 1900;
    time.month = local.tm_mon + 1;
    time.day = local.tm_mday;
    time.hour = local.tm_hour;
    time.minute = local.tm_min;
    time.second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second
    time.microsecond = static_cast<int>(now.tv_nsec / 1000);
    return time;
}

// The steady clock in microseconds.
std::int64_t monotonicMicros() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

// The real platform record over the session.
Platform terminalPlatform(TerminalSession& session) {
    Platform platform;
    platform.drawRun = [&session](int row, int column, std::span<const Cell> cells) {
        drawCells(session.output, row, column, cells);
    };
    platform.placeCursor = [&session](bool visible, int row, int column) {
        placeTerminalCursor(session.output, visible, row, column);
    };
    platform.ringBell = [&session] {
        ringTerminalBell(session.output);
        flushOutput(session);
    };
    platform.flush = [&session] { flushOutput(session); };
    platform.readInput = readInput;
    platform.waitForInput = waitForInput;
    platform.keyStrings = [&session] { return session.keyStrings; };
    platform.localTime = localTime;
    platform.monotonicMicros = monotonicMicros;
    // Only the beep sounds, as the terminal bell, once at its start.
    platform.startTone = [&session](int toneHz) {
        if (toneHz == beepToneHz && session.toneHz == 0) {
            ringTerminalBell(session.output);
            flushOutput(session);
        }
        session.toneHz = toneHz;
    };
    platform.stopTone = [&session] { session.toneHz = 0; };
    installFilePlatform(platform);
    return platform;
}

// Sends what is still pending, then the restore bytes and the saved
// settings, with the outside signals held back so that none arrives halfway.
void restoreTerminal(TerminalSession& session) {
    sigset_t held, previous;
    sigemptyset(&held);
    for (int signalNumber : externalSignals) sigaddset(&held, signalNumber);
    pthread_sigmask(SIG_BLOCK, &held, &previous);
    finishFrame(session.output);
    writeAll(STDOUT_FILENO, session.output.pending);
    session.output.pending.clear();
    putTerminalBack();
    removeSignalHandlers();
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

// After an exception the screen is not the program's last word: the cursor
// goes to column 1 of the last row of the drill's area, where the message
// that follows stays clear of the screen's text.
void restoreAfterFailure(TerminalSession& session) {
    placeTerminalCursor(session.output, true, std::min(areaRows, session.output.capabilities.terminalRows), 1);
    restoreTerminal(session);
}

// One line on standard error; the status of a run that could not go on.
int reportFailure(const std::string& reason) {
    std::fprintf(stderr, "keylark: %s\n", reason.c_str());
    return 1;
}

}  // namespace

int runOnTerminal() {
    return runOnTerminal([](Platform& platform) { return runKeylark(platform); });
}

int runOnTerminal(const std::function<int(Platform&)>& program) {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
        return reportFailure("standard input and output must be a terminal");
    bool utf8 = localeIsUtf8();
    std::string error;
    if (!loadTerminfo(nullptr, STDOUT_FILENO, error)) return reportFailure(error);

    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) size = winsize{};
    TerminalSession session;
    session.output.capabilities = readCapabilities(size.ws_row, size.ws_col, utf8);
    session.keyStrings = readKeyStrings();
    if (session.output.capabilities.cursorAddress.front().empty()) {
        const char* term = std::getenv("TERM");
        return reportFailure("the terminal type \"" + std::string(term ? term : "") + "\" cannot move the cursor");
    }
    termios saved{};
    if (tcgetattr(STDIN_FILENO, &saved) != 0) return reportFailure("cannot read the terminal settings");

    std::string restore = restoreBytes(session.output.capabilities);
    signalRestore.length = std::min(restore.size(), signalRestore.bytes.size());
    std::memcpy(signalRestore.bytes.data(), restore.data(), signalRestore.length);
    signalRestore.saved = saved;
    signalRestore.armed = 1;
    installSignalHandlers();
    termios raw = rawSettings(saved);
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    tzset();

    int status = 1;
    try {
        startTerminalOutput(session.output);
        flushOutput(session);
        Platform platform = terminalPlatform(session);
        status = program(platform);
    } catch (const std::exception& failure) {
        restoreAfterFailure(session);
        return reportFailure(failure.what());
    } catch (...) {
        restoreAfterFailure(session);
        return reportFailure("stopped by an unexpected error");
    }
    restoreTerminal(session);
    return status;
}

}  // namespace keylark
