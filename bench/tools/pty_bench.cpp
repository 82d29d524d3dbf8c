// pty_bench: measures the real keylark binary the way a learner meets it, in
// an 80x25 pseudo-terminal: how fast it starts, how quiet it is while it
// waits, what one keystroke costs in bytes and time, and how much memory it
// holds. raw_echo, a minimal raw-mode echo program started in the same way,
// gives the floor for the keystroke times.
//
// This is a measurement, never a test: it prints a table with PASS/MISS
// beside each target and writes the same figures as JSON, and it exits 0
// whatever the figures are. It exits 1 only when the binary cannot be run at
// all. Every wait has a deadline, so a hung or missing drill cannot hang it.
//
// How output is read: everything the program writes is fed into a small
// screen tracker (cursor addressing, erasing, repeat and UTF-8 text; colours
// are ignored), so that the tool can tell when the begin prompt stands on
// row 13, which lesson line is shown on row 14 and when the farewell screen
// is up. The typed keys are taken from the lesson line as the screen shows it.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#ifndef KEYLARK_BINARY
#define KEYLARK_BINARY "keylark"
#endif

namespace {

using Nanos = std::int64_t;

constexpr Nanos nanosPerMicro = 1000;
constexpr Nanos nanosPerMilli = 1000 * nanosPerMicro;
constexpr Nanos nanosPerSecond = 1000 * nanosPerMilli;
constexpr double notMeasured = std::numeric_limits<double>::quiet_NaN();

constexpr int screenRows = 25;
constexpr int screenColumns = 80;

// A read that follows the one before it after at least this much quiet
// starts a new burst of output.
constexpr Nanos burstGap = 1 * nanosPerMilli;
// Keys are written at least this far apart.
constexpr Nanos keyPacing = 5 * nanosPerMilli;
// An answer to a key is complete once the output has been quiet this long.
constexpr Nanos answerQuiet = 2 * nanosPerMilli;

// Deadlines: failure guards only, never timings.
constexpr Nanos startDeadline = 5 * nanosPerSecond;
constexpr Nanos screenDeadline = 2 * nanosPerSecond;
constexpr Nanos answerDeadline = 1 * nanosPerSecond;
constexpr Nanos exitDeadline = 3 * nanosPerSecond;

// The lesson drilled during the measurement: DOS text lines of 30-60
// characters, as keylark's own lessons are written.
const char* const lessonText =
    "The quick brown fox jumps over the lazy dog.\r\n"
    "Pack my box with five dozen liquor jugs.\r\n"
    "Sphinx of black quartz, judge my vow: 1234567890.\r\n"
    "How vexingly quick daft zebras jump!\r\n";

// Reads the monotonic clock in nanoseconds.
Nanos monotonicNanos() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<Nanos>(now.tv_sec) * nanosPerSecond + now.tv_nsec;
}

// Sleeps for the given span of the monotonic clock, resuming after signals.
void sleepFor(Nanos span) {
    if (span <= 0) return;
    Nanos until = monotonicNanos() + span;
    timespec when{static_cast<time_t>(until / nanosPerSecond), static_cast<long>(until % nanosPerSecond)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &when, nullptr) == EINTR) {
    }
}

// Nanoseconds since the last whole second of the wall clock; keylark's panel
// clock changes at whole seconds of the local time.
Nanos wallClockPhase() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_nsec;
}

// Sleeps until the wall clock stands at the given phase of its second.
void sleepUntilPhase(Nanos phase) {
    Nanos now = wallClockPhase();
    Nanos wait = phase - now;
    if (wait < 0) wait += nanosPerSecond;
    sleepFor(wait);
}

// Holds a key back while keylark's panel clock is about to change (the last
// 25 ms of a second and the first 10 ms of the next), so that the clock's
// output does not mix with the answer to the key.
void avoidClockChange() {
    Nanos phase = wallClockPhase();
    if (phase >= nanosPerSecond - 25 * nanosPerMilli || phase < 10 * nanosPerMilli)
        sleepUntilPhase(10 * nanosPerMilli);
}

// ---------------------------------------------------------------------------
// Screen tracker: what an xterm of 80x25 would show, characters only.

struct ScreenTracker {
    enum class Mode { Text, Escape, Csi, Osc, OscEscape, Charset };
    std::array<std::array<char32_t, screenColumns>, screenRows> cells{};
    int row = 1;        // 1-25
    int column = 1;     // 1-80
    bool pendingWrap = false;  // a character was written in column 80
    int savedRow = 1;
    int savedColumn = 1;
    char32_t lastCharacter = U' ';
    long bells = 0;
    Mode mode = Mode::Text;
    std::string parameters;  // of the control sequence being read
    char32_t utf8Value = 0;
    int utf8Remaining = 0;
};

// Blanks the cells of one row from firstColumn to lastColumn (1-based).
void eraseCells(ScreenTracker& screen, int row, int firstColumn, int lastColumn) {
    firstColumn = std::max(firstColumn, 1);
    lastColumn = std::min(lastColumn, screenColumns);
    for (int column = firstColumn; column <= lastColumn; ++column) screen.cells[row - 1][column - 1] = U' ';
}

// Blanks the whole screen and puts the cursor home.
void resetTracker(ScreenTracker& screen) {
    for (int row = 1; row <= screenRows; ++row) eraseCells(screen, row, 1, screenColumns);
    screen.row = 1;
    screen.column = 1;
    screen.pendingWrap = false;
}

// Moves every row up by one, a blank row coming in at the bottom.
void scrollUp(ScreenTracker& screen) {
    for (int row = 1; row < screenRows; ++row) screen.cells[row - 1] = screen.cells[row];
    eraseCells(screen, screenRows, 1, screenColumns);
}

// Moves the cursor down a row, scrolling at the bottom of the screen.
void lineFeed(ScreenTracker& screen) {
    if (screen.row == screenRows)
        scrollUp(screen);
    else
        ++screen.row;
    screen.pendingWrap = false;
}

// Writes one character at the cursor with the wrap rule of xterm: after
// column 80 the cursor stays put until the next character wraps it.
void putCharacter(ScreenTracker& screen, char32_t character) {
    if (screen.pendingWrap) {
        screen.column = 1;
        lineFeed(screen);
    }
    screen.cells[screen.row - 1][screen.column - 1] = character;
    screen.lastCharacter = character;
    if (screen.column == screenColumns)
        screen.pendingWrap = true;
    else
        ++screen.column;
}

// Places the cursor, keeping it on the screen.
void placeCursor(ScreenTracker& screen, int row, int column) {
    screen.row = std::clamp(row, 1, screenRows);
    screen.column = std::clamp(column, 1, screenColumns);
    screen.pendingWrap = false;
}

