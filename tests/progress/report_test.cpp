// The progress report: of the sample history in every form and at every
// width (within the width, ASCII when it should be, color only when asked
// for; its pictures in docs/tools show the text itself), and its parts: the
// lessons' labels, the table of the last runs, the figures of the runs that
// ended a line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

#include "fakes/text_lines.hpp"
#include "progress/report.hpp"
#include "stats_picture.hpp"

namespace keylark {
namespace {

using fakes::linesOf;
using fakes::withoutColor;

const ProgressReport& sample() {
    static const ProgressReport report = docs::sampleProgressReport();
    return report;
}

// Every form at every width keeps within the width (the narrowest layout
// within its own), and ASCII means ASCII.
TEST(ReportForms, EveryLineFitsItsWidth) {
    for (int width : {20, 59, 60, 61, 72, 75, 76, 79, 80, 81, 100, 119, 120, 121, 200}) {
        for (int form = 0; form < 4; ++form) {
            const ReportStyle style{width, (form & 1) != 0, (form & 2) != 0};
            SCOPED_TRACE(testing::Message() << "width " << width << " color " << style.color << " utf8 " << style.utf8);
            const std::string text = reportText(sample(), style);
            for (const std::string& line : linesOf(text))
                EXPECT_LE(textColumns(line), std::max(width, narrowestReport)) << line;
            if (!style.utf8) {
                for (char c : withoutColor(text)) ASSERT_TRUE(c == '\n' || (c >= 0x20 && c <= 0x7E)) << int(c);
            }
            EXPECT_EQ(text.find('\x1b') != std::string::npos, style.color);
        }
    }
}

// Color adds to the text and takes nothing away: the charts and tables read
// the same without it; only the keyboard and its legend show the levels by
// color, and by the ASCII marks instead of shade characters.
TEST(ReportForms, ColorChangesOnlyTheKeyboard) {
    const std::vector<std::string> plain = linesOf(reportText(sample(), ReportStyle{80, false, true}));
    const std::string coloredText = reportText(sample(), ReportStyle{80, true, true});
    const std::vector<std::string> colored = linesOf(withoutColor(coloredText));
    // The parts before the keyboard's heading, and from the confusions on.
    const auto split = [](const std::vector<std::string>& lines) {
        const auto keys = std::find(lines.begin(), lines.end(), "Keys by miss rate, the last 22 runs");
        const auto confusions = std::find(lines.begin(), lines.end(), "Most frequent confusions");
        EXPECT_LT(keys, confusions);
        return std::pair{std::vector<std::string>(lines.begin(), keys),
                         std::vector<std::string>(confusions, lines.end())};
    };
    const auto [plainBefore, plainAfter] = split(plain);
    const auto [coloredBefore, coloredAfter] = split(colored);
    EXPECT_EQ(coloredBefore, plainBefore);
    EXPECT_EQ(coloredAfter, plainAfter);
    EXPECT_GT(plainBefore.size() + plainAfter.size(), 50u);
    // t is missed far more often than one in ten: black on bright yellow,
    // marked as the top level is in ASCII.
    EXPECT_NE(coloredText.find("\x1b[30;103mt@@\x1b[0m"), std::string::npos);
    EXPECT_NE(coloredText.find("plain: not typed"), std::string::npos);
}

// Counts of runs of seven digits and more widen their columns, so that each
// count stays under its heading; the lines keep to the width.
TEST(Report, CountsOfRunsBeyondAMillionKeepTheirColumns) {
    ProgressReport report = sample();
    report.allTotals.runs = 12'345'678;
    report.courseBests.front().runs = 1'234'567;
    report.courseBests.front().number = 123456;
    for (int width : {60, 80, 120}) {
        SCOPED_TRACE(width);
        const std::vector<std::string> lines = linesOf(reportText(report, ReportStyle{width, false, false}));
        for (const std::string& line : lines) EXPECT_LE(textColumns(line), width) << line;
        // The end of each count is where its heading ends.
        const auto endOf = [&](std::string_view start, std::string_view text) {
            const auto line = std::find_if(lines.begin(), lines.end(),
                                           [&](const std::string& each) { return each.starts_with(start); });
            return line == lines.end() ? std::string::npos : line->find(text) + text.size();
        };
        EXPECT_EQ(endOf("All ", "12345678"), lines[2].find("Runs") + 4) << lines[2];
        const std::string course = "  123456 ";
        const auto heading = std::find_if(lines.begin(), lines.end(),
                                          [](const std::string& line) { return line.starts_with("  Lesson"); });
        ASSERT_NE(heading, lines.end());
        EXPECT_EQ(endOf(course, " 1234567"), heading->find("Runs") + 4) << *heading;
    }
}

// A paste of twenty million keys: the panel's single-precision count stops
// at 16,777,216, the table shows the true counts; a run from before they
// were kept shows the panel's.
TEST(Report, LastRunsShowTheTrueCounts) {
    ProgressReport report = sample();
    report.lastRuns.resize(2);
    report.lastRuns[0].keystrokes = 16'777'216;
    report.lastRuns[0].errors = 16'777'216;
    report.lastRuns[0].keysTyped = 20'000'001;
    report.lastRuns[0].errorsJudged = 19'999'999;
    report.lastRuns[1].keystrokes = 4321;
    report.lastRuns[1].errors = 21;
    const std::string text = reportText(report, ReportStyle{100, false, false});
    EXPECT_NE(text.find(" 20000001 19999999 "), std::string::npos) << text;
    EXPECT_EQ(text.find("16777216"), std::string::npos) << text;
    EXPECT_NE(text.find(" 4321 "), std::string::npos) << text;
}

TEST(Report, LessonLabels) {
    StoredRun run;
    run.lessonKind = "course";
    run.lessonNumber = 3;
    run.lessonName = "home-row-s-l";
    EXPECT_EQ(lessonLabel(run), "#3 home-row-s-l");
    run.lessonKind = "weak";
    run.lessonName = "/tmp/keylark-weak-x.dta";
    EXPECT_EQ(lessonLabel(run), "weak keys");
    run.lessonName = "keys qz";
    EXPECT_EQ(lessonLabel(run), "keys qz");
    run.lessonKind = "file";
    run.lessonName = "/home/ada/letter.txt";
    EXPECT_EQ(lessonLabel(run), "/home/ada/letter.txt");
}

StoredRun tableRun(std::string kind, std::string lessonName, std::int64_t keystrokes, std::int64_t errors) {
    StoredRun run;
    run.startedAt = "2024-12-24T09:05:23+01:00";
    run.drillSeconds = 600;
    run.lessonKind = std::move(kind);
    run.lessonName = std::move(lessonName);
    run.lines = 12;
    run.keystrokes = keystrokes;
    run.errors = errors;
    run.accuracy = 96.5f;
    run.wordsPerMinute = 41.25f;
    return run;
}

// The last runs' table keeps every column under its heading, in every form
// and width, however long the lesson's name and however large the counts:
// all its lines are equally wide. Counts are in full as far as the width
// has room for them.
TEST(Report, LastRunsTableKeepsItsColumns) {
    struct Case {
        const char* name;
        StoredRun run;
        bool utf8;
        std::vector<std::string> shown;  // in the run's line at 80 columns
    } cases[] = {
        {"CountsOfMillionsInFull",
         tableRun("drives", "keylrk.dta", 123456789, 1234567),
         false,
         {" 123456789 ", " 1234567 "}},
        {"AccentedPath",
         tableRun("file",
                  "/home/ada/\xC3\x9C"
                  "bungen/f\xC3\xBCr.txt",
                  90, 3),
         true,
         {"  \u2026ada/\xC3\x9C"
          "bungen/f\xC3\xBCr.txt  "}},
        {"AccentedPathInAscii",
         tableRun("file",
                  "/home/ada/\xC3\x9C"
                  "bungen/f\xC3\xBCr.txt",
                  90, 3),
         false,
         {"  ...a/?bungen/f?r.txt  "}},
        {"WideName",
         tableRun("file", "/\u65E5\u672C\u8A9E\u306E\u30EC\u30C3\u30B9\u30F3.txt", 90, 3),
         true,
         {"  \u2026\u672C\u8A9E\u306E\u30EC\u30C3\u30B9\u30F3.txt   "}},
        {"HugeCountsStillFit",
         tableRun("drives", "keylrk.dta", 9'000'000'000'000'000'000, 8'000'000'000'000'000'000),
         false,
         {" 9000000000000000000 ", " 8e+18 "}},
    };
    for (const Case& c : cases) {
        for (int width : {60, 80, 120}) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << width);
            ProgressReport report;
            report.lastRuns = {c.run, tableRun("course", "home-row", 2632, 85)};
            const auto lines = lastRunsLines(report, ReportStyle{width, false, c.utf8}, width);
            ASSERT_EQ(lines.size(), 4u);
            for (std::size_t i = 1; i < lines.size(); ++i) {
                EXPECT_EQ(textColumns(lines[i]), textColumns(lines[1])) << lines[i];
                EXPECT_LE(textColumns(lines[i]), width) << lines[i];
            }
            if (width != 80) continue;
            for (const std::string& part : c.shown) EXPECT_NE(lines[2].find(part), std::string::npos) << lines[2];
        }
    }
    ProgressReport millions;
    millions.lastRuns = {tableRun("drives", "keylrk.dta", 123456789, 1234567)};
    const auto narrow = lastRunsLines(millions, ReportStyle{60, false, false}, 60);
    EXPECT_NE(narrow[2].find(" 1234567 "), std::string::npos) << "the errors in full on a narrow table: " << narrow[2];
}

