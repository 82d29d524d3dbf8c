#include "platform/terminal_session.hpp"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <memory>
#include <mutex>
#include <string>

#include "console/cp437.hpp"
#include "console/problem_line.hpp"
#include "platform/disk_files.hpp"
#include "platform/signals.hpp"
#include "platform/sound_output.hpp"
#include "platform/terminal_encoder.hpp"

namespace keylark {

namespace {

// How long a program whose terminal is gone waits for the hang-up signal the
// kernel sends after it: long enough for a loaded machine, short beside a
// person closing a window.
constexpr int hangupWaitMs = 250;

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

// The terminal's size now; 0 where it does not say.
winsize terminalSize() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) size = winsize{};
    return size;
}

// What the platform's callbacks share for the run.
struct TerminalSession {
    TerminalEncoder encoder;
    std::vector<KeyString> keyStrings;
    std::unique_ptr<SoundOutput> sound = std::make_unique<SoundOutput>();
    bool soundStarted = false;  // the audio thread runs (see startSound)
    // The terminal was cleared for a new size or after a suspension, and the
    // program has not yet been told to paint it again.
    bool repaintNeeded = false;
};

// Thrown when the terminal has hung up or fails: the run ends at once and
// quietly, as there is no one left to tell.
struct TerminalGone {};

// Thrown once a signal from outside has ended the run: its handler has put the
// terminal back, so nothing more is drawn, and the run ends.
struct SignalEnd {};

void endOnSignal() {
    if (endingSignalNoted()) throw SignalEnd{};
}

// Sends the pending bytes in one write loop; a terminal that takes no more
// output ends the run.
void sendPending(TerminalSession& session) {
    endOnSignal();
    bool written = writeAll(STDOUT_FILENO, session.encoder.pending);
    session.encoder.pending.clear();
    if (!written) throw TerminalGone{};
}

// Raw mode again, with the restore armed once more: the terminal is the
// program's after a suspension, whatever the shell did with it meanwhile.
void takeTerminalBack() {
    termios raw = rawSettings(savedSettings());
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    rearmRestore();
}

// Gives the terminal back to the shell and stops the process, for a
// SIGTSTP from outside, then takes the terminal back as soon as the process
// goes on. The return itself is not waited for: a SIGCONT still pending when
// the next stop comes is dropped by the kernel, so its note may never come.
// A return that came after the request already, or that is held back now,
// means the stop is over: the process does not stop itself then (it would
// sleep until a return that was sent before). The outside signals stay held
// back across the stop, so that what came meanwhile is taken only once the
// terminal is the program's again.
void suspend(TerminalSession& session) {
    sigset_t held = outsideSignals(), previous;
    pthread_sigmask(SIG_BLOCK, &held, &previous);
    session.encoder.pending.clear();
    parkCursor(session.encoder);
    session.encoder.pending += restoreBytes(session.encoder.capabilities);
    writeAll(STDOUT_FILENO, session.encoder.pending);
    session.encoder.pending.clear();
    putSettingsBack();
    if (!continuedSinceSuspendRequest()) raise(SIGSTOP);
    takeTerminalBack();
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

// Acts on the event signals that came since the last look: a suspension and
// the return from one (raw mode, keypad, the screen cleared), a new size (the
// screen cleared, or the notice). A suspension requested again while the
// last was handled is handled in turn. A cleared screen waits for the
// program to paint it again. The bytes are left pending.
void handleTerminalEvents(TerminalSession& session) {
    while (anySignalNoted()) {
        drainWakePipe();
        bool suspended = takeSignal(NotedSignal::SuspendRequested);
        if (suspended) suspend(session);
        bool resumed = takeSignal(NotedSignal::Continued) || suspended;
        bool resized = takeSignal(NotedSignal::Resized);
        winsize size = terminalSize();
        if (resumed) {
            // A return without a suspension of ours ends a stop from outside
            // (SIGSTOP), while which the shell may have set its own modes.
            if (!suspended) takeTerminalBack();
            session.repaintNeeded = resumeTerminal(session.encoder, size.ws_row, size.ws_col);
        } else if (resized) {
            session.repaintNeeded = resizeTerminal(session.encoder, size.ws_row, size.ws_col);
        }
        if (resumed || resized) prepareSignalPark(cursorBelowDrill(session.encoder.capabilities));
    }
}

// Sends the frame. Event signals wait for the next wait for input: a frame
// that goes out meanwhile is painted over by the repaint that follows.
void flushOutput(TerminalSession& session) {
    finishFrame(session.encoder);
    sendPending(session);
}

// The bytes typed so far, without waiting. The terminal is looked at first,
// so that no read can wait whatever mode the terminal is in (VMIN and VTIME
// are 0 in raw mode, but a line-mode terminal would hold a read until a line
// is complete). A hung-up terminal, or one that is readable and then reads
// nothing, has ended.
std::size_t readInput(char* buffer, std::size_t capacity) {
    endOnSignal();
    for (;;) {
        pollfd terminal{STDIN_FILENO, POLLIN, 0};
        int ready = ::poll(&terminal, 1, 0);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0 || (terminal.revents & (POLLHUP | POLLERR | POLLNVAL))) throw TerminalGone{};
        if (ready == 0) return 0;
        ssize_t count = ::read(STDIN_FILENO, buffer, capacity);
        if (count > 0) return static_cast<std::size_t>(count);
        if (count == 0) throw TerminalGone{};
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        throw TerminalGone{};
    }
}

