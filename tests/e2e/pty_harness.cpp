/*
 * Runs a program, or a function of the test, as a child on a pseudo-terminal and keeps an emulated
 * libvterm screen of what it draws. Both constructors go through start, which opens the terminal,
 * forks and prepares the child. Nothing reads in the background: waitUntil alternates its
 * condition with readOutput, which takes in the waiting bytes through feed and then looks whether
 * the child has ended. The screen queries therefore show the state of the last read, so a test
 * waits before it looks.
 */
#include "e2e/pty_harness.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "console/cp437.hpp"
#include "fakes/temp_folder.hpp"

namespace keylark::e2e {

namespace {

using Clock = std::chrono::steady_clock;

// Written to the terminal by the harness itself once the child has ended:
// everything read before it is the child's output, all of it.
constexpr std::string_view drainMarker = "\x1bP keylark-pty-harness drained \x1b\\";

// Writes all of bytes, waiting briefly whenever the other side is full.
void writeFully(int fd, std::string_view bytes) {
    // A write may take part of the bytes; the loop goes on with the rest. An error other than a
    // full buffer or an interruption drops the rest without a report.
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
        } else if (written < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd room{fd, POLLOUT, 0};
            ::poll(&room, 1, 100);
        } else {
            return;
        }
    }
}

// Milliseconds left until the deadline, never negative.
int remainingMs(Clock::time_point deadline) {
    // The cast cuts to whole milliseconds: 0.9 ms left gives 0, and a poll with 0 looks without
    // waiting.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

}  // namespace

struct PtyCallbacks {
    static int setTermProp(VTermProp property, VTermValue* value, void* user) {
        if (property == VTERM_PROP_CURSORVISIBLE) static_cast<PtyTerminal*>(user)->cursorVisible_ = value->boolean;
        return 1;
    }
    static int bell(void* user) {
        static_cast<PtyTerminal*>(user)->bells_++;
        return 1;
    }
};

namespace {

// The entries go by position in libvterm's struct, and the table is static because libvterm keeps
// the pointer to it.
const VTermScreenCallbacks screenCallbacks = {
    nullptr, nullptr, nullptr, &PtyCallbacks::setTermProp, &PtyCallbacks::bell, nullptr, nullptr, nullptr,
};

}  // namespace

PtyTerminal::PtyTerminal(const std::string& binaryPath, const PtyOptions& options) {
    start(
        [&binaryPath, &options] {
            std::vector<char*> argv{const_cast<char*>(binaryPath.c_str())};
            for (const std::string& argument : options.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            // execv passes on the environment that start has set, and returns only when it fails;
            // the message then goes to the child's standard error and the status is 127.
            execv(binaryPath.c_str(), argv.data());
            std::perror("exec");
            _exit(127);
        },
        options);
}

PtyTerminal::PtyTerminal(const std::function<int()>& child, const PtyOptions& options) {
    // _exit skips the exit handlers and static destructors copied from the test process, which
    // must not run a second time in the child.
    start([&child] { _exit(child()); }, options);
}

// Ends a child that still runs with SIGKILL, which it cannot catch or ignore, and reaps it so that
// no zombie stays behind.
PtyTerminal::~PtyTerminal() {
    if (running_) {
        ::kill(child_, SIGKILL);
        int status = 0;
        ::waitpid(child_, &status, 0);
    }
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
    if (vterm_) vterm_free(vterm_);
}

// Opens the pseudo-terminal at its size and the emulator that reads it.
void PtyTerminal::open(const PtyOptions& options) {
    rows_ = options.rows;
    columns_ = options.columns;
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows_);
    size.ws_col = static_cast<unsigned short>(columns_);
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0)
        throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    // The child takes the terminal as its standard files; no other program
    // started from here keeps this one open.
    ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
    ::tcgetattr(slave_, &termiosBefore_);

    vterm_ = vterm_new(rows_, columns_);
    vterm_set_utf8(vterm_, 1);
    screen_ = vterm_obtain_screen(vterm_);
    // Set before the reset, so that the cursor state the reset reports already reaches
    // cursorVisible_.
    vterm_screen_set_callbacks(screen_, &screenCallbacks, this);
    vterm_screen_reset(screen_, 1);
}