// The numbers of a control sequence's parameter text; a missing number is 0.
std::vector<int> sequenceNumbers(const std::string& parameters) {
    std::vector<int> numbers(1, 0);
    for (char c : parameters) {
        if (c >= '0' && c <= '9')
            numbers.back() = std::min(numbers.back() * 10 + (c - '0'), 100000);
        else if (c == ';' || c == ':')
            numbers.push_back(0);
    }
    return numbers;
}

// Carries out one CSI control sequence ending in the given final byte.
void runControlSequence(ScreenTracker& screen, char final) {
    if (!screen.parameters.empty() && (screen.parameters[0] == '?' || screen.parameters[0] == '>' ||
                                       screen.parameters[0] == '='))
        return;  // private modes and queries change no cell
    std::vector<int> numbers = sequenceNumbers(screen.parameters);
    int first = numbers[0];
    int count = std::max(first, 1);
    int second = numbers.size() > 1 ? numbers[1] : 0;
    switch (final) {
    case 'H':
    case 'f': placeCursor(screen, std::max(first, 1), std::max(second, 1)); break;
    case 'A': placeCursor(screen, screen.row - count, screen.column); break;
    case 'B':
    case 'e': placeCursor(screen, screen.row + count, screen.column); break;
    case 'C':
    case 'a': placeCursor(screen, screen.row, screen.column + count); break;
    case 'D': placeCursor(screen, screen.row, screen.column - count); break;
    case 'E': placeCursor(screen, screen.row + count, 1); break;
    case 'F': placeCursor(screen, screen.row - count, 1); break;
    case 'G':
    case '`': placeCursor(screen, screen.row, count); break;
    case 'd': placeCursor(screen, count, screen.column); break;
    case 'J':
        if (first == 0) {
            eraseCells(screen, screen.row, screen.column, screenColumns);
            for (int row = screen.row + 1; row <= screenRows; ++row) eraseCells(screen, row, 1, screenColumns);
        } else if (first == 1) {
            for (int row = 1; row < screen.row; ++row) eraseCells(screen, row, 1, screenColumns);
            eraseCells(screen, screen.row, 1, screen.column);
        } else {
            for (int row = 1; row <= screenRows; ++row) eraseCells(screen, row, 1, screenColumns);
        }
        break;
    case 'K':
        if (first == 0)
            eraseCells(screen, screen.row, screen.column, screenColumns);
        else if (first == 1)
            eraseCells(screen, screen.row, 1, screen.column);
        else
            eraseCells(screen, screen.row, 1, screenColumns);
        break;
    case 'X': eraseCells(screen, screen.row, screen.column, screen.column + count - 1); break;
    case 'b':
        for (int i = 0; i < count && i < screenRows * screenColumns; ++i) putCharacter(screen, screen.lastCharacter);
        break;
    case 'P': {  // delete characters, the rest of the row moving left
        auto& cells = screen.cells[screen.row - 1];
        for (int column = screen.column; column <= screenColumns; ++column)
            cells[column - 1] = column + count <= screenColumns ? cells[column + count - 1] : U' ';
        break;
    }
    case '@': {  // insert blanks, the rest of the row moving right
        auto& cells = screen.cells[screen.row - 1];
        for (int column = screenColumns; column >= screen.column; --column)
            cells[column - 1] = column - count >= screen.column ? cells[column - count - 1] : U' ';
        break;
    }
    case 'S':
        for (int i = 0; i < count && i < screenRows; ++i) scrollUp(screen);
        break;
    default: break;  // colours, modes and the rest change no cell
    }
}

// Takes one byte of text or a control code.
void feedTextByte(ScreenTracker& screen, unsigned char byte) {
    if (screen.utf8Remaining > 0 && (byte & 0xC0) == 0x80) {
        screen.utf8Value = (screen.utf8Value << 6) | (byte & 0x3F);
        if (--screen.utf8Remaining == 0) putCharacter(screen, screen.utf8Value);
        return;
    }
    screen.utf8Remaining = 0;
    switch (byte) {
    case 0x07: ++screen.bells; return;
    case 0x08: placeCursor(screen, screen.row, screen.column - 1); return;
    case 0x09: placeCursor(screen, screen.row, std::min((screen.column - 1) / 8 * 8 + 9, screenColumns)); return;
    case 0x0A:
    case 0x0B:
    case 0x0C: lineFeed(screen); return;
    case 0x0D:
        screen.column = 1;
        screen.pendingWrap = false;
        return;
    case 0x1B: screen.mode = ScreenTracker::Mode::Escape; return;
    default: break;
    }
    if (byte < 0x20 || byte == 0x7F) return;
    if (byte < 0x80) {
        putCharacter(screen, byte);
    } else if ((byte & 0xE0) == 0xC0) {
        screen.utf8Value = byte & 0x1F;
        screen.utf8Remaining = 1;
    } else if ((byte & 0xF0) == 0xE0) {
        screen.utf8Value = byte & 0x0F;
        screen.utf8Remaining = 2;
    } else if ((byte & 0xF8) == 0xF0) {
        screen.utf8Value = byte & 0x07;
        screen.utf8Remaining = 3;
    }
}

// Takes the byte after an ESC.
void feedEscapeByte(ScreenTracker& screen, unsigned char byte) {
    using Mode = ScreenTracker::Mode;
    screen.mode = Mode::Text;
    switch (byte) {
    case '[':
        screen.parameters.clear();
        screen.mode = Mode::Csi;
        break;
    case ']': screen.mode = Mode::Osc; break;
    case '(':
    case ')':
    case '*':
    case '+': screen.mode = Mode::Charset; break;
    case '7':
        screen.savedRow = screen.row;
        screen.savedColumn = screen.column;
        break;
    case '8': placeCursor(screen, screen.savedRow, screen.savedColumn); break;
    case 'D': lineFeed(screen); break;
    case 'E':
        screen.column = 1;
        lineFeed(screen);
        break;
    case 'M': placeCursor(screen, screen.row - 1, screen.column); break;
    case 'c': resetTracker(screen); break;
    default: break;  // keypad modes and the like
    }
}

// Feeds the terminal output into the tracker.
void feedTracker(ScreenTracker& screen, const char* bytes, size_t count) {
    using Mode = ScreenTracker::Mode;
    for (size_t i = 0; i < count; ++i) {
        auto byte = static_cast<unsigned char>(bytes[i]);
        switch (screen.mode) {
        case Mode::Text: feedTextByte(screen, byte); break;
        case Mode::Escape: feedEscapeByte(screen, byte); break;
        case Mode::Charset: screen.mode = Mode::Text; break;
        case Mode::Csi:
            if (byte >= 0x40 && byte <= 0x7E) {
                runControlSequence(screen, static_cast<char>(byte));
                screen.mode = Mode::Text;
            } else if (byte == 0x1B) {
                screen.mode = Mode::Escape;
            } else if (screen.parameters.size() < 64) {
                screen.parameters.push_back(static_cast<char>(byte));
            }
            break;
        case Mode::Osc:
            if (byte == 0x07)
                screen.mode = Mode::Text;
            else if (byte == 0x1B)
                screen.mode = Mode::OscEscape;
            break;
        case Mode::OscEscape: screen.mode = byte == '\\' ? Mode::Text : Mode::Osc; break;
        }
    }
}

