// The real program inside a real tmux: a detached session of 80x25 runs it,
// send-keys types, and capture-pane -p -e shows what the pane holds, with
// its attributes. Skipped where tmux is not installed.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_support.hpp"

namespace keylark::e2e {
namespace {

// One cell of the pane as capture-pane describes it.
struct PaneCell {
    std::string text = " ";
    int foreground = -1;  // palette index; -1 the default
    int background = -1;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
};

using Pane = std::vector<std::vector<PaneCell>>;

// Applies one SGR sequence's parameters to the current attributes.
void applySgr(PaneCell& current, const std::vector<int>& parameters) {
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        int p = parameters[i];
        if (p == 0) {
            current = PaneCell{};
        } else if (p == 1) {
            current.bold = true;
        } else if (p == 5) {
            current.blink = true;
        } else if (p == 7) {
            current.reverse = true;
        } else if (p == 22) {
            current.bold = false;
        } else if (p == 25) {
            current.blink = false;
        } else if (p == 27) {
            current.reverse = false;
        } else if (p >= 30 && p <= 37) {
            current.foreground = p - 30;
        } else if (p >= 40 && p <= 47) {
            current.background = p - 40;
        } else if (p >= 90 && p <= 97) {
            current.foreground = p - 90 + 8;
        } else if (p >= 100 && p <= 107) {
            current.background = p - 100 + 8;
        } else if (p == 39) {
            current.foreground = -1;
        } else if (p == 49) {
            current.background = -1;
        } else if ((p == 38 || p == 48) && i + 2 < parameters.size() && parameters[i + 1] == 5) {
            (p == 38 ? current.foreground : current.background) = parameters[i + 2];
            i += 2;
        }
    }
}

// Reads the output of capture-pane -p -e: text with SGR sequences, whose
// attributes run on from one line to the next.
Pane parsePane(const std::string& captured) {
    Pane pane;
    PaneCell current;
    std::istringstream lines(captured);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<PaneCell> row;
        for (std::size_t i = 0; i < line.size();) {
            if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
                std::size_t end = line.find_first_of("ABCDEFGHJKSTfmhlr", i + 2);
                if (end == std::string::npos) break;
                if (line[end] == 'm') {
                    std::vector<int> parameters;
                    std::stringstream numbers(line.substr(i + 2, end - i - 2));
                    std::string number;
                    while (std::getline(numbers, number, ';'))
                        parameters.push_back(number.empty() ? 0 : std::stoi(number));
                    if (parameters.empty()) parameters.push_back(0);
                    applySgr(current, parameters);
                }
                i = end + 1;
                continue;
            }
            std::size_t length = 1;
            auto lead = static_cast<unsigned char>(line[i]);
            if (lead >= 0xF0)
                length = 4;
            else if (lead >= 0xE0)
                length = 3;
            else if (lead >= 0xC0)
                length = 2;
            PaneCell cell = current;
            cell.text = line.substr(i, length);
            row.push_back(cell);
            i += length;
        }
        pane.push_back(row);
    }
    return pane;
}

// The text of a row from column first to last (1-based), blanks past the
// captured end of the line.
std::string paneText(const Pane& pane, int row, int first, int last) {
    std::string text;
    for (int column = first; column <= last; ++column) {
        bool captured = row >= 1 && row <= static_cast<int>(pane.size()) &&
            column <= static_cast<int>(pane[row - 1].size());
        text += captured ? pane[row - 1][column - 1].text : " ";
    }
    return text;
}

PaneCell paneCell(const Pane& pane, int row, int column) {
    if (row < 1 || row > static_cast<int>(pane.size()) || column > static_cast<int>(pane[row - 1].size())) return {};
    return pane[row - 1][column - 1];
}

// A shell word in single quotes.
std::string shellWord(const std::string& word) {
    std::string text = "'";
    for (char c : word) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
}

// What a command prints on standard output, and whether it succeeded.
bool runCommand(const std::string& command, std::string* output = nullptr) {
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return false;
    std::string text;
    char buffer[4096];
    std::size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, count);
    int status = ::pclose(pipe);
    if (output) *output = text;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Checks condition every 20 ms until it holds or a generous time has
// passed: a failure guard, not a timing.
bool eventually(const std::function<bool()>& condition) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// A tmux server of the test's own, on its own socket and configuration,
// running keylark in an 80x25 pane without a status line. After keylark
// ends, the pane lives on (a sleep) so that its last screen can be read,
// and its exit status is left in a file.
struct TmuxSession {
    LessonFolder folder;
    std::string tmux;
    std::filesystem::path statusFile;

    TmuxSession() {
        auto conf = folder.write("tmux.conf", "set -g default-terminal tmux-256color\nset -g status off\n");
        // No beeps on the machine's speakers: a device that cannot open.
        auto alsa = folder.write("asound.conf", "pcm.!default { type hw card 97 device 0 }\n");
        statusFile = folder.path / "status";
        // The history of runs goes to the test's folder, not the user's.
        tmux = "env LC_ALL=C.UTF-8 LANG=C.UTF-8 XDG_STATE_HOME=" + shellWord((folder.path / "state").string()) +
            " ALSA_CONFIG_PATH=" + shellWord(alsa.string()) + " tmux -S " +
            shellWord((folder.path / "socket").string()) + " -f " + shellWord(conf.string());
    }
    ~TmuxSession() { runCommand(tmux + " kill-server 2>/dev/null"); }