// Starts the tone output's thread with the outside signals held back, so
// that every signal reaches the program's own thread, the first time the
// program waits: its first frame is out by then, and neither the thread nor
// ALSA, which the thread opens, stands between the start and that frame.
// Until the device is open, tones go unheard and the bell rings instead.
void startSound(TerminalSession& session) {
    if (session.soundStarted) return;
    session.soundStarted = true;
    sigset_t held = outsideSignals(), previous;
    pthread_sigmask(SIG_BLOCK, &held, &previous);
    startSoundOutput(*session.sound);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

// Sleeps until a byte is typed (when watchInput is set), an event signal
// comes or the timeout (microseconds) has passed, acting on the events before
// and after. A terminal that must be painted again ends the wait at once; the
// clearing bytes stay pending, so that they go out in one write with the
// program's repaint.
WaitResult waitForInput(TerminalSession& session, std::int64_t timeoutMicros, bool watchInput) {
    handleTerminalEvents(session);
    if (!session.repaintNeeded) {
        if (!session.encoder.pending.empty()) flushOutput(session);
        startSound(session);
        if (timeoutMicros < 0) timeoutMicros = 0;
        timespec timeout{static_cast<time_t>(timeoutMicros / 1'000'000),
                         static_cast<long>(timeoutMicros % 1'000'000) * 1000};
        // poll passes over a descriptor below 0.
        std::array<pollfd, 2> watched = {pollfd{watchInput ? STDIN_FILENO : -1, POLLIN, 0},
                                         pollfd{wakePipeReadEnd(), POLLIN, 0}};
        int ready = ::ppoll(watched.data(), watched.size(), &timeout, nullptr);
        endOnSignal();
        // A hung-up terminal is readable for ever (and reads nothing): it
        // would wake every wait at once and spin.
        if (ready > 0 && (watched[0].revents & (POLLHUP | POLLERR | POLLNVAL))) throw TerminalGone{};
        // A byte whose signal was already acted on must not wake the next wait.
        if (ready > 0 && (watched[1].revents & POLLIN)) drainWakePipe();
        handleTerminalEvents(session);
    }
    if (session.repaintNeeded) {
        session.repaintNeeded = false;
        return WaitResult::RepaintNeeded;
    }
    if (!session.encoder.pending.empty()) flushOutput(session);
    return WaitResult::Unchanged;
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
    time.utcOffsetSeconds = static_cast<int>(local.tm_gmtoff);
    return time;
}

// The steady clock in microseconds.
std::int64_t monotonicMicros() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

// Whether the tone output is open; until then, and when it cannot open,
// tones go unheard.
bool toneAvailable(const TerminalSession& session) { return session.sound->state == SoundState::Ready; }

// The devices record over the session.
Devices sessionDevices(TerminalSession& session) {
    Devices devices;
    devices.terminal = encoderTerminal(session.encoder, [&session] { sendPending(session); });
    devices.keys.readInput = readInput;
    devices.keys.waitForInput = [&session](std::int64_t timeoutMicros) {
        return waitForInput(session, timeoutMicros, true);
    };
    devices.keys.waitForTime = [&session](std::int64_t timeoutMicros) {
        return waitForInput(session, timeoutMicros, false);
    };
    devices.keys.keyStrings = [&session] { return session.keyStrings; };
    devices.clock.localTime = localTime;
    devices.clock.monotonicMicros = monotonicMicros;
    devices.tone.available = [&session] { return toneAvailable(session); };
    devices.tone.startTone = [&session](int toneHz) {
        if (toneAvailable(session)) setSoundTone(*session.sound, toneHz);
    };
    devices.tone.stopTone = [&session] {
        if (toneAvailable(session)) setSoundTone(*session.sound, 0);
    };
    devices.files = diskFiles();
    return devices;
}

// Ends the tone output. A thread still opening the device is not waited for
// (a slow device must not hold up the end): it is told to quit and left to
// finish on its own, its record kept for it until the process ends.
void endSound(TerminalSession& session) {
    if (!session.soundStarted) return;
    SoundOutput& sound = *session.sound;
    if (sound.state != SoundState::Opening) {
        stopSoundOutput(sound);
        return;
    }
    {
        std::lock_guard lock(sound.mutex);
        sound.quit = true;
        sound.wantedHz = 0;
    }
    sound.wake.notify_one();
    sound.thread.detach();
    static auto* abandoned = new std::vector<SoundOutput*>;
    abandoned->push_back(session.sound.release());
}

// Sends what is still pending, then the restore bytes and the saved
// settings, with the outside signals held back so that none arrives halfway.
// A terminal still too small loses its notice: it is left with the
// program's last screen cut to its size instead. After a signal from outside
// the handler has put the terminal back already, and only that cut screen
// is sent, with the cursor below the drill as the handler left it. Those
// signals stay held back afterwards, until finishTerminalRun: one that comes
// while the caller finishes its work ends the process only once that is
// done.
void restoreTerminal(TerminalSession& session) {
    sigset_t held = outsideSignals(), previous;
    pthread_sigmask(SIG_BLOCK, &held, &previous);
    TerminalEncoder& encoder = session.encoder;
    if (!endingSignalNoted()) {
        showLastScreenCut(encoder);
        finishFrame(encoder);
        writeAll(STDOUT_FILENO, encoder.pending);
    } else {
        encoder.pending.clear();
        if (showLastScreenCut(encoder)) {
            encoder.pending += cursorBelowDrill(encoder.capabilities);
            encoder.pending += restoreBytes(encoder.capabilities);
            writeAll(STDOUT_FILENO, encoder.pending);
        }
    }
    encoder.pending.clear();
    putTerminalBack();
    removeSignalHandlers();
    closeWakePipe();
    sigset_t endings = notedEndingSignals();
    sigorset(&previous, &previous, &endings);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

// After an exception the screen is not the program's last word: the cursor
// goes to column 1 of the last row of the drill's area, where the message
// that follows stays clear of the screen's text.
void restoreAfterFailure(TerminalSession& session) {
    placeTerminalCursor(session.encoder, true, std::min(areaRows, session.encoder.capabilities.terminalRows), 1);
    restoreTerminal(session);
}

TerminalRun endedRun(TerminalEnding ending, int exitStatus, int signalNumber) {
    TerminalRun run;
    run.ending = ending;
    run.exitStatus = exitStatus;
    run.signalNumber = signalNumber;
    return run;
}

// One line on standard error; the end of a run that could not go on.
TerminalRun reportFailure(const std::string& reason) {
    std::fputs(problemLine(reason).c_str(), stderr);
    return endedRun(TerminalEnding::Failed, 1, 0);
}

}  // namespace

// The locale itself is never loaded: the program formats its own numbers
// and converts its own glyphs, and loading it would cost a quarter of a
// megabyte of resident memory.
bool localeIsUtf8() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return localeNameIsUtf8(value);
    }
    return false;
}