// Appends one character to a UTF-8 text.
void appendUtf8(std::string& text, char32_t character) {
    if (character < 0x80) {
        text.push_back(static_cast<char>(character));
    } else if (character < 0x800) {
        text.push_back(static_cast<char>(0xC0 | (character >> 6)));
        text.push_back(static_cast<char>(0x80 | (character & 0x3F)));
    } else if (character < 0x10000) {
        text.push_back(static_cast<char>(0xE0 | (character >> 12)));
        text.push_back(static_cast<char>(0x80 | ((character >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (character & 0x3F)));
    } else {
        text.push_back(static_cast<char>(0xF0 | (character >> 18)));
        text.push_back(static_cast<char>(0x80 | ((character >> 12) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | ((character >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (character & 0x3F)));
    }
}

// The text of one row between two columns (all 1-based, inclusive), as UTF-8.
std::string rowText(const ScreenTracker& screen, int row, int firstColumn = 1, int lastColumn = screenColumns) {
    std::string text;
    for (int column = firstColumn; column <= lastColumn; ++column) appendUtf8(text, screen.cells[row - 1][column - 1]);
    return text;
}

// The text without its leading and trailing blanks.
std::string trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Whether the start-up screen stands complete with the begin prompt on row 13.
bool beginPromptShown(const ScreenTracker& screen) {
    return rowText(screen, 1, 38, 79) == " KEYLARK TRAINER - a line-at-a-time drill " &&
           rowText(screen, 13, 33, 36) == "Hit " && rowText(screen, 13, 40, 48) == " to Begin" &&
           trimmed(rowText(screen, 13, 37, 39)).size() >= 3 && rowText(screen, 20, 1, 4) == "Hit " &&
           rowText(screen, 22, 1, 10) == "Keystrokes" && rowText(screen, 23, 1, 6) == "Errors";
}

// Whether a fresh lesson line is shown: its text on row 14 and on row 16
// nothing but the cursor mark.
bool freshLineShown(const ScreenTracker& screen) {
    return !trimmed(rowText(screen, 14)).empty() && trimmed(rowText(screen, 16)) == "_";
}

// Whether the farewell screen waits for Enter.
bool farewellShown(const ScreenTracker& screen) { return rowText(screen, 19, 62, 64) == "HIT"; }

// The number in a status panel counter field ("#####," with grouping commas),
// or -1 when the field holds no number.
long counterField(const ScreenTracker& screen, int row) {
    std::string digits;
    for (char c : rowText(screen, row, 11, 16))
        if (c >= '0' && c <= '9') digits.push_back(c);
    return digits.empty() ? -1 : std::stol(digits);
}

// ---------------------------------------------------------------------------
// A program running in a pseudo-terminal, and its output as it arrives.

struct Session {
    pid_t pid = -1;
    int masterFd = -1;
    bool outputClosed = false;  // the slave side is gone
    bool reaped = false;
    int waitStatus = 0;
    Nanos spawnNs = 0;       // just before the fork
    Nanos firstReadNs = -1;  // first byte of output
    Nanos lastReadNs = -1;   // the latest read of output
    long long totalBytes = 0;
    long long bursts = 0;
    std::string startError;  // why the program could not be started
    ScreenTracker screen;
    std::vector<std::string>* capture = nullptr;  // when set, the output read, burst by burst
};

// Starts a program in an 80x25 pseudo-terminal with the working directory
// and environment given; on failure startError says why.
Session spawnSession(const std::string& path, const std::string& workDirectory,
                     const std::vector<std::string>& environment) {
    Session session;
    resetTracker(session.screen);
    std::vector<char*> envp;
    for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};

    // The child reports a failed chdir or exec through this pipe; a
    // successful exec closes it without a word.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        session.startError = std::string("pipe: ") + std::strerror(errno);
        return session;
    }
    winsize size{};
    size.ws_row = screenRows;
    size.ws_col = screenColumns;
    session.spawnNs = monotonicNanos();
    session.pid = forkpty(&session.masterFd, nullptr, nullptr, &size);
    if (session.pid < 0) {
        session.startError = std::string("forkpty: ") + std::strerror(errno);
        close(report[0]);
        close(report[1]);
        return session;
    }
    if (session.pid == 0) {
        close(report[0]);
        int error = 0;
        if (chdir(workDirectory.c_str()) != 0)
            error = errno;
        else {
            execve(path.c_str(), argv, envp.data());
            error = errno;
        }
        ssize_t ignored = write(report[1], &error, sizeof error);
        (void)ignored;
        _exit(127);
    }
    close(report[1]);
    int error = 0;
    ssize_t got;
    do got = read(report[0], &error, sizeof error);
    while (got < 0 && errno == EINTR);
    close(report[0]);
    if (got == static_cast<ssize_t>(sizeof error)) {
        session.startError = path + ": " + std::strerror(error);
        waitpid(session.pid, &session.waitStatus, 0);
        session.reaped = true;
        close(session.masterFd);
        session.masterFd = -1;
    }
    return session;
}

// Waits up to timeout for output and takes what has come; returns the number
// of bytes read, 0 when nothing came in time, -1 when the output is closed.
int readOnce(Session& session, Nanos timeout) {
    if (session.outputClosed || session.masterFd < 0) return -1;
    pollfd output{session.masterFd, POLLIN, 0};
    timespec wait{static_cast<time_t>(std::max<Nanos>(timeout, 0) / nanosPerSecond),
                  static_cast<long>(std::max<Nanos>(timeout, 0) % nanosPerSecond)};
    int ready = ppoll(&output, 1, &wait, nullptr);
    if (ready < 0) return errno == EINTR ? 0 : -1;
    if (ready == 0) return 0;
    Nanos now = monotonicNanos();
    char buffer[65536];
    ssize_t count = read(session.masterFd, buffer, sizeof buffer);
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) return 0;
    if (count <= 0) {  // EIO: every slave descriptor is closed
        session.outputClosed = true;
        return -1;
    }
    bool newBurst = session.lastReadNs < 0 || now - session.lastReadNs >= burstGap;
    if (newBurst) ++session.bursts;
    if (session.capture) {
        if (newBurst || session.capture->empty()) session.capture->emplace_back();
        session.capture->back().append(buffer, static_cast<size_t>(count));
    }
    if (session.firstReadNs < 0) session.firstReadNs = now;
    session.lastReadNs = now;
    session.totalBytes += count;
    feedTracker(session.screen, buffer, static_cast<size_t>(count));
    return static_cast<int>(count);
}

// Reads output until the screen satisfies the condition; false when the
// deadline passes or the output closes first.
bool waitForScreen(Session& session, const std::function<bool(const ScreenTracker&)>& condition, Nanos deadline) {
    while (!condition(session.screen)) {
        Nanos left = deadline - monotonicNanos();
        if (left <= 0) return false;
        if (readOnce(session, std::min(left, 50 * nanosPerMilli)) < 0) return condition(session.screen);
    }
    return true;
}

// Takes the output that is already waiting, for at most 100 ms, so that a
// program that never stops writing cannot hold the tool.
void drainOutput(Session& session) {
    Nanos deadline = monotonicNanos() + 100 * nanosPerMilli;
    while (monotonicNanos() < deadline && readOnce(session, 0) > 0) {
    }
}

// Reads output until none has come for the quiet span; false when the
// deadline passes first.
bool waitForQuiet(Session& session, Nanos quiet, Nanos deadline) {
    for (;;) {
        Nanos left = deadline - monotonicNanos();
        if (left <= 0) return false;
        int got = readOnce(session, std::min(quiet, left));
        if (got < 0) return true;
        if (got == 0 && left >= quiet) return true;
    }
}

// Writes bytes to the program's terminal; false when they could not all go.
bool sendBytes(Session& session, const std::string& bytes) {
    size_t sent = 0;
    Nanos deadline = monotonicNanos() + answerDeadline;
    while (sent < bytes.size()) {
        ssize_t count = write(session.masterFd, bytes.data() + sent, bytes.size() - sent);
        if (count < 0) {
            if (errno != EINTR && errno != EAGAIN) return false;
            if (monotonicNanos() > deadline) return false;
            continue;
        }
        sent += static_cast<size_t>(count);
    }
    return true;
}

// Reaps the program if it has ended; true once it has.
bool reapIfEnded(Session& session) {
    if (session.reaped) return true;
    pid_t got = waitpid(session.pid, &session.waitStatus, WNOHANG);
    if (got == session.pid) session.reaped = true;
    return session.reaped;
}

// Kills the program and whatever it started in its terminal's process
// group, and reaps it.
void killSession(Session& session) {
    kill(-session.pid, SIGKILL);
    kill(session.pid, SIGKILL);
    waitpid(session.pid, &session.waitStatus, 0);
    session.reaped = true;
}

// Waits for the program to end, reading its output meanwhile; kills it when
// the deadline passes. Returns true when it ended by itself.
bool waitForExit(Session& session, Nanos deadline) {
    while (!reapIfEnded(session)) {
        if (monotonicNanos() >= deadline) {
            killSession(session);
            return false;
        }
        if (readOnce(session, 10 * nanosPerMilli) < 0) sleepFor(1 * nanosPerMilli);
    }
    drainOutput(session);
    return true;
}

// Closes the terminal; a program still running is killed first.
void closeSession(Session& session) {
    if (session.pid > 0 && !session.reaped) killSession(session);
    if (session.masterFd >= 0) close(session.masterFd);
    session.masterFd = -1;
}

// How the program ended, in words.
std::string exitText(const Session& session) {
    if (!session.reaped) return "still running";
    if (WIFEXITED(session.waitStatus)) return "exit status " + std::to_string(WEXITSTATUS(session.waitStatus));
    if (WIFSIGNALED(session.waitStatus)) return std::string("killed by signal ") + strsignal(WTERMSIG(session.waitStatus));
    return "ended";
}

// ---------------------------------------------------------------------------
// Readings from /proc.

struct ProcessSample {
    bool ok = false;
    Nanos cpuNs = 0;             // time on a processor, every thread
    long long contextSwitches = 0;  // voluntary and involuntary, every thread
};

// The first line of a /proc file that starts with the label, after it.
std::string procField(const std::string& path, const std::string& label) {
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line))
        if (line.compare(0, label.size(), label) == 0) return line.substr(label.size());
    return {};
}