// Forks the child onto the terminal as its controlling terminal, with the
// environment of the options, and runs inChild there.
void PtyTerminal::start(const std::function<void()>& inChild, const PtyOptions& options) {
    open(options);
    stateHome_ = options.stateHome;
    if (stateHome_.empty()) {
        ownStateHome_ = std::make_unique<fakes::TempFolder>("keylark-pty-state");
        stateHome_ = ownStateHome_->path.string();
    }
    // Text still in stdio buffers would be copied by fork and could be printed twice.
    std::fflush(nullptr);
    child_ = ::fork();
    if (child_ < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    if (child_ == 0) {
        ::setsid();
        ::ioctl(slave_, TIOCSCTTY, 0);
        int devNull = ::open("/dev/null", O_RDWR);
        ::dup2(options.stdinFromDevNull ? devNull : slave_, STDIN_FILENO);
        ::dup2(options.stdoutToDevNull ? devNull : slave_, STDOUT_FILENO);
        int errorFile = options.stderrPath.empty()
            ? slave_
            : ::open(options.stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(errorFile, STDERR_FILENO);
        if (devNull > STDERR_FILENO) ::close(devNull);
        if (slave_ > STDERR_FILENO) ::close(slave_);
        ::close(master_);
        if (!options.workingDirectory.empty() && ::chdir(options.workingDirectory.c_str()) != 0) _exit(126);
        ::setenv("TERM", options.term.c_str(), 1);
        ::setenv("LANG", options.locale.c_str(), 1);
        ::setenv("LC_ALL", options.locale.c_str(), 1);
        ::unsetenv("LINES");
        ::unsetenv("COLUMNS");
        ::setenv("XDG_STATE_HOME", stateHome_.c_str(), 1);
        // The settings file and the course cache beside the history, never
        // the user's own, unless the options name others.
        ::setenv("XDG_CONFIG_HOME", (stateHome_ + "/config").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (stateHome_ + "/cache").c_str(), 1);
        // Applied after the settings above, so that an entry overrides them: "NO_COLOR=1" sets the
        // variable, "NO_COLOR=" sets it empty, and "NO_COLOR" without the sign removes it.
        for (const std::string& entry : options.environment) {
            auto equals = entry.find('=');
            if (equals != std::string::npos)
                ::setenv(entry.substr(0, equals).c_str(), entry.c_str() + equals + 1, 1);
            else
                ::unsetenv(entry.c_str());
        }
        if (options.ignoreHangup) ::signal(SIGHUP, SIG_IGN);
        // Crash tests end children by SIGSEGV and SIGABRT: no core files.
        rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        // 0 means no limit. With SIGXFSZ ignored, a write past the limit fails with EFBIG instead
        // of ending the child.
        if (options.fileSizeLimit) {
            ::signal(SIGXFSZ, SIG_IGN);
            rlimit fileSize{options.fileSizeLimit, options.fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &fileSize);
        }
        // The group goes first, since after setuid the process may no longer change it. A process
        // that is not root stays as it is.
        if (options.unprivileged && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) _exit(125);
        inChild();
        // Reached only if inChild returns: the forked copy must not carry on with the parent's
        // test code.
        _exit(127);
    }
    running_ = true;
}

void PtyTerminal::send(std::string_view bytes) { writeFully(master_, bytes); }

// The master does not block, so a full terminal ends the loop with EAGAIN: if 6 of 10 bytes fit,
// the result is 6 and the caller still holds the other 4.
std::size_t PtyTerminal::sendWhatFits(std::string_view bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t written = ::write(master_, bytes.data() + sent, bytes.size() - sent);
        if (written > 0)
            sent += static_cast<std::size_t>(written);
        else if (written < 0 && errno == EINTR)
            continue;
        else
            break;
    }
    return sent;
}

void PtyTerminal::signal(int signalNumber) {
    // Once the child is reaped its number may belong to another process, so nothing is sent then.
    if (running_) ::kill(child_, signalNumber);
}

void PtyTerminal::resize(int rows, int columns) {
    rows_ = rows;
    columns_ = columns;
    vterm_set_size(vterm_, rows, columns);
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    if (master_ >= 0) ::ioctl(master_, TIOCSWINSZ, &size);
}

// Written on the slave side, the bytes arrive at the master like output of the child, so they
// reach output_ and the screen too.
void PtyTerminal::writeFromOutside(std::string_view bytes) { writeFully(slave_, bytes); }

// Closing the master hangs the terminal up, for which the kernel sends SIGHUP to the session
// leader. The -1 tells resize, readAvailable and drainAfterExit that there is nothing left to use.
void PtyTerminal::closeTerminal() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
}