TEST(Report, LastRunsHeading) {
    ProgressReport report;
    report.lastRuns = {tableRun("drives", "keylrk.dta", 90, 3)};
    EXPECT_EQ(lastRunsLines(report, ReportStyle{}, 80).front(), "The last run");
    report.lastRuns.push_back(report.lastRuns.front());
    EXPECT_EQ(lastRunsLines(report, ReportStyle{}, 80).front(), "The last 2 runs");
}

// A run that ended no line shows the start-up screen's 100.00 % and 0.00 wpm:
// no figures of its own. The best, the latest and a lesson's best are of the
// runs that ended a line; without any, the report says so.
TEST(Report, FiguresOnlyOfRunsThatEndedALine) {
    ProgressReport report;
    report.today = "2024-12-24";
    report.allTotals = {2, 30};
    StoredRun started = tableRun("course", "home-row", 40, 2);
    started.lines = 0;
    started.accuracy = 100;
    started.wordsPerMinute = 0;
    started.lessonNumber = 6;
    report.lastRuns = {started};
    LessonBest unmeasured;
    unmeasured.number = 6;
    unmeasured.name = "home-row";
    unmeasured.runs = 2;
    report.courseBests = {unmeasured};
    const auto none = summaryLines(report, ReportStyle{});
    EXPECT_EQ(none.back(), noFiguresText);
    // On a narrow report the sentence goes over two lines.
    const auto narrow = summaryLines(report, ReportStyle{60, false, false});
    ASSERT_GE(narrow.size(), 2u);
    EXPECT_LE(narrow[narrow.size() - 2].size(), 60u);
    EXPECT_EQ(narrow[narrow.size() - 2] + " " + narrow.back(), noFiguresText);
    EXPECT_EQ(
        std::count_if(none.begin(), none.end(), [](const std::string& line) { return line.find('%') != line.npos; }),
        0);
    const auto course = courseLines(report, ReportStyle{}, 80);
    ASSERT_EQ(course.size(), 3u);
    EXPECT_EQ(course[2], "     6 home-row                               2      -           -") << "no best yet";

    report.latestMeasured = tableRun("drives", "keylrk.dta", 900, 30);
    report.latestMeasured->startedAt = "2024-12-23T20:00:00+01:00";
    report.bestWordsPerMinute = {41.25f, "2024-12-23"};
    report.bestAccuracy = {96.5f, "2024-12-23"};
    const auto some = summaryLines(report, ReportStyle{});
    EXPECT_EQ(some.back(), "Latest run        41.25 wpm   96.50 %  2024-12-23 20:00")
        << "the latest run that ended a line";
}