// Sums the processor time and context switches of every thread of a process.
ProcessSample sampleProcess(pid_t pid) {
    ProcessSample sample;
    std::string taskDirectory = "/proc/" + std::to_string(pid) + "/task";
    DIR* tasks = opendir(taskDirectory.c_str());
    if (!tasks) return sample;
    while (dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.') continue;
        std::string task = taskDirectory + "/" + entry->d_name;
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
    closedir(tasks);
    return sample;
}

// A memory figure of /proc/PID/status in KiB (such as "VmHWM:"), or NaN.
double memoryKiB(pid_t pid, const std::string& label) {
    std::string value = procField("/proc/" + std::to_string(pid) + "/status", label);
    if (value.empty()) return notMeasured;
    return std::strtod(value.c_str(), nullptr);
}

// ---------------------------------------------------------------------------
// The measurements.

struct IdleFigures {
    double cpuPercent = notMeasured;
    double bytesPerSecond = notMeasured;
    double burstsPerSecond = notMeasured;
    double wakeupsPerSecond = notMeasured;
    std::vector<std::string> output;  // the window's output, burst by burst
};

struct KeyAnswer {
    bool answered = false;
    double latencyMicros = notMeasured;  // key written to first byte read
    long long bytes = 0;                 // the whole answer, bells included
    long bells = 0;
    std::vector<std::string> output;     // the answer, burst by burst
};

// Watches the waiting program for the given seconds. The window starts a
// quarter of a second past a whole second of the wall clock, so that a whole
// number of seconds holds a whole number of the clock's changes.
IdleFigures measureIdle(Session& session, double seconds) {
    IdleFigures figures;
    sleepUntilPhase(250 * nanosPerMilli);
    // Output that came while sleeping belongs before the window.
    drainOutput(session);
    ProcessSample before = sampleProcess(session.pid);
    long long bytesBefore = session.totalBytes;
    long long burstsBefore = session.bursts;
    Nanos start = monotonicNanos();
    Nanos end = start + static_cast<Nanos>(seconds * nanosPerSecond);
    session.capture = &figures.output;
    for (Nanos now = start; now < end; now = monotonicNanos())
        if (readOnce(session, end - now) < 0) break;
    session.capture = nullptr;
    if (session.outputClosed) return figures;
    ProcessSample after = sampleProcess(session.pid);
    double elapsed = static_cast<double>(monotonicNanos() - start) / nanosPerSecond;
    if (!before.ok || !after.ok || elapsed <= 0) return figures;
    figures.cpuPercent = static_cast<double>(after.cpuNs - before.cpuNs) / (elapsed * nanosPerSecond) * 100.0;
    figures.bytesPerSecond = static_cast<double>(session.totalBytes - bytesBefore) / elapsed;
    figures.burstsPerSecond = static_cast<double>(session.bursts - burstsBefore) / elapsed;
    figures.wakeupsPerSecond = static_cast<double>(after.contextSwitches - before.contextSwitches) / elapsed;
    return figures;
}

// Writes one key and takes the answer until it goes quiet.
void takeAnswer(Session& session, char key, Nanos& nextKeyAt, KeyAnswer& answer) {
    long long bytesBefore = session.totalBytes;
    long bellsBefore = session.screen.bells;
    Nanos written = monotonicNanos();
    nextKeyAt = written + keyPacing;
    if (!sendBytes(session, std::string(1, key))) return;
    Nanos deadline = written + answerDeadline;
    while (session.totalBytes == bytesBefore) {
        Nanos left = deadline - monotonicNanos();
        if (left <= 0 || readOnce(session, left) < 0) return;
    }
    answer.answered = true;
    answer.latencyMicros = static_cast<double>(session.lastReadNs - written) / nanosPerMicro;
    waitForQuiet(session, answerQuiet, written + answerDeadline);
    answer.bytes = session.totalBytes - bytesBefore;
    answer.bells = session.screen.bells - bellsBefore;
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

struct RunFigures {
    bool promptShown = false;
    double firstByteMs = notMeasured;
    double firstFrameMs = notMeasured;  // the begin prompt drawn and the output settled
    IdleFigures promptIdle;
    IdleFigures lineIdle;
    std::vector<KeyAnswer> rightKeys;
    std::vector<KeyAnswer> wrongKeys;
    std::vector<KeyAnswer> echoKeys;
    double peakKiB = notMeasured;
    double anonymousKiB = notMeasured;  // resident memory of its own, not of the libraries
    double echoPeakKiB = notMeasured;
    bool endedCleanly = false;
    std::vector<std::string> notes;
};

struct Options {
    int runs = 5;
    double idleSeconds = 10;
    int keysPerKind = 200;
    std::string binary = KEYLARK_BINARY;
    std::string echoBinary;
    std::string jsonPath;
    bool trace = false;
};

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
    if (!sendBytes(session, "\r")) return false;
    if (!waitForScreen(session, freshLineShown, monotonicNanos() + screenDeadline)) return false;
    waitForQuiet(session, 20 * nanosPerMilli, monotonicNanos() + screenDeadline);
    place.text = trimmed(rowText(session.screen, 14));
    place.next = 0;
    return !place.text.empty();
}

// Starts raw_echo for the floor and waits for its "ready"; false, with a
// note, when it cannot be measured.
bool startEchoFloor(const Options& options, const std::string& workDirectory,
                    const std::vector<std::string>& environment, Session& echo, RunFigures& figures) {
    echo = spawnSession(options.echoBinary, workDirectory, environment);
    if (!echo.startError.empty()) {
        figures.notes.push_back("echo floor not measured: " + echo.startError);
        return false;
    }
    auto ready = [](const ScreenTracker& screen) { return rowText(screen, 1, 1, 5) == "ready"; };
    if (!waitForScreen(echo, ready, echo.spawnNs + startDeadline)) {
        figures.notes.push_back("echo floor not measured: raw_echo did not start");
        closeSession(echo);
        return false;
    }
    waitForQuiet(echo, 20 * nanosPerMilli, monotonicNanos() + screenDeadline);
    return true;
}

// Ends raw_echo with Ctrl-D, after taking its peak memory.
void endEchoFloor(Session& echo, RunFigures& figures) {
    figures.echoPeakKiB = memoryKiB(echo.pid, "VmHWM:");
    sendBytes(echo, "\x04");
    waitForExit(echo, monotonicNanos() + exitDeadline);
    closeSession(echo);
}

// Types right and wrong keys in turn, keysPerKind of each, moving on to the
// next lesson line with Enter whenever a line is used up. After each of
// keylark's answers one key goes to raw_echo (when it runs), so the floor is
// measured side by side with keylark, under the same load of the machine.
void measureKeys(Session& session, Session* echo, LinePlace& place, int keysPerKind, RunFigures& figures,
                 long& typed, long& wrong) {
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

// Ends keylark the way a learner does: ESC, then Enter on the farewell screen.
void endKeylark(Session& session, RunFigures& figures) {
    sendBytes(session, "\x1b");
    if (!waitForScreen(session, farewellShown, monotonicNanos() + exitDeadline))
        figures.notes.push_back("no farewell screen after ESC");
    sendBytes(session, "\r");
    figures.endedCleanly = waitForExit(session, monotonicNanos() + exitDeadline);
    if (!figures.endedCleanly)
        figures.notes.push_back("keylark did not end within 3 s of Enter and was killed");
    else if (!WIFEXITED(session.waitStatus) || WEXITSTATUS(session.waitStatus) != 0)
        figures.notes.push_back("keylark ended with " + exitText(session));
}

// The first lines of what the program showed, for a report of what went wrong.
std::string screenExcerpt(const ScreenTracker& screen) {
    std::string excerpt;
    int shown = 0;
    for (int row = 1; row <= screenRows && shown < 3; ++row) {
        std::string text = trimmed(rowText(screen, row));
        if (text.empty()) continue;
        excerpt += (shown++ ? " / " : "") + text;
    }
    return excerpt.empty() ? "nothing" : "\"" + excerpt + "\"";
}

// One run of keylark from start to end; returns false when the binary could
// not be started at all (startError then says why).
bool runKeylark(const Options& options, const std::string& lessonDirectory, const std::vector<std::string>& environment,
                RunFigures& figures, std::string& startError) {
    Session session = spawnSession(options.binary, lessonDirectory, environment);
    if (!session.startError.empty()) {
        startError = session.startError;
        return false;
    }
    bool shown = waitForScreen(session, beginPromptShown, session.spawnNs + startDeadline);
    if (session.firstReadNs >= 0)
        figures.firstByteMs = static_cast<double>(session.firstReadNs - session.spawnNs) / nanosPerMilli;
    if (!shown) {
        waitForExit(session, monotonicNanos() + (session.outputClosed ? exitDeadline : 0));
        figures.notes.push_back("no begin prompt within 5 s; keylark showed " + screenExcerpt(session.screen) +
                                " (" + exitText(session) + ")");
        closeSession(session);
        return true;
    }
    figures.promptShown = true;
    // The frame has settled when its burst of output ends.
    waitForQuiet(session, burstGap, monotonicNanos() + screenDeadline);
    figures.firstFrameMs = static_cast<double>(session.lastReadNs - session.spawnNs) / nanosPerMilli;
    waitForQuiet(session, 200 * nanosPerMilli, monotonicNanos() + screenDeadline);

    figures.promptIdle = measureIdle(session, options.idleSeconds);

    LinePlace place;
    long typed = 0;
    long wrong = 0;
    if (!startNextLine(session, place)) {
        figures.notes.push_back("no lesson line after Enter at the begin prompt");
    } else {
        Nanos nextKeyAt = monotonicNanos();
        for (int i = 0; i < 3 && place.next < place.text.size(); ++i, ++typed)
            measureKey(session, place.text[place.next++], nextKeyAt);
        waitForQuiet(session, 200 * nanosPerMilli, monotonicNanos() + screenDeadline);
        figures.lineIdle = measureIdle(session, options.idleSeconds);
        Session echo;
        bool echoRuns = startEchoFloor(options, lessonDirectory, environment, echo, figures);
        measureKeys(session, echoRuns ? &echo : nullptr, place, options.keysPerKind, figures, typed, wrong);
        if (echoRuns) endEchoFloor(echo, figures);
        waitForQuiet(session, 20 * nanosPerMilli, monotonicNanos() + screenDeadline);
        if (counterField(session.screen, 22) != typed || counterField(session.screen, 23) != wrong)
            figures.notes.push_back("the status panel counts " + std::to_string(counterField(session.screen, 22)) +
                                    " keystrokes and " + std::to_string(counterField(session.screen, 23)) +
                                    " errors, but " + std::to_string(typed) + " and " + std::to_string(wrong) +
                                    " were typed");
    }
    figures.peakKiB = memoryKiB(session.pid, "VmHWM:");
    figures.anonymousKiB = memoryKiB(session.pid, "RssAnon:");
    endKeylark(session, figures);
    closeSession(session);
    return true;
}

// ---------------------------------------------------------------------------
// Summaries, the table and the JSON.

// The median of the values that were measured, or NaN.
double median(std::vector<double> values) {
    values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return std::isnan(v); }), values.end());
    if (values.empty()) return notMeasured;
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The nearest-rank percentile of the values that were measured, or NaN.
double percentile(std::vector<double> values, double percent) {
    values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return std::isnan(v); }), values.end());
    if (values.empty()) return notMeasured;
    std::sort(values.begin(), values.end());
    size_t rank = static_cast<size_t>(std::ceil(percent / 100.0 * static_cast<double>(values.size())));
    return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