// The state letter in /proc/<pid>/stat follows the command name in brackets.
bool PtyTerminal::stopped() const {
    if (!running_) return false;
    std::FILE* stat = std::fopen(("/proc/" + std::to_string(child_) + "/stat").c_str(), "r");
    if (!stat) return false;
    char text[512] = {};
    std::size_t length = std::fread(text, 1, sizeof text - 1, stat);
    std::fclose(stat);
    std::string_view line(text, length);
    // The command name may hold a bracket itself, so the last one counts: in "12 (a) b) T 1" the
    // state is the T two places behind it. T is a stop by a signal, t one by a tracer.
    auto close = line.rfind(')');
    return close != std::string_view::npos && close + 2 < line.size() &&
        (line[close + 2] == 'T' || line[close + 2] == 't');
}

// Keeps the child's bytes and shows them on the emulated screen.
void PtyTerminal::feed(std::string_view bytes) {
    if (watcher_) watcher_(bytes);
    output_.append(bytes);
    vterm_input_write(vterm_, bytes.data(), bytes.size());
}

// Waits up to timeoutMs for output, then reads all there is.
void PtyTerminal::readAvailable(int timeoutMs) {
    // With nothing to read, the pause keeps waitUntil from spinning until the child ends.
    if (master_ < 0) {
        ::poll(nullptr, 0, timeoutMs);
        return;
    }
    pollfd input{master_, POLLIN, 0};
    if (::poll(&input, 1, timeoutMs) <= 0) return;
    char buffer[65536];
    for (;;) {
        ssize_t count = ::read(master_, buffer, sizeof buffer);
        if (count > 0) {
            feed(std::string_view(buffer, static_cast<std::size_t>(count)));
            continue;
        }
        if (count < 0 && errno == EINTR) continue;
        return;
    }
}

// Notes the child's end, if it has ended, and reads the rest of its output.
void PtyTerminal::checkChild() {
    if (!running_) return;
    int status = 0;
    if (::waitpid(child_, &status, WNOHANG) != child_) return;
    running_ = false;
    if (WIFEXITED(status)) {
        exitStatus_.exited = true;
        exitStatus_.code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        exitStatus_.signal = WTERMSIG(status);
    }
    drainAfterExit();
}

// The child is gone but its last output may still be on its way through the
// pseudo-terminal. The marker, written behind it on the same side, arrives
// after all of it.
void PtyTerminal::drainAfterExit() {
    if (master_ < 0) return;
    writeFully(slave_, drainMarker);
    std::string tail;
    auto deadline = Clock::now() + std::chrono::seconds(10);
    while (tail.find(drainMarker) == std::string::npos && Clock::now() < deadline) {
        pollfd input{master_, POLLIN, 0};
        if (::poll(&input, 1, remainingMs(deadline)) <= 0) continue;
        char buffer[65536];
        ssize_t count = ::read(master_, buffer, sizeof buffer);
        if (count > 0) tail.append(buffer, static_cast<std::size_t>(count));
    }
    auto marker = tail.find(drainMarker);
    // The marker itself is cut off and does not reach the screen. If it did not arrive within the
    // 10 seconds, marker is npos and all of tail is fed.
    feed(std::string_view(tail).substr(0, marker));
}

bool PtyTerminal::waitUntil(const std::function<bool(const PtyTerminal&)>& condition,
                            std::chrono::milliseconds timeout) {
    auto deadline = Clock::now() + timeout;
    for (;;) {
        // Asked before the checks for the end, so after the child's last output has been drained
        // the condition gets one more look; waitForExit depends on it.
        if (condition(*this)) return true;
        if (!running_ || Clock::now() >= deadline) return false;
        // Slices of at most 20 ms, as the child's end is noticed only between reads: with 3000 ms
        // left it waits up to 20, with 7 ms left up to 7.
        readOutput(std::chrono::milliseconds(std::min(remainingMs(deadline), 20)));
    }
}

