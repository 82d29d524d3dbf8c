// The learning path end to end: the real binary in a pseudo-terminal with a
// temporary XDG_STATE_HOME goes through the bundled course with --next, a
// run of lesson 1 typed right passes it (said on rows 3 to 5, below the final
// panel, with the next command) and --next moves on, a run at about 92 % does
// not, --list and --stats show the marks, and --pass re-judges the past. A
// UTF-8 file is drilled as its ASCII form, a CP437 file as it is.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/number_text.hpp"
#include "e2e/e2e_support.hpp"
#include "e2e/pty_harness.hpp"
#include "e2e/printed_run.hpp"
#include "fakes/temp_folder.hpp"

namespace keylark::e2e {
namespace {

namespace fs = std::filesystem;
using fakes::TempFolder;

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

// The line of text that starts with start, or "" when none does.
std::string lineOf(const std::string& text, const std::string& start) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        if (text.compare(at, start.size(), start) == 0) return text.substr(at, end - at);
        at = end + 1;
    }
    return "";
}

// A panel field read back as a number; a '%' in front marks one too wide.
float fieldValue(const std::string& field) {
    const std::string text = trimmed(field);
    return std::stof(text.substr(text.starts_with('%') ? 1 : 0));
}

// The screen a course run ends on: rows 1 and 2 exactly the final panel of
// keystrokes keys with errors wrong ones (less the clock, the date and the
// speed, which depend on the moment) in the panel's colors, the lines after
// the run on rows 3 to 5 with nothing below, and the cursor at column 1 of
// row 24.
void expectEndOfCourseRun(const PtyTerminal& terminal, const PtyOptions& options, int keystrokes, int errors,
                          const std::vector<std::string>& after) {
    const std::string accuracy = terminal.rowText(1, 72, 77);
    std::string first = terminal.rowText(1);
    first.replace(36, 8, 8, ' ');
    EXPECT_EQ(first,
              "Keystrokes" + formatField(countTemplate, static_cast<float>(keystrokes)) + std::string(42, ' ') +
                  "Accuracy" + std::string(5, ' ') + accuracy + " % ");
    EXPECT_EQ(accuracy.find_first_not_of(' '), accuracy.find_first_of("0123456789")) << accuracy;
    std::string second = terminal.rowText(2);
    second.replace(35, 10, 10, ' ');
    // The speed, however wide: a run typed by the test can pass 999.99,
    // which the panel shows with a '%' in front.
    second.replace(70, 10, 10, ' ');
    EXPECT_EQ(second,
              "Errors    " + formatField(countTemplate, static_cast<float>(errors)) + std::string(42, ' ') +
                  "Words/Minute" + std::string(10, ' '));
    for (int column : {1, 79}) {
        expectLook(terminal, options.term, 1, column, 0x70);
        expectLook(terminal, options.term, 2, column, 0x70);
    }
    for (int row = 3; row <= options.rows; ++row) {
        const std::size_t line = static_cast<std::size_t>(row - 3);
        std::string expected = line < after.size() ? after[line] : "";
        expected.resize(80, ' ');
        EXPECT_EQ(terminal.rowText(row), expected) << "row " << row;
    }
    EXPECT_EQ(terminal.cursorRow(), 24);
    EXPECT_EQ(terminal.cursorColumn(), 1);
    EXPECT_TRUE(terminal.cursorVisible());
    expectRestored(terminal);
}

// The heading after a run of a lesson, with the speed the panel shows.
std::string headingAfterRun(const PtyTerminal& terminal, const std::string& lesson) {
    const std::string speed = terminal.rowText(3).substr(std::min(lesson.size() + 2, std::size_t{80}));
    EXPECT_FLOAT_EQ(fieldValue(speed.substr(0, speed.find(' '))), fieldValue(terminal.rowText(2, 72, 80)));
    return lesson + ": " + speed.substr(0, speed.find(' ')) + " words per minute";
}