// The key-to-first-byte times of the answered keys, in microseconds.
std::vector<double> latencies(const std::vector<KeyAnswer>& answers) {
    std::vector<double> values;
    for (const KeyAnswer& answer : answers)
        if (answer.answered) values.push_back(answer.latencyMicros);
    return values;
}

// The bytes of the answered keys, bells left out when asked.
std::vector<double> answerBytes(const std::vector<KeyAnswer>& answers, bool withoutBells) {
    std::vector<double> values;
    for (const KeyAnswer& answer : answers)
        if (answer.answered) values.push_back(static_cast<double>(answer.bytes - (withoutBells ? answer.bells : 0)));
    return values;
}

enum class Bound { None, AtMost, Below };

struct Figure {
    std::string id;    // the JSON name
    std::string name;  // the table name
    std::string unit;
    std::vector<double> values;  // one per run
    Bound bound = Bound::None;
    double limit = 0;
    std::string targetText;
};

// The median of a figure over the runs.
double figureMedian(const Figure& figure) { return median(figure.values); }

// PASS or MISS against the figure's target; empty without a target.
std::string verdict(const Figure& figure) {
    if (figure.bound == Bound::None) return "";
    double value = figureMedian(figure);
    if (std::isnan(value)) return "n/a";
    bool pass = figure.bound == Bound::AtMost ? value <= figure.limit : value < figure.limit;
    return pass ? "PASS" : "MISS";
}

