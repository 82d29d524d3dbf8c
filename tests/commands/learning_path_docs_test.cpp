// The README and the manual quote the learning path's own texts: the lines
// after a run of a course lesson and of a file, the default goal of --pass
// (as --help gives it too), and the count of the bundled course's lessons.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "commands/command_line.hpp"
#include "progress/learning_path.hpp"

namespace keylark {
namespace {

namespace fs = std::filesystem;

std::string sourceFile(const char* name) {
    std::ifstream in(fs::path(KEYLARK_SOURCE_DIR) / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The manual's text as it reads: roff's "\-" is a hyphen.
std::string manualText() {
    std::string text = sourceFile("docs/keylark.1");
    for (std::size_t at = text.find("\\-"); at != std::string::npos; at = text.find("\\-", at)) text.erase(at, 1);
    return text;
}

// The lines of the first example (.EX to .EE) after heading.
std::vector<std::string> exampleAfter(const std::string& text, const std::string& heading) {
    std::vector<std::string> lines;
    std::size_t at = text.find("\n" + heading + "\n");
    if (at == std::string::npos) return lines;
    at = text.find("\n.EX\n", at);
    const std::size_t end = text.find("\n.EE\n", at);
    if (at == std::string::npos || end == std::string::npos) return lines;
    for (at += 5; at < end;) {
        const std::size_t next = text.find('\n', at);
        lines.push_back(text.substr(at, std::min(next, end) - at));
        at = next + 1;
    }
    return lines;
}

// The manual's example: lesson 3 of the bundled course passed at 96.20 %
// over 12 lines, with lessons 1 and 2 passed before it.
std::vector<std::string> passedLessonThree() {
    const std::vector<PathLesson> lessons = {
        {1, "home-row-f-j", 40}, {2, "home-row-d-k", 40}, {3, "home-row-s-l", 40}, {4, "home-row-a-semicolon", 44}};
    const std::vector<LessonRun> before = {{1, 10, 99, 30, 1}, {2, 10, 99, 30, 1}};
    CourseProgress progress = courseProgress(lessons, before, PassRule{});
    FinishedRun run;
    run.lessonKind = LessonKind::Course;
    run.lessonNumber = 3;
    run.lessonName = "home-row-s-l";
    run.lessonLines = 40;
    run.lines = 12;
    run.accuracy = 96.2f;
    run.wordsPerMinute = 41.5f;
    countRun(progress, {3, 12, 96.2f, 41.5f, 1}, PassRule{});
    return afterRunLines(run, PassRule{}, progress);
}

TEST(LearningPathDocuments, ManualShowsTheLinesAfterARun) {
    const std::string manual = manualText();
    const std::vector<std::string> lines = passedLessonThree();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], "Next: keylark --next (lesson 4, home-row-a-semicolon)");
    EXPECT_EQ(exampleAfter(manual, ".SH AFTER A RUN"), lines);
    FinishedRun file;
    file.lessonKind = LessonKind::File;
    const std::vector<std::string> recorded = afterRunLines(file, PassRule{}, {});
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_NE(manual.find("\"" + recorded[0] + "\""), std::string::npos) << recorded[0];
}

TEST(LearningPathDocuments, ReadmeQuotesTheJudgementAndTheGoal) {
    const std::string readme = sourceFile("README.md");
    const std::vector<std::string> lines = passedLessonThree();
    ASSERT_EQ(lines.size(), 3u);
    // The README breaks its lines at blanks.
    std::string flowing = readme;
    for (char& c : flowing)
        if (c == '\n') c = ' ';
    EXPECT_NE(flowing.find("(\"" + lines[1] + "\")"), std::string::npos) << lines[1];
    const std::string goal = "at least " + std::to_string(PassRule{}.lines) + " of its lines";
    EXPECT_NE(flowing.find(goal), std::string::npos) << goal;
    EXPECT_NE(flowing.find("at least " + goalAccuracyText(PassRule{}.accuracy) + " %"), std::string::npos);
}

TEST(LearningPathDocuments, DefaultGoalAndCourseSizeAsTheProgramHasThem) {
    const std::string manual = manualText();
    const std::string rule = passRuleText(PassRule{});
    EXPECT_NE(usageText().find("(default " + rule + ")"), std::string::npos) << usageText();
    EXPECT_NE(manual.find("The default is " + rule + "."), std::string::npos) << rule;
    std::size_t lessons = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(KEYLARK_SOURCE_DIR) / "lessons/course"))
        lessons += entry.path().extension() == ".dta";
    EXPECT_NE(manual.find("(\"1 of " + std::to_string(lessons) + " passed\")"), std::string::npos) << lessons;
}

}  // namespace
}  // namespace keylark