// The course section keeps within the width down to the narrowest report,
// the line of the next lesson with its best run and "next" too: the names
// give way to the figures, and the summary keeps the command to go on.
TEST(Report, CourseSectionFitsItsWidth) {
    ProgressReport report;
    const std::vector<PathLesson> lessons = {{1, "home-row-f-j", 40}, {2, "capitals-right-hand", 40}};
    const std::vector<LessonRun> runs = {{1, 10, 100.0f, 41.25f, 1}, {2, 10, 93.37f, 990.0f, 1}};
    report.course = courseProgress(lessons, runs, PassRule{});
    for (const LessonRun& run : runs)
        report.courseBests.push_back({run.lessonNumber, lessons[static_cast<std::size_t>(run.lessonNumber - 1)].name, 1,
                                      true, run.wordsPerMinute, run.accuracy, "2024-12-24"});
    for (int width : {narrowestReport, 61, 62, 66, 67, 80}) {
        for (bool utf8 : {false, true}) {
            SCOPED_TRACE(testing::Message() << "width " << width << " utf8 " << utf8);
            const auto lines = courseLines(report, ReportStyle{width, false, utf8}, width);
            ASSERT_EQ(lines.size(), 6u);
            for (const std::string& line : lines) EXPECT_LE(textColumns(line), width) << line;
            EXPECT_TRUE(lines[3].ends_with(" 990.00 wpm   93.37 %  2024-12-24  next")) << lines[3];
            EXPECT_EQ(lines[5],
                      width < 67 ? "1 of 2 passed; next: lesson 2 (keylark --next)"
                                 : "1 of 2 passed; next: lesson 2, capitals-right-hand (keylark --next)");
        }
    }
}

TEST(Report, WithoutPracticeInTheLastMonth) {
    ProgressReport report;
    report.today = "2024-12-24";
    report.allTotals = {3, 600};
    report.keyRuns = 3;
    const std::string text = reportText(report, ReportStyle{});
    EXPECT_NE(text.find("\nNo practice in the last 30 days\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("Words per minute by day"), std::string::npos) << text;
    EXPECT_EQ(text.find("Course lessons"), std::string::npos) << "no course runs, no course table";
}

}  // namespace
}  // namespace keylark