    bool start(const std::string& program) {
        std::string inPane = shellWord(program) + "; echo $? > " + shellWord(statusFile.string()) + "; exec sleep 600";
        return runCommand(tmux + " new-session -d -s drill -x 80 -y 25 -c " + shellWord(folder.path.string()) + " " +
                          shellWord(inPane));
    }
    bool sendKeys(const std::string& keys) { return runCommand(tmux + " send-keys -t drill " + keys); }
    Pane capture() const {
        std::string captured;
        runCommand(tmux + " capture-pane -p -e -t drill", &captured);
        return parsePane(captured);
    }
    bool waitForText(int row, int column, const std::string& text, Pane& pane) const {
        return eventually([&] {
            pane = capture();
            return paneText(pane, row, column, column + static_cast<int>(text.size()) - 1) == text;
        });
    }
    std::string query(const std::string& format) const {
        std::string output;
        runCommand(tmux + " display-message -p -t drill " + shellWord(format), &output);
        return output;
    }
};

bool tmuxInstalled() { return runCommand("command -v tmux >/dev/null 2>&1"); }

const std::string titleRow = std::string(37, '-') + " KEYLARK TRAINER - a line-at-a-time drill ";

TEST(InsideTmux, StartTypeAndEndShowWhatTheLearnerSees) {
    if (!tmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
    TmuxSession session;
    ASSERT_TRUE(session.start(KEYLARK_BINARY));
    ASSERT_EQ(session.query("#{pane_width}x#{pane_height}"), "80x25\n");

    Pane pane;
    ASSERT_TRUE(session.waitForText(1, 1, titleRow, pane)) << paneText(pane, 1, 1, 80);
    EXPECT_EQ(paneText(pane, 13, 33, 48), "Hit \u25C4\u2500\u2518 to Begin");
    EXPECT_EQ(paneText(pane, 22, 1, 16), "Keystrokes     0");
    // The title bar and the panel are black on white.
    for (int row : {1, 22}) {
        PaneCell cell = paneCell(pane, row, 1);
        EXPECT_EQ(cell.foreground, 0) << row;
        EXPECT_EQ(cell.background, 7) << row;
    }

    ASSERT_TRUE(session.sendKeys("Enter"));
    ASSERT_TRUE(session.waitForText(12, 21, "TYPE THE FOLLOWING LINE EXACTLY AS SHOWN:", pane));
    ASSERT_TRUE(session.sendKeys("-l tx"));
    ASSERT_TRUE(session.waitForText(16, 32, "tx", pane)) << paneText(pane, 16, 1, 80);
    PaneCell right = paneCell(pane, 16, 32);
    PaneCell wrong = paneCell(pane, 16, 33);
    EXPECT_EQ(right.foreground, 15);
    EXPECT_FALSE(right.blink);
    EXPECT_TRUE(wrong.blink);
    EXPECT_EQ(wrong.foreground, 0);
    EXPECT_EQ(wrong.background, 7);
    ASSERT_TRUE(session.waitForText(23, 1, "Errors         1", pane)) << paneText(pane, 23, 1, 80);

    ASSERT_TRUE(session.sendKeys("Escape"));
    ASSERT_TRUE(session.waitForText(19, 62, "HIT", pane)) << paneText(pane, 19, 1, 80);
    ASSERT_TRUE(session.sendKeys("Enter"));
    std::string status;
    ASSERT_TRUE(eventually([&] {
        std::ifstream in(session.statusFile);
        return static_cast<bool>(std::getline(in, status));
    }));
    EXPECT_EQ(status, "0");

    // The final status panel stays at the top, the cursor below the text.
    pane = session.capture();
    EXPECT_EQ(paneText(pane, 1, 1, 16), "Keystrokes     2");
    EXPECT_EQ(paneText(pane, 2, 1, 16), "Errors         1");
    EXPECT_EQ(paneCell(pane, 1, 1).background, 7);
    EXPECT_EQ(session.query("#{cursor_y} #{cursor_x} #{cursor_flag}"), "23 0 1\n");
}

// tmux's keypad keys: keylark turns application mode on, so KPEnter sends
// ESC O M and KP1 ESC O q, and the drill takes them as Enter and 1.
TEST(InsideTmux, KeypadEnterBeginsAndKeypadDigitsType) {
    if (!tmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
    TmuxSession session;
    ASSERT_TRUE(session.start(KEYLARK_BINARY));
    Pane pane;
    ASSERT_TRUE(session.waitForText(22, 1, "Keystrokes     0", pane)) << paneText(pane, 22, 1, 80);
    EXPECT_EQ(paneText(pane, 13, 33, 48), "Hit \u25C4\u2500\u2518 to Begin");
    ASSERT_EQ(session.query("#{keypad_flag}"), "1\n");

    ASSERT_TRUE(session.sendKeys("KPEnter"));
    ASSERT_TRUE(session.waitForText(12, 21, "TYPE THE FOLLOWING LINE EXACTLY AS SHOWN:", pane));
    ASSERT_TRUE(session.sendKeys("KP1"));
    ASSERT_TRUE(session.waitForText(22, 1, "Keystrokes     1", pane)) << paneText(pane, 22, 1, 80);
    EXPECT_EQ(paneText(pane, 16, 32, 33), "1_");
    ASSERT_TRUE(session.sendKeys("KPEnter"));
    ASSERT_TRUE(session.waitForText(14, 39, "jumps", pane)) << paneText(pane, 14, 1, 80);

    ASSERT_TRUE(session.sendKeys("Escape"));
    ASSERT_TRUE(session.waitForText(19, 62, "HIT", pane)) << paneText(pane, 19, 1, 80);
    ASSERT_TRUE(session.sendKeys("KPEnter"));
    std::string status;
    ASSERT_TRUE(eventually([&] {
        std::ifstream in(session.statusFile);
        return static_cast<bool>(std::getline(in, status));
    }));
    EXPECT_EQ(status, "0");
}

}  // namespace
}  // namespace keylark::e2e
