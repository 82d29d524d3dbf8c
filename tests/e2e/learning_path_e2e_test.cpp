// The learning path end to end: the real binary in a pseudo-terminal with a
// temporary XDG_STATE_HOME goes through the bundled course with --next, a
// run of lesson 1 typed right passes it and --next moves on, a run at about
// 92 % does not, --list and --stats show the marks, and --pass re-judges the
// past. A UTF-8 file is drilled as its ASCII form, a CP437 file as it is.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/number_text.hpp"
#include "e2e/pty_harness.hpp"
#include "e2e/printed_run.hpp"
#include "fakes/temp_folder.hpp"

namespace keylark::e2e {
namespace {

namespace fs = std::filesystem;
using fakes::TempFolder;

const std::string beginText = "Hit \u25C4\u2500\u2518 to Begin";

// The lines a lesson of the bundled course drills, in order.
std::vector<std::string> lessonLines(const std::string& fileName) {
    std::ifstream lesson(fs::path(KEYLARK_SOURCE_DIR) / "lessons/course" / fileName, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(lesson, line, '\r');) {
        if (!line.empty() && line[0] == '\n') line.erase(0, 1);
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

std::string trimmed(const std::string& row) {
    std::size_t first = row.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return row.substr(first, row.find_last_not_of(' ') - first + 1);
}

// A state folder for the history and a drive a: without a lesson.
struct PathRun {
    TempFolder state{"keylark-path-state"};
    TempFolder drive{"keylark-path-drive"};
    PtyOptions options(const std::vector<std::string>& arguments) const {
        PtyOptions options;
        options.workingDirectory = drive.path.string();
        options.stateHome = state.path.string();
        options.arguments = arguments;
        return options;
    }
    PrintedRun printed(const std::vector<std::string>& arguments) const {
        return runWithoutTerminal(KEYLARK_BINARY, arguments, {"XDG_STATE_HOME=" + state.path.string()});
    }
};

// Types count lines of the lesson shown, each waited for on row 14: with
// wrong keys, about one in thirteen of them, when sloppy.
void typeLines(PtyTerminal& terminal, const std::vector<std::string>& lines, std::size_t count, bool sloppy) {
    ASSERT_TRUE(terminal.waitForText(13, 33, beginText)) << terminal.rowText(13);
    terminal.send("\r");
    int keystrokes = 0;
    int errors = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& line = lines[i % lines.size()];
        ASSERT_TRUE(terminal.waitUntil([&](const PtyTerminal& t) { return trimmed(t.rowText(14)) == line; }))
            << terminal.rowText(14) << "\nexpected: " << line;
        std::string keys = line;
        for (char& key : keys) {
            if (sloppy && (errors + 1) * 1000 <= (keystrokes + 1) * 75) {
                key = key == '#' ? '%' : '#';
                ++errors;
            }
            ++keystrokes;
        }
        terminal.send(keys);
        ASSERT_TRUE(terminal.waitForText(22, 11, formatField(countTemplate, static_cast<float>(keystrokes))))
            << terminal.rowText(22);
        terminal.send("\r");
    }
    // The last Enter taken: the typed row holds only the cursor mark again.
    ASSERT_TRUE(terminal.waitUntil([](const PtyTerminal& t) {
        return t.rowText(16).find_first_not_of(" _") == std::string::npos;
    })) << terminal.rowText(16);
}

void endByFarewell(PtyTerminal& terminal) {
    terminal.send("\x1b");
    ASSERT_TRUE(terminal.waitForText(19, 62, "HIT")) << terminal.rowText(19);
    terminal.send("\r");
    ASSERT_TRUE(terminal.waitForExit());
}

// The first line keylark --next shows after the begin prompt.
std::string nextLessonShown(const PathRun& run, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> arguments = {"--next"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    PtyTerminal terminal(KEYLARK_BINARY, run.options(arguments));
    if (!terminal.waitForText(13, 33, beginText)) return "no begin prompt: " + terminal.rowText(13);
    terminal.send("\r");
    terminal.waitUntil([](const PtyTerminal& t) { return !trimmed(t.rowText(14)).empty(); });
    const std::string shown = trimmed(terminal.rowText(14));
    terminal.send("\x1b");
    terminal.waitForText(19, 62, "HIT");
    terminal.send("\r");
    terminal.waitForExit();
    return shown;
}

TEST(LearningPathEndToEnd, NextGoesOnOnceALessonIsPassed) {
    const std::vector<std::string> first = lessonLines("01-home-row-f-j.dta");
    const std::vector<std::string> second = lessonLines("02-home-row-d-k.dta");
    ASSERT_GE(first.size(), 10u);
    ASSERT_FALSE(second.empty());
    PathRun run;
    EXPECT_EQ(nextLessonShown(run), first[0]);
    {
        PtyTerminal terminal(KEYLARK_BINARY, run.options({"--next"}));
        typeLines(terminal, first, 10, false);
        endByFarewell(terminal);
        EXPECT_EQ(terminal.exitStatus().code, 0);
        EXPECT_EQ(trimmed(terminal.rowText(1, 72, 77)), "100.00");
    }
    EXPECT_EQ(nextLessonShown(run), second[0]);

    // About 92 %: not passed, and --next stays on lesson 2.
    {
        PtyTerminal terminal(KEYLARK_BINARY, run.options({"-n"}));
        typeLines(terminal, second, 10, true);
        endByFarewell(terminal);
        const float accuracy = std::stof(trimmed(terminal.rowText(1, 72, 77)));
        EXPECT_GE(accuracy, 90.0f);
        EXPECT_LT(accuracy, 95.0f);
    }
    EXPECT_EQ(nextLessonShown(run), second[0]);

    const PrintedRun list = run.printed({"--list"});
    EXPECT_EQ(list.status, 0) << list.standardError;
    EXPECT_NE(list.standardOutput.find("  1  * home-row-f-j "), std::string::npos) << list.standardOutput;
    EXPECT_NE(list.standardOutput.find("100.00 %"), std::string::npos);
    EXPECT_NE(list.standardOutput.find("  next\n"), std::string::npos);
    const std::size_t lessonCount = list.standardOutput.find("1 of ") != std::string::npos
        ? std::stoul(list.standardOutput.substr(list.standardOutput.find("1 of ") + 5))
        : 0;
    EXPECT_GE(lessonCount, 25u);
    const std::string ofAll = " of " + std::to_string(lessonCount) + " passed";
    EXPECT_NE(list.standardOutput.find("1" + ofAll), std::string::npos);
    const PrintedRun stats = run.printed({"--stats"});
    EXPECT_EQ(stats.status, 0) << stats.standardError;
    EXPECT_NE(stats.standardOutput.find("1" + ofAll + "; next: lesson 2, home-row-d-k (keylark --next)"),
              std::string::npos)
        << stats.standardOutput;

    // A milder rule judges the run at 92 % again: lesson 2 is passed.
    EXPECT_NE(run.printed({"--list", "--pass=90"}).standardOutput.find("2" + ofAll), std::string::npos);
    EXPECT_NE(run.printed({"--stats", "--pass=90"}).standardOutput.find("2" + ofAll), std::string::npos);
    const std::vector<std::string> third = lessonLines("03-home-row-s-l.dta");
    EXPECT_EQ(nextLessonShown(run, {"--pass=90"}), third.at(0));
}

// A UTF-8 file with characters outside ASCII is drilled as its ASCII form,
// told on standard error before the screen; a CP437 file is drilled as the
// single-byte text it is.
TEST(LearningPathEndToEnd, OwnTextInUtf8IsDrilledAsAscii) {
    PathRun run;
    TempFolder errors{"keylark-path-errors"};
    const fs::path utf8 = run.drive.write("web.txt", "caf\xc3\xa9 \xe2\x80\x9cyes\xe2\x80\x9d \xe2\x80\x94 no\r\n");
    PtyOptions options = run.options({utf8.string()});
    options.stderrPath = (errors.path / "stderr").string();
    {
        PtyTerminal terminal(KEYLARK_BINARY, options);
        const std::string ascii = "cafe \"yes\" -- no";
        typeLines(terminal, {ascii}, 1, false);
        EXPECT_EQ(terminal.rowText(23, 11, 16), formatField(countTemplate, 0.0f));
        endByFarewell(terminal);
        EXPECT_EQ(terminal.exitStatus().code, 0);
    }
    const std::string standardError = fakes::fileBytes(errors.path / "stderr");
    EXPECT_TRUE(standardError.starts_with("keylark: ")) << standardError;
    EXPECT_TRUE(standardError.ends_with("web.txt: 4 characters replaced by their ASCII forms\n")) << standardError;
    // The copy is gone with the run.
    for (const auto& entry : fs::directory_iterator(fs::temp_directory_path()))
        EXPECT_FALSE(entry.path().filename().string().starts_with("keylark-text-") &&
                     fs::last_write_time(entry) > fs::last_write_time(utf8))
            << entry.path();

    const fs::path cp437 = run.drive.write("dos.txt", "caf\x82 na\x8bve\r\n");
    PtyTerminal terminal(KEYLARK_BINARY, run.options({cp437.string()}));
    ASSERT_TRUE(terminal.waitForText(13, 33, beginText)) << terminal.rowText(13);
    terminal.send("\r");
    ASSERT_TRUE(terminal.waitUntil([](const PtyTerminal& t) {
        return trimmed(t.rowText(14)) == "caf\u00e9 na\u00efve";
    })) << terminal.rowText(14);
    terminal.send("\x1b");
    terminal.send("\r");
    ASSERT_TRUE(terminal.waitForExit());
}

}  // namespace
}  // namespace keylark::e2e