// The first line keylark --next shows after the begin prompt.
std::string nextLessonShown(const StateRun& run, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> arguments = {"--next"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return firstLineShown(run.options(arguments));
}

TEST(LearningPathEndToEnd, NextGoesOnOnceALessonIsPassed) {
    const std::vector<std::string> first = lessonLines("01-home-row-f-j.dta");
    const std::vector<std::string> second = lessonLines("02-home-row-d-k.dta");
    ASSERT_GE(first.size(), 10u);
    ASSERT_FALSE(second.empty());
    StateRun run;
    EXPECT_EQ(nextLessonShown(run), first[0]);
    int keystrokes = 0;
    for (std::size_t i = 0; i < 10; ++i) keystrokes += static_cast<int>(first[i].size());
    {
        const PtyOptions options = run.options({"--next"});
        PtyTerminal terminal(KEYLARK_BINARY, options);
        typeLines(terminal, first, 10, false);
        endByFarewell(terminal);
        EXPECT_EQ(terminal.exitStatus().code, 0);
        EXPECT_EQ(trimmed(terminal.rowText(1, 72, 77)), "100.00");
        expectEndOfCourseRun(
            terminal, options, keystrokes, 0,
            {headingAfterRun(terminal, "Lesson 1, home-row-f-j"), "passed: 100.00 % over 10 lines, goal 95 % over 10",
             "Next: keylark --next (lesson 2, home-row-d-k)"});
    }
    EXPECT_EQ(nextLessonShown(run), second[0]);

    // About 92 %: not passed, and --next stays on lesson 2.
    std::string secondAccuracy;
    {
        const PtyOptions options = run.options({"-n"});
        PtyTerminal terminal(KEYLARK_BINARY, options);
        typeLines(terminal, second, 10, true);
        endByFarewell(terminal);
        const std::string accuracy = trimmed(terminal.rowText(1, 72, 77));
        secondAccuracy = accuracy;
        EXPECT_GE(std::stof(accuracy), 90.0f);
        EXPECT_LT(std::stof(accuracy), 95.0f);
        int secondKeystrokes = 0;
        for (std::size_t i = 0; i < 10; ++i) secondKeystrokes += static_cast<int>(second[i].size());
        expectEndOfCourseRun(terminal, options, secondKeystrokes, std::stoi(trimmed(terminal.rowText(2, 11, 16))),
                             {headingAfterRun(terminal, "Lesson 2, home-row-d-k"),
                              "not passed: " + accuracy + " % over 10 lines, goal 95 % over 10",
                              "Next: keylark --next (lesson 2, home-row-d-k)"});
    }
    EXPECT_EQ(nextLessonShown(run), second[0]);

    std::size_t lessonCount = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(KEYLARK_SOURCE_DIR) / "lessons/course"))
        lessonCount += entry.path().extension() == ".dta";
    EXPECT_EQ(lessonCount, 26u);
    const std::string ofAll = " of " + std::to_string(lessonCount) + " passed";

    // In a pipe the pass mark is '*'; the lesson at the course position says
    // "next"; each lesson tried shows its best accuracy.
    const PrintedRun list = run.printed({"--list"});
    EXPECT_EQ(list.status, 0) << list.standardError;
    EXPECT_TRUE(lineOf(list.standardOutput, "  1  * home-row-f-j ").find(" 100.00 % ") != std::string::npos)
        << list.standardOutput;
    const std::string listed = lineOf(list.standardOutput, "  2    home-row-d-k ");
    EXPECT_TRUE(listed.ends_with("  next")) << list.standardOutput;
    EXPECT_NE(listed.find(" " + trimmed(secondAccuracy) + " % "), std::string::npos) << listed;
    EXPECT_NE(list.standardOutput.find("\n1" + ofAll + ". Go on with 'keylark --next'.\n"), std::string::npos);
    const PrintedRun stats = run.printed({"--stats"});
    EXPECT_EQ(stats.status, 0) << stats.standardError;
    EXPECT_NE(lineOf(stats.standardOutput, "     1 * home-row-f-j "), "") << stats.standardOutput;
    EXPECT_TRUE(lineOf(stats.standardOutput, "     2   home-row-d-k ").ends_with("  next")) << stats.standardOutput;
    EXPECT_NE(stats.standardOutput.find("\n1" + ofAll + "; next: lesson 2, home-row-d-k (keylark --next)\n"),
              std::string::npos)
        << stats.standardOutput;
    // On a UTF-8 terminal the mark is a check mark.
    {
        PtyOptions options = run.options({"--list"});
        options.rows = 40;
        PtyTerminal terminal(KEYLARK_BINARY, options);
        ASSERT_TRUE(terminal.waitForExit());
        EXPECT_EQ(terminal.rowText(2, 1, 19), "  1  \u2713 home-row-f-j");
    }

    // A milder rule judges the run at 92 % again: lesson 2 is passed.
    const PrintedRun milder = run.printed({"--list", "--pass=90"});
    EXPECT_NE(lineOf(milder.standardOutput, "  2  * home-row-d-k "), "") << milder.standardOutput;
    EXPECT_TRUE(lineOf(milder.standardOutput, "  3    home-row-s-l ").ends_with("  next")) << milder.standardOutput;
    EXPECT_NE(milder.standardOutput.find("\n2" + ofAll), std::string::npos);
    EXPECT_NE(run.printed({"--stats", "--pass=90"})
                  .standardOutput.find("\n2" + ofAll + "; next: lesson 3, home-row-s-l (keylark --next)\n"),
              std::string::npos);
    const std::vector<std::string> third = lessonLines("03-home-row-s-l.dta");
    EXPECT_EQ(nextLessonShown(run, {"--pass=90"}), third.at(0));
}

// A UTF-8 file with characters outside ASCII is drilled as its ASCII form,
// told on standard error before the screen; a CP437 file is drilled as the
// single-byte text it is.
TEST(LearningPathEndToEnd, OwnTextInUtf8IsDrilledAsAscii) {
    StateRun run;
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
