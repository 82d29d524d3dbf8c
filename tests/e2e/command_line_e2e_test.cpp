// The command line end to end: the real binary with arguments, in a
// pseudo-terminal where it drills, and without any terminal where it only
// prints.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e/printed_run.hpp"
#include "e2e/pty_harness.hpp"

namespace keylark::e2e {
namespace {

namespace fs = std::filesystem;

const std::string beginText = "Hit \u25C4\u2500\u2518 to Begin";
// The program answers bad arguments before it reads a key; a generous
// bound, far below the drill's own pace of waiting for keys.
constexpr std::chrono::milliseconds atOnce{5'000};

// A fresh folder under the system's temporary folder, removed afterwards.
struct TempFolder {
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "keylark-command-e2e-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    fs::path write(const std::string& name, const std::string& content) const {
        std::ofstream(path / name, std::ios::binary) << content;
        return path / name;
    }
    fs::path path;
};

std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A file named on the command line, with --no-beep: its first line after the
// begin prompt, and a wrong key blinks without a beep.
TEST(CommandLineEndToEnd, FileIsDrilledAfterTheBeginPrompt) {
    TempFolder folder;
    // Drive a: holds a lesson too; the file named wins.
    folder.write("keylrk.dta", "from drive a\r\n");
    fs::path own = folder.write("own text.txt", "jumps over the dog\nsecond\n");
    PtyOptions options;
    options.workingDirectory = folder.path.string();
    options.arguments = {"--no-beep", own.string()};
    PtyTerminal terminal(KEYLARK_BINARY, options);
    ASSERT_TRUE(terminal.waitForText(13, 33, beginText)) << terminal.rowText(13);
    terminal.send("\r");
    ASSERT_TRUE(terminal.waitForText(14, 32, "jumps over the dog")) << terminal.rowText(14);
    terminal.send("x");
    ASSERT_TRUE(terminal.waitForText(23, 1, "Errors         1")) << terminal.rowText(23);
    EXPECT_EQ(terminal.cell(16, 32).text, "x");
    EXPECT_TRUE(terminal.cell(16, 32).blink);
    EXPECT_EQ(terminal.bells(), 0);
    terminal.send("\x1b");
    terminal.send("\r");
    ASSERT_TRUE(terminal.waitForExit());
    EXPECT_EQ(terminal.exitStatus().code, 0);
}

// A FILE that cannot be drilled, or arguments that make no sense: one line
// on standard error, the status, and not a byte on the terminal, at once.
TEST(CommandLineEndToEnd, RefusedBeforeTheTerminalIsTouched) {
    struct RefusedCase {
        const char* name;
        std::vector<std::string> arguments;  // "@" stands for the test's folder
        int status;
        std::string standardError;
    };
    TempFolder folder;
    folder.write("empty.txt", "");
    folder.write("blank.txt", "\r\n\r\n");
    fs::create_directory(folder.path / "sub");
    ASSERT_EQ(mkfifo((folder.path / "pipe").c_str(), 0600), 0);
    const std::string at = folder.path.string();
    const std::vector<RefusedCase> cases = {
        {"UnknownOption", {"-x"}, 2, "keylark: unknown option '-x'\nTry 'keylark --help'.\n"},
        {"StrayArgument", {"a.txt", "b.txt"}, 2, "keylark: unexpected argument 'b.txt'\nTry 'keylark --help'.\n"},
        {"LessonWithoutValue", {"--lesson"}, 2, "keylark: option '--lesson' needs a value\nTry 'keylark --help'.\n"},
        {"Missing", {"@/absent.txt"}, 1, "keylark: @/absent.txt: File not found\n"},
        {"Fifo", {"@/pipe"}, 1, "keylark: @/pipe: Not a regular file\n"},
        {"Directory", {"@/sub"}, 1, "keylark: @/sub: Not a regular file\n"},
        {"EmptyFile", {"@/empty.txt"}, 1, "keylark: @/empty.txt: No line to drill\n"},
        {"OnlyLineEnds", {"@/blank.txt"}, 1, "keylark: @/blank.txt: No line to drill\n"},
    };
    auto placed = [&](std::string text) {
        for (std::size_t found; (found = text.find('@')) != std::string::npos;) text.replace(found, 1, at);
        return text;
    };
    for (const RefusedCase& row : cases) {
        SCOPED_TRACE(row.name);
        PtyOptions options;
        for (const std::string& argument : row.arguments) options.arguments.push_back(placed(argument));
        options.stderrPath = (folder.path / "stderr").string();
        PtyTerminal terminal(KEYLARK_BINARY, options);
        ASSERT_TRUE(terminal.waitForExit(atOnce));
        EXPECT_TRUE(terminal.exitStatus().exited);
        EXPECT_EQ(terminal.exitStatus().code, row.status);
        EXPECT_EQ(terminal.output(), "");
        EXPECT_TRUE(sameTermios(terminal.termiosBefore(), terminal.termiosNow()));
        EXPECT_EQ(fileText(options.stderrPath), placed(row.standardError));
    }
}

TEST(CommandLineEndToEnd, PrintsWithoutATerminal) {
    PrintedRun help = runWithoutTerminal(KEYLARK_BINARY, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.standardOutput.starts_with("Usage: keylark [OPTION]... [FILE]\n")) << help.standardOutput;
    EXPECT_EQ(help.standardError, "");
    PrintedRun version = runWithoutTerminal(KEYLARK_BINARY, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.standardOutput, "keylark " KEYLARK_VERSION "\n");
    EXPECT_EQ(version.standardError, "");
}

}  // namespace
}  // namespace keylark::e2e