// A number with enough digits for its size.
std::string formatNumber(double value) {
    if (std::isnan(value)) return "-";
    char text[32];
    double magnitude = std::fabs(value);
    int decimals = magnitude >= 100 ? 0 : magnitude >= 10 ? 1 : magnitude >= 1 ? 2 : magnitude >= 0.01 ? 3 : 4;
    if (value == std::floor(value) && magnitude < 1e9) decimals = 0;
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// The figures of all runs, in the order of the table.
std::vector<Figure> collectFigures(const std::vector<RunFigures>& runs) {
    std::vector<Figure> figures;
    auto add = [&](std::string id, std::string name, std::string unit, auto valueOf, Bound bound = Bound::None,
                   double limit = 0, std::string targetText = "") {
        Figure figure{std::move(id), std::move(name), std::move(unit), {}, bound, limit, std::move(targetText)};
        for (const RunFigures& run : runs) figure.values.push_back(valueOf(run));
        figures.push_back(std::move(figure));
    };
    add("first_byte_ms", "start-up: spawn to first byte", "ms", [](const RunFigures& r) { return r.firstByteMs; });
    add("first_frame_ms", "start-up: spawn to settled first frame", "ms",
        [](const RunFigures& r) { return r.firstFrameMs; }, Bound::AtMost, 10, "<= 10 ms");
    struct IdleState {
        const char* id;
        const char* name;
        IdleFigures RunFigures::*figures;
    };
    for (IdleState state : {IdleState{"idle_prompt", "idle at begin prompt", &RunFigures::promptIdle},
                            IdleState{"idle_line", "idle mid-line", &RunFigures::lineIdle}}) {
        auto idle = state.figures;
        std::string id = state.id;
        std::string name = state.name;
        add(id + "_cpu_percent", name + ": CPU", "%", [idle](const RunFigures& r) { return (r.*idle).cpuPercent; },
            Bound::Below, 0.01, "< 0.01 %");
        add(id + "_bytes_per_s", name + ": output", "B/s",
            [idle](const RunFigures& r) { return (r.*idle).bytesPerSecond; }, Bound::AtMost, 20, "<= 20 B/s");
        add(id + "_bursts_per_s", name + ": bursts", "/s",
            [idle](const RunFigures& r) { return (r.*idle).burstsPerSecond; }, Bound::AtMost, 1, "<= 1 /s");
        add(id + "_wakeups_per_s", name + ": wake-ups", "/s",
            [idle](const RunFigures& r) { return (r.*idle).wakeupsPerSecond; }, Bound::AtMost, 2, "<= 2 /s");
    }
    auto p50Above = [](const std::vector<KeyAnswer> RunFigures::*keys) {
        return [keys](const RunFigures& r) {
            return percentile(latencies(r.*keys), 50) - percentile(latencies(r.echoKeys), 50);
        };
    };
    auto latency = [](const std::vector<KeyAnswer> RunFigures::*keys, double percent) {
        return [keys, percent](const RunFigures& r) { return percentile(latencies(r.*keys), percent); };
    };
    add("right_key_bytes", "right key: bytes in answer", "B",
        [](const RunFigures& r) { return median(answerBytes(r.rightKeys, false)); }, Bound::AtMost, 40, "<= 40 B");
    add("right_key_p50_over_floor_us", "right key: p50 above echo floor", "us", p50Above(&RunFigures::rightKeys),
        Bound::AtMost, 50, "<= 50 us");
    add("right_key_p50_us", "right key: key to first byte p50", "us", latency(&RunFigures::rightKeys, 50));
    add("right_key_p90_us", "right key: key to first byte p90", "us", latency(&RunFigures::rightKeys, 90));
    add("right_key_p99_us", "right key: key to first byte p99", "us", latency(&RunFigures::rightKeys, 99));
    add("wrong_key_bytes", "wrong key: bytes besides the bell", "B",
        [](const RunFigures& r) { return median(answerBytes(r.wrongKeys, true)); }, Bound::AtMost, 60, "<= 60 B");
    add("wrong_key_bells", "wrong key: bells rung in the run", "", [](const RunFigures& r) {
        long bells = 0;
        for (const KeyAnswer& answer : r.wrongKeys) bells += answer.bells;
        return r.wrongKeys.empty() ? notMeasured : static_cast<double>(bells);
    });
    add("wrong_key_p50_over_floor_us", "wrong key: p50 above echo floor", "us", p50Above(&RunFigures::wrongKeys),
        Bound::AtMost, 50, "<= 50 us");
    add("wrong_key_p50_us", "wrong key: key to first byte p50", "us", latency(&RunFigures::wrongKeys, 50));
    add("wrong_key_p90_us", "wrong key: key to first byte p90", "us", latency(&RunFigures::wrongKeys, 90));
    add("wrong_key_p99_us", "wrong key: key to first byte p99", "us", latency(&RunFigures::wrongKeys, 99));
    add("echo_p50_us", "echo floor: key to first byte p50", "us", latency(&RunFigures::echoKeys, 50));
    add("echo_p90_us", "echo floor: key to first byte p90", "us", latency(&RunFigures::echoKeys, 90));
    add("echo_p99_us", "echo floor: key to first byte p99", "us", latency(&RunFigures::echoKeys, 99));
    add("peak_memory_mib", "peak resident memory (VmHWM)", "MiB",
        [](const RunFigures& r) { return r.peakKiB / 1024; }, Bound::AtMost, 3, "<= 3 MiB");
    add("anonymous_memory_kib", "resident memory of its own (RssAnon)", "KiB",
        [](const RunFigures& r) { return r.anonymousKiB; });
    add("echo_peak_memory_mib", "echo floor: peak resident memory", "MiB",
        [](const RunFigures& r) { return r.echoPeakKiB / 1024; });
    return figures;
}

// Prints the table of figures.
void printTable(const Options& options, const std::vector<RunFigures>& runs, const std::vector<Figure>& figures) {
    std::printf("keylark in an 80x25 pty: %zu run%s, %g s idle, %d right + %d wrong keys a run\n", runs.size(),
                runs.size() == 1 ? "" : "s", options.idleSeconds, options.keysPerKind, options.keysPerKind);
    std::printf("binary: %s\n\n", options.binary.c_str());
    std::printf("%-40s %12s  %-12s %s\n", "figure (median of runs)", "value", "target", "");
    for (const Figure& figure : figures) {
        std::string value = formatNumber(figureMedian(figure));
        if (value != "-" && !figure.unit.empty()) value += " " + figure.unit;
        std::printf("%-40s %12s  %-12s %s\n", figure.name.c_str(), value.c_str(), figure.targetText.c_str(),
                    verdict(figure).c_str());
    }
    for (size_t run = 0; run < runs.size(); ++run)
        for (const std::string& note : runs[run].notes) std::printf("run %zu: %s\n", run + 1, note.c_str());
}

// The bytes with their control codes spelled out: ESC as \e, others as ^X.
std::string visibleBytes(const std::string& bytes) {
    std::string text;
    for (unsigned char c : bytes) {
        if (c == 0x1B) {
            text += "\\e";
        } else if (c < 0x20 || c == 0x7F) {
            text += '^';
            text += static_cast<char>(c ^ 0x40);
        } else {
            text += static_cast<char>(c);
        }
    }
    return text;
}

// Prints, from one run, the bytes of the first clock change of each idle
// window and of a typical answer to a right and to a wrong key.
void printTrace(const RunFigures& run) {
    auto showBurst = [](const char* what, const std::vector<std::string>& bursts) {
        std::printf("%s: %s\n", what, bursts.empty() ? "(nothing)" : visibleBytes(bursts.front()).c_str());
    };
    auto showAnswer = [](const char* what, const std::vector<KeyAnswer>& answers) {
        if (answers.empty()) {
            std::printf("%s: (none)\n", what);
            return;
        }
        const KeyAnswer& answer = answers[answers.size() / 2];
        std::string bytes;
        for (const std::string& burst : answer.output) bytes += burst;
        std::printf("%s (%lld B): %s\n", what, answer.bytes, visibleBytes(bytes).c_str());
    };
    std::printf("\nbytes of the first run:\n");
    showBurst("clock change at the begin prompt", run.promptIdle.output);
    showBurst("clock change mid-line", run.lineIdle.output);
    showAnswer("right key", run.rightKeys);
    showAnswer("wrong key", run.wrongKeys);
}

// The text as a JSON string.
std::string jsonString(const std::string& text) {
    std::string quoted = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += static_cast<char>(c);
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            quoted += escape;
        } else {
            quoted += static_cast<char>(c);
        }
    }
    return quoted + "\"";
}