bool standardOutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

int standardOutputWidth() {
    winsize size{};
    if (!standardOutputIsTerminal() || ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_col;
}

std::string localToday() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

int runOnTerminal(const std::function<int(Devices&)>& program) {
    TerminalRun run = runProgramOnTerminal(program);
    finishTerminalRun(run);
    return run.exitStatus;
}

void finishTerminalRun(const TerminalRun& run) {
    if (run.ending == TerminalEnding::Signal) endAsSignal(run.signalNumber);
    sigset_t endings = notedEndingSignals();
    pthread_sigmask(SIG_UNBLOCK, &endings, nullptr);
}

TerminalRun runProgramOnTerminal(const std::function<int(Devices&)>& program) {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
        return reportFailure("standard input and output must be a terminal");
    bool utf8 = localeIsUtf8();
    std::string error;
    if (!loadTerminfo(nullptr, STDOUT_FILENO, error)) return reportFailure(error);

    winsize size = terminalSize();
    TerminalSession session;
    session.encoder.capabilities = readCapabilities(size.ws_row, size.ws_col, utf8);
    session.keyStrings = readKeyStrings();
    if (cursorAddress(session.encoder.capabilities, 1, 1).empty()) {
        const char* term = std::getenv("TERM");
        return reportFailure("the terminal type " + quotedNameAlways(term ? term : "") + " cannot move the cursor");
    }
    termios saved{};
    if (tcgetattr(STDIN_FILENO, &saved) != 0) return reportFailure("cannot read the terminal settings");
    if (!openWakePipe()) return reportFailure("cannot make a pipe");

    prepareRestore(restoreBytes(session.encoder.capabilities), saved);
    prepareSignalPark(cursorBelowDrill(session.encoder.capabilities));
    installSignalHandlers();
    termios raw = rawSettings(saved);
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    tzset();

    int status = 1;
    try {
        startTerminal(session.encoder);
        flushOutput(session);
        Devices devices = sessionDevices(session);
        status = program(devices);
    } catch (const TerminalGone&) {
        // Nobody is left to read a message: the run just ends, as the
        // hang-up that follows a closed terminal when that comes at once.
        endSound(session);
        const int hangup = awaitHangupSignal(hangupWaitMs);
        restoreTerminal(session);
        if (hangup != 0) return endedRun(TerminalEnding::Signal, 1, hangup);
        return endedRun(TerminalEnding::LostTerminal, 1, 0);
    } catch (const SignalEnd&) {
        endSound(session);
        int signalNumber = endingSignalNoted();
        restoreTerminal(session);
        return endedRun(TerminalEnding::Signal, 1, signalNumber);
    } catch (const std::exception& failure) {
        endSound(session);
        restoreAfterFailure(session);
        return reportFailure(failure.what());
    } catch (...) {
        endSound(session);
        restoreAfterFailure(session);
        return reportFailure("stopped by an unexpected error");
    }
    endSound(session);
    restoreTerminal(session);
    // A signal from outside that came after the program's last look ends
    // the process all the same.
    if (int signalNumber = endingSignalNoted()) return endedRun(TerminalEnding::Signal, status, signalNumber);
    TerminalRun run = endedRun(TerminalEnding::Returned, status, 0);
    run.cursorRow = session.encoder.cursorRow;
    run.cursorColumn = session.encoder.cursorColumn;
    run.terminal = std::move(session.encoder.capabilities);
    return run;
}

bool standardErrorIsRunTerminal() {
    struct stat output {};
    struct stat error {};
    return isatty(STDERR_FILENO) == 1 && fstat(STDOUT_FILENO, &output) == 0 && fstat(STDERR_FILENO, &error) == 0 &&
        output.st_rdev == error.st_rdev;
}

bool showLinesAfterFinalScreen(const TerminalRun& run, const std::vector<std::string>& lines, int firstRow) {
    if (lines.empty()) return true;
    if (run.ending != TerminalEnding::Returned || !run.terminal) return false;
    std::size_t shown = 0;
    const std::string bytes = linesAfterScreen(*run.terminal, lines, firstRow, run.cursorRow, run.cursorColumn, shown);
    return writeAll(STDOUT_FILENO, bytes) && shown == lines.size();
}

}  // namespace keylark
