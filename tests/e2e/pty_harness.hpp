// Runs a program in a pseudo-terminal and reads its screen back through
// libvterm, a terminal emulator of the same size, so that end-to-end tests
// can check what a user would see: texts, colors, the cursor, the bell, the
// exit status and the terminal settings the program leaves behind.
//
//     PtyOptions options;
//     options.workingDirectory = lessonDirectory;   // drive a:
//     PtyTerminal terminal(KEYLARK_BINARY, options);
//     ASSERT_TRUE(terminal.waitForText(1, 38, " KEYLARK TRAINER"));
//     terminal.send("\x1b");
//     ASSERT_TRUE(terminal.waitForText(19, 62, "HIT"));
//     terminal.send("\r");
//     ASSERT_TRUE(terminal.waitForExit());
//     EXPECT_EQ(terminal.exitStatus().code, 0);
//     EXPECT_TRUE(sameTermios(terminal.termiosBefore(), terminal.termiosNow()));
//
// Rows and columns are 1-based. The waits are failure guards, not timings:
// each gives up after a generous timeout and then returns false.
#pragma once

#include <termios.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace keylark::fakes {
struct TempFolder;
}

struct VTerm;
struct VTermScreen;

namespace keylark::e2e {

inline constexpr std::chrono::milliseconds defaultTimeout{20'000};

struct PtyOptions {
    int rows = 25;
    int columns = 80;
    std::string term = "xterm-256color";  // TERM of the program
    std::string locale = "C.UTF-8";  // LANG and LC_ALL of the program
    std::string workingDirectory;  // empty: the test's own
    bool stdinFromDevNull = false;  // standard input not a terminal
    bool stdoutToDevNull = false;  // standard output not a terminal
    bool ignoreHangup = false;  // started with SIGHUP ignored, as by nohup
    std::vector<std::string> environment;  // more NAME=value entries for the program; a NAME alone unsets it
    std::vector<std::string> arguments;  // the program's arguments after its name
    std::string stderrPath;  // standard error to this file; empty: the terminal
    // XDG_STATE_HOME of the program, where keylark keeps its history; empty:
    // a fresh folder of the terminal's own, removed with it, so that no test
    // writes in the user's history. XDG_CONFIG_HOME and XDG_CACHE_HOME are
    // its config/ and cache/ (the settings file, the kept courses).
    std::string stateHome;
    // A limit on the size of the files the program writes (RLIMIT_FSIZE),
    // with SIGXFSZ ignored so that a write past it fails as on a full disk;
    // 0: none.
    std::uint64_t fileSizeLimit = 0;
    // Started as the user nobody when the test runs as root, for whom file
    // permissions mean nothing.
    bool unprivileged = false;
};

// One cell as the terminal shows it.
struct ScreenCell {
    std::string text;  // UTF-8; " " for a cell never written
    int foreground = -1;  // palette index 0-255; -1 the terminal's default
    int background = -1;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
};

struct ExitStatus {
    bool exited = false;  // false: still running, or ended by a signal
    int code = -1;  // the exit status when exited
    int signal = 0;  // the signal that ended it, 0 if none
};

class PtyTerminal {
public:
    // Starts the program at binaryPath, with the options' arguments, in a new
    // pseudo-terminal.
    explicit PtyTerminal(const std::string& binaryPath, const PtyOptions& options = {});
    // The program's XDG_STATE_HOME.
    const std::string& stateHome() const { return stateHome_; }
    // Runs child in a forked process on a new pseudo-terminal, instead of a
    // program; its result is the exit status.
    explicit PtyTerminal(const std::function<int()>& child, const PtyOptions& options = {});
    // Kills the child if it is still running.
    ~PtyTerminal();
    PtyTerminal(const PtyTerminal&) = delete;
    PtyTerminal& operator=(const PtyTerminal&) = delete;

    // Types bytes at the terminal's keyboard.
    void send(std::string_view bytes);
    // Types as much of bytes as the terminal takes now, without waiting for
    // room, and returns how many bytes it took.
    std::size_t sendWhatFits(std::string_view bytes);
    // Sends a signal to the child.
    void signal(int signalNumber);
    // Gives the terminal a new size, as a user resizing the window does: the
    // child gets SIGWINCH, and the emulated screen takes the size too.
    void resize(int rows, int columns);
    // Writes bytes to the terminal as another program on it would (a shell
    // while the child is stopped); they show on the emulated screen.
    void writeFromOutside(std::string_view bytes);
    // Closes the terminal's far side, as a window that is closed or a lost
    // connection does. Nothing more is read; the waits still see the end.
    void closeTerminal();
    // Whether the child is stopped (by SIGSTOP, SIGTSTP and the like).
    bool stopped() const;

    // Calls watcher with every piece of the child's output as it is read,
    // before the emulated screen takes it (a benchmark times the pieces).
    void watchOutput(std::function<void(std::string_view)> watcher) { watcher_ = std::move(watcher); }
    // Waits up to timeout for output and reads all there is; false once the
    // child has ended and all of its output is read.
    bool readOutput(std::chrono::milliseconds timeout);
    // Reads output until condition holds (true) or the child has ended and
    // all of its output is read, or the timeout passes (then the condition
    // decides once more).
    bool waitUntil(const std::function<bool(const PtyTerminal&)>& condition,
                   std::chrono::milliseconds timeout = defaultTimeout);
    // Waits until text (UTF-8) stands on row from column on.
    bool waitForText(int row, int column, std::string_view text, std::chrono::milliseconds timeout = defaultTimeout);
    // Waits until the child has ended and all of its output has been read.
    bool waitForExit(std::chrono::milliseconds timeout = defaultTimeout);

    // Text of a row, columns first to last, in UTF-8.
    std::string rowText(int row, int first = 1, int last = -1) const;
    // The same as code page 437 bytes, the screen characters the program
    // wrote ('?' for a character no glyph looks like).
    std::string rowCodes(int row, int first = 1, int last = -1) const;
    ScreenCell cell(int row, int column) const;
    int cursorRow() const;
    int cursorColumn() const;
    bool cursorVisible() const { return cursorVisible_; }
    int bells() const { return bells_; }
    // Every byte the child wrote to the terminal.
    const std::string& output() const { return output_; }

    bool running() const { return running_; }
    // The child's process id, for readings from /proc.
    pid_t pid() const { return child_; }
    const ExitStatus& exitStatus() const { return exitStatus_; }

    // The terminal settings before the child started, and as they are now
    // (after its end: as it left them).
    const termios& termiosBefore() const { return termiosBefore_; }
    termios termiosNow() const;
    // Changes the terminal settings, as another program on the terminal can.
    void setTermios(const termios& settings);

private:
    void open(const PtyOptions& options);
    void start(const std::function<void()>& inChild, const PtyOptions& options);
    void readAvailable(int timeoutMs);
    void checkChild();
    void drainAfterExit();
    void feed(std::string_view bytes);

    int rows_ = 25;
    int columns_ = 80;
    int master_ = -1;
    int slave_ = -1;  // kept open so the settings can be read after the end
    pid_t child_ = -1;
    bool running_ = false;
    ExitStatus exitStatus_;
    termios termiosBefore_{};
    VTerm* vterm_ = nullptr;
    VTermScreen* screen_ = nullptr;
    bool cursorVisible_ = true;
    int bells_ = 0;
    std::string output_;
    std::string stateHome_;
    std::unique_ptr<fakes::TempFolder> ownStateHome_;  // made by the harness, removed with it
    std::function<void(std::string_view)> watcher_;

    friend struct PtyCallbacks;
};

// Whether two sets of terminal settings are the same in every flag and
// control character.
bool sameTermios(const termios& a, const termios& b);
// The flags of a set of terminal settings, for failure messages.
std::string termiosText(const termios& settings);

// The terminal types every end-to-end suite runs on.
inline const std::vector<std::string> terminalTypes = {
    "xterm-256color", "xterm", "screen-256color", "tmux-256color", "linux", "vt100",
};

// A terminal type as a test name: its letters and digits ("xterm256color").
inline std::string terminalTestName(const std::string& term) {
    std::string name;
    for (char c : term)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) name += c;
    return name;
}

}  // namespace keylark::e2e