// The number as JSON, null when not measured.
std::string jsonNumber(double value) {
    if (std::isnan(value) || std::isinf(value)) return "null";
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

// Writes the figures as JSON; false when the file cannot be written.
bool writeJson(const std::string& path, const Options& options, const std::vector<RunFigures>& runs,
               const std::vector<Figure>& figures) {
    std::ostringstream json;
    json << "{\n  \"binary\": " << jsonString(options.binary) << ",\n  \"runs\": " << runs.size()
         << ",\n  \"idle_seconds\": " << jsonNumber(options.idleSeconds)
         << ",\n  \"keys_per_kind\": " << options.keysPerKind << ",\n  \"figures\": {\n";
    for (size_t i = 0; i < figures.size(); ++i) {
        const Figure& figure = figures[i];
        json << "    " << jsonString(figure.id) << ": {\"name\": " << jsonString(figure.name)
             << ", \"unit\": " << jsonString(figure.unit) << ", \"median\": " << jsonNumber(figureMedian(figure))
             << ", \"runs\": [";
        for (size_t run = 0; run < figure.values.size(); ++run)
            json << (run ? ", " : "") << jsonNumber(figure.values[run]);
        json << "], \"target\": " << jsonString(figure.targetText) << ", \"verdict\": " << jsonString(verdict(figure))
             << "}" << (i + 1 < figures.size() ? "," : "") << "\n";
    }
    json << "  },\n  \"notes\": [";
    bool first = true;
    for (size_t run = 0; run < runs.size(); ++run)
        for (const std::string& note : runs[run].notes) {
            json << (first ? "" : ", ") << jsonString("run " + std::to_string(run + 1) + ": " + note);
            first = false;
        }
    json << "]\n}\n";
    std::ofstream file(path);
    file << json.str();
    return static_cast<bool>(file.flush());
}

// ---------------------------------------------------------------------------
// Set-up and the command line.

// The directory that holds this tool's own binary.
std::string ownDirectory() {
    char path[4096];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return ".";
    std::string text(path, static_cast<size_t>(length));
    size_t slash = text.rfind('/');
    return slash == std::string::npos ? "." : text.substr(0, slash);
}

// The path made absolute; unchanged when it cannot be resolved.
std::string absolutePath(const std::string& path) {
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved) return path;
    std::string absolute = resolved;
    std::free(resolved);
    return absolute;
}