bool PtyTerminal::readOutput(std::chrono::milliseconds timeout) {
    if (!running_) return false;
    readAvailable(static_cast<int>(timeout.count()));
    checkChild();
    return running_;
}

bool PtyTerminal::waitForText(int row, int column, std::string_view text, std::chrono::milliseconds timeout) {
    return waitUntil(
        [&](const PtyTerminal& terminal) { return terminal.rowText(row, column).compare(0, text.size(), text) == 0; },
        timeout);
}

bool PtyTerminal::waitForExit(std::chrono::milliseconds timeout) {
    return waitUntil([](const PtyTerminal& terminal) { return !terminal.running(); }, timeout);
}

ScreenCell PtyTerminal::cell(int row, int column) const {
    VTermScreenCell cell{};
    // Rows and columns count from 1 here and from 0 in libvterm: cell(1, 1) is its position 0, 0.
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    ScreenCell shown;
    if (cell.chars[0] == 0) {
        shown.text = " ";
    } else {
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) appendUtf8(shown.text, cell.chars[i]);
    }
    // -1 is the terminal's default color, 0 and up a palette index, -2 a direct RGB color, which
    // has no index.
    auto index = [](const VTermColor& color, bool isDefault) {
        if (isDefault) return -1;
        return VTERM_COLOR_IS_INDEXED(&color) ? static_cast<int>(color.indexed.idx) : -2;
    };
    shown.foreground = index(cell.fg, VTERM_COLOR_IS_DEFAULT_FG(&cell.fg));
    shown.background = index(cell.bg, VTERM_COLOR_IS_DEFAULT_BG(&cell.bg));
    shown.bold = cell.attrs.bold;
    shown.blink = cell.attrs.blink;
    shown.reverse = cell.attrs.reverse;
    return shown;
}

std::string PtyTerminal::rowText(int row, int first, int last) const {
    if (last < 0) last = columns_;
    std::string text;
    // A cell can add several bytes, "┘" three of them, so a byte offset in the result is not a
    // column.
    for (int column = first; column <= last; ++column) text += cell(row, column).text;
    return text;
}

std::string PtyTerminal::rowCodes(int row, int first, int last) const {
    if (last < 0) last = columns_;
    std::string codes;
    for (int column = first; column <= last; ++column) {
        VTermScreenCell shown{};
        vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &shown);
        // One byte per cell, so the byte at offset i is column first + i. A character without a
        // CP437 code becomes "?", and combining marks are left out.
        auto code = shown.chars[0] == 0 ? std::optional<std::uint8_t>(' ') : cp437FromUnicode(shown.chars[0]);
        codes += static_cast<char>(code.value_or('?'));
    }
    return codes;
}

int PtyTerminal::cursorRow() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
    return position.row + 1;
}

int PtyTerminal::cursorColumn() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
    return position.col + 1;
}

// Asked through the slave side held open here, so it works after the child has ended as well.
termios PtyTerminal::termiosNow() const {
    termios settings{};
    ::tcgetattr(slave_, &settings);
    return settings;
}

void PtyTerminal::setTermios(const termios& settings) { ::tcsetattr(slave_, TCSANOW, &settings); }

bool sameTermios(const termios& a, const termios& b) {
    // Compared field by field, since padding bytes in the struct could differ; c_line is not
    // compared.
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
        std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 && cfgetispeed(&a) == cfgetispeed(&b) &&
        cfgetospeed(&a) == cfgetospeed(&b);
}

std::string termiosText(const termios& settings) {
    char text[160];
    std::snprintf(text, sizeof text, "iflag %#o oflag %#o cflag %#o lflag %#o VMIN %d VTIME %d",
                  static_cast<unsigned>(settings.c_iflag), static_cast<unsigned>(settings.c_oflag),
                  static_cast<unsigned>(settings.c_cflag), static_cast<unsigned>(settings.c_lflag), settings.c_cc[VMIN],
                  settings.c_cc[VTIME]);
    return text;
}

}  // namespace keylark::e2e
