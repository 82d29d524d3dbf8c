// The command line end to end: the real binary with arguments, in a
// pseudo-terminal where it drills, and without any terminal where it only
// prints.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e/e2e_support.hpp"
#include "e2e/printed_run.hpp"
#include "e2e/pty_harness.hpp"
#include "fakes/temp_folder.hpp"

namespace keylark::e2e {
namespace {

namespace fs = std::filesystem;

// The program answers bad arguments before it reads a key; a generous
// bound, far below the drill's own pace of waiting for keys.
constexpr std::chrono::milliseconds atOnce{5'000};

using fakes::TempFolder;

std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The lesson files of the course in order, as its index in the source tree
// names them; the build copies them beside the program.
std::vector<std::string> courseLessonFiles() {
    std::ifstream index(fs::path(KEYLARK_SOURCE_DIR) / "lessons/course/index.tsv", std::ios::binary);
    std::vector<std::string> files;
    for (std::string line; std::getline(index, line);)
        if (!line.empty() && line[0] != '#' && line.find('\t') != std::string::npos)
            files.push_back(line.substr(0, line.find('\t')));
    return files;
}

// The first line a lesson file drills: its first non-empty line, CR LF text.
std::string firstLessonLine(const std::string& fileName) {
    std::ifstream lesson(fs::path(KEYLARK_SOURCE_DIR) / "lessons/course" / fileName, std::ios::binary);
    std::string line;
    while (std::getline(lesson, line, '\r')) {
        if (!line.empty() && line[0] == '\n') line.erase(0, 1);
        if (!line.empty()) return line;
    }
    return "";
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

TEST(CommandLineEndToEnd, CourseLessonIsDrilledAfterTheBeginPrompt) {
    const std::vector<std::string> lessons = courseLessonFiles();
    ASSERT_GE(lessons.size(), 3u);
    const std::string expected = firstLessonLine(lessons[2]);
    ASSERT_FALSE(expected.empty());
    ASSERT_LE(expected.size(), 80u) << "a longer line is drilled in pieces";
    TempFolder folder;  // drive a: without a lesson
    PtyOptions options;
    options.workingDirectory = folder.path.string();
    options.arguments = {"--lesson", "3"};
    PtyTerminal terminal(KEYLARK_BINARY, options);
    ASSERT_TRUE(terminal.waitForText(13, 33, beginText)) << terminal.rowText(13);
    terminal.send("\r");
    ASSERT_TRUE(terminal.waitUntil([&](const PtyTerminal& t) { return trimmed(t.rowText(14)) == expected; }))
        << terminal.rowText(14) << "\nexpected: " << expected;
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
    const std::string lessonCount = std::to_string(courseLessonFiles().size());
    const std::vector<RefusedCase> cases = {
        {"LessonOutOfRange",
         {"--lesson=999"},
         2,
         "keylark: --lesson=999: there is no lesson 999; the course has lessons 1 to " + lessonCount +
             "\nSee the lessons with 'keylark --list'.\n"},
        {"UnknownOption", {"-x"}, 2, "keylark: unknown option '-x'\nTry 'keylark --help'.\n"},
        {"StrayArgument", {"a.txt", "b.txt"}, 2, "keylark: unexpected argument 'b.txt'\nTry 'keylark --help'.\n"},
        {"LessonWithoutValue", {"--lesson"}, 2, "keylark: option '--lesson' needs a value\nTry 'keylark --help'.\n"},
        {"Missing", {"@/absent.txt"}, 1, "keylark: @/absent.txt: File not found\n"},
        {"Fifo", {"@/pipe"}, 1, "keylark: @/pipe: Not a regular file\n"},
        {"Directory", {"@/sub"}, 1, "keylark: @/sub: Not a regular file\n"},
        {"EmptyFile", {"@/empty.txt"}, 1, "keylark: @/empty.txt: No line to drill\n"},
        {"OnlyLineEnds", {"@/blank.txt"}, 1, "keylark: @/blank.txt: No line to drill\n"},
        {"ListAndStats",
         {"--list", "--stats"},
         2,
         "keylark: give --list or --stats, not both\nTry 'keylark --help'.\n"},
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
        expectRestored(terminal);
        EXPECT_EQ(fileText(options.stderrPath), placed(row.standardError));
    }
}

// A name echoed on a terminal cannot drive it: its control bytes arrive
// escaped, and the terminal gets no byte below 32 but the line end.
TEST(CommandLineEndToEnd, ANameEchoedOnTheTerminalIsQuoted) {
    PtyOptions options;
    options.arguments = {"x\x1b]0;pwned\a"};
    PtyTerminal terminal(KEYLARK_BINARY, options);
    ASSERT_TRUE(terminal.waitForExit(atOnce));
    EXPECT_EQ(terminal.exitStatus().code, 1);
    EXPECT_EQ(terminal.output(), "keylark: 'x'$'\\033'']0;pwned'$'\\a': File not found\r\n");
    EXPECT_EQ(terminal.rowText(1, 1, 50), "keylark: 'x'$'\\033'']0;pwned'$'\\a': File not found");
}

// An answer that cannot be written is a failure with its reason, never a
// silent success.
TEST(CommandLineEndToEnd, AnAnswerThatCannotBeWrittenFails) {
    fakes::TempFolder folder;
    for (const char* option : {"--help", "--version", "--list"}) {
        SCOPED_TRACE(option);
        const fs::path errors = folder.path / "stderr";
        std::string command = std::string("'") + KEYLARK_BINARY + "' " + option + " >/dev/full 2>'" + errors.string() +
            "' </dev/null";
        int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_EQ(fileText(errors.string()), "keylark: write error: No space left on device\n");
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
    // A heading, a line for every lesson of the course, a blank line and a
    // hint; every lesson opens and holds lines to drill.
    PrintedRun list = runWithoutTerminal(KEYLARK_BINARY, {"--list"});
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.standardError, "");
    const std::vector<std::string> lessons = courseLessonFiles();
    std::vector<std::string> rows;
    for (std::size_t at = 0, end; (end = list.standardOutput.find('\n', at)) != std::string::npos; at = end + 1)
        rows.push_back(list.standardOutput.substr(at, end - at));
    ASSERT_EQ(rows.size(), lessons.size() + 3) << list.standardOutput;
    for (std::size_t i = 0; i < lessons.size(); ++i) {
        SCOPED_TRACE(lessons[i]);
        // "  3  top-row-..." from "03-top-row-....dta"
        std::string number = std::to_string(i + 1);
        std::string name = lessons[i].substr(3, lessons[i].size() - 3 - 4);
        EXPECT_TRUE(rows[i + 1].starts_with(std::string(3 - number.size(), ' ') + number + "  " + name + " "))
            << rows[i + 1];
    }
}

}  // namespace
}  // namespace keylark::e2e