// The environment of the measured programs: this one's, with the terminal
// type and a UTF-8 locale fixed and nothing that overrides the pty's size.
std::vector<std::string> childEnvironment() {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        std::string text = *entry;
        std::string name = text.substr(0, text.find('='));
        if (name == "TERM" || name == "LANG" || name.rfind("LC_", 0) == 0 || name == "COLUMNS" || name == "LINES")
            continue;
        environment.push_back(text);
    }
    environment.push_back("TERM=xterm-256color");
    environment.push_back("LANG=C.UTF-8");
    return environment;
}

// Makes a temporary directory holding the lesson file; empty on failure.
std::string makeLessonDirectory() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/pty_bench.XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data())) return {};
    std::string directory = name.data();
    std::ofstream lesson(directory + "/keylrk.dta", std::ios::binary);
    lesson << lessonText;
    if (!lesson.flush()) return {};
    return directory;
}

// Removes the lesson directory again.
void removeLessonDirectory(const std::string& directory) {
    unlink((directory + "/keylrk.dta").c_str());
    rmdir(directory.c_str());
}

// Prints the usage text.
void printUsage() {
    std::puts(
        "usage: pty_bench [--runs N] [--idle-seconds S] [--keys N] [--quick] [--json PATH]\n"
        "                 [--binary PATH] [--echo PATH] [--trace]\n"
        "  --runs N          runs of keylark (default 5); figures are medians over the runs\n"
        "  --idle-seconds S  seconds of each idle window (default 10)\n"
        "  --keys N          right keys and wrong keys typed in each run (default 200 each)\n"
        "  --quick           smoke run: 2 runs, 1 s idle, 50 keys of each kind\n"
        "  --json PATH       where the JSON goes (default pty_bench.json beside this tool)\n"
        "  --binary PATH     the keylark to measure (default the one built with this tool)\n"
        "  --echo PATH       the raw_echo floor program (default the one beside this tool)\n"
        "  --trace           also show the bytes of a clock change and of a typical answer");
}

// Reads the command line into the options; false on a mistake.
bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string flag = argv[i];
        auto value = [&](double low, double high, double& out) {
            if (i + 1 >= argc) return false;
            char* end = nullptr;
            out = std::strtod(argv[++i], &end);
            return end && *end == '\0' && out >= low && out <= high;
        };
        double number = 0;
        if (flag == "--quick") {
            options.runs = 2;
            options.idleSeconds = 1;
            options.keysPerKind = 50;
        } else if (flag == "--runs" && value(1, 1000, number)) {
            options.runs = static_cast<int>(number);
        } else if (flag == "--idle-seconds" && value(0.1, 3600, number)) {
            options.idleSeconds = number;
        } else if (flag == "--keys" && value(1, 100000, number)) {
            options.keysPerKind = static_cast<int>(number);
        } else if ((flag == "--json" || flag == "--binary" || flag == "--echo") && i + 1 < argc) {
            std::string& target = flag == "--json" ? options.jsonPath : flag == "--binary" ? options.binary
                                                                                           : options.echoBinary;
            target = argv[++i];
        } else if (flag == "--trace") {
            options.trace = true;
        } else if (flag == "--help" || flag == "-h") {
            printUsage();
            std::exit(0);
        } else {
            std::fprintf(stderr, "pty_bench: bad option %s\n", flag.c_str());
            printUsage();
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    std::string here = ownDirectory();
    options.echoBinary = here + "/raw_echo";
    options.jsonPath = here + "/pty_bench.json";
    if (!parseOptions(argc, argv, options)) return 2;
    signal(SIGPIPE, SIG_IGN);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    if (access(options.binary.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "pty_bench: cannot run %s: %s\n", options.binary.c_str(), std::strerror(errno));
        return 1;
    }
    // The programs start in the lesson directory, so their paths must not
    // depend on this one's working directory.
    options.binary = absolutePath(options.binary);
    options.echoBinary = absolutePath(options.echoBinary);
    std::string lessonDirectory = makeLessonDirectory();
    if (lessonDirectory.empty()) {
        std::fprintf(stderr, "pty_bench: cannot make a lesson directory: %s\n", std::strerror(errno));
        return 1;
    }
    std::vector<std::string> environment = childEnvironment();
    std::vector<RunFigures> runs;
    for (int run = 0; run < options.runs; ++run) {
        RunFigures figures;
        std::string startError;
        if (!runKeylark(options, lessonDirectory, environment, figures, startError)) {
            std::fprintf(stderr, "pty_bench: cannot run %s\n", startError.c_str());
            removeLessonDirectory(lessonDirectory);
            return 1;
        }
        bool promptShown = figures.promptShown;
        runs.push_back(std::move(figures));
        // A drill that shows no prompt will not show one on the next run either.
        if (!promptShown) break;
    }
    removeLessonDirectory(lessonDirectory);

    std::vector<Figure> figures = collectFigures(runs);
    printTable(options, runs, figures);
    if (options.trace && !runs.empty()) printTrace(runs.front());
    if (writeJson(options.jsonPath, options, runs, figures))
        std::printf("figures written to %s\n", options.jsonPath.c_str());
    else
        std::printf("could not write %s\n", options.jsonPath.c_str());
    return 0;
}
