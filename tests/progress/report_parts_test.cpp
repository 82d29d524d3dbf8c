// The pieces the progress report is made of: days, texts of numbers and
// names, the levels of the keyboard, the scales of the charts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "progress/calendar.hpp"
#include "progress/report.hpp"
#include "progress/report_chart.hpp"
#include "progress/report_keyboard.hpp"

namespace keylark {
namespace {

TEST(Calendar, DaysBeforeAndAfter) {
    struct Case {
        const char* name;
        const char* day;
        int offset;
        const char* expected;
    } cases[] = {
        {"SameMonth", "2024-12-24", -6, "2024-12-18"},
        {"AcrossMonths", "2024-12-24", -29, "2024-11-25"},
        {"LeapDay", "2024-03-01", -1, "2024-02-29"},
        {"NoLeapDayIn2100", "2100-03-01", -1, "2100-02-28"},
        {"LeapDayIn2000", "2000-03-01", -1, "2000-02-29"},
        {"AcrossYears", "2025-01-03", -7, "2024-12-27"},
        {"Forward", "2024-12-31", 1, "2025-01-01"},
        {"BeforeTheEpoch", "1970-01-01", -1, "1969-12-31"},
        {"NotADayStaysAsItIs", "2024-02-30", -1, "2024-02-30"},
        {"NotADateAtAll", "yesterday", 1, "yesterday"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shiftedDay(c.day, c.offset), c.expected);
    }
    EXPECT_EQ(dayNumber("1970-01-01"), 0);
    EXPECT_EQ(dayNumber("2024-12-24"), 20081);
    EXPECT_FALSE(dayNumber("2024-1-24"));
    EXPECT_FALSE(dayNumber("2024-13-01"));
}

TEST(ReportText, NumbersNamesAndTimes) {
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    } cases[] = {
        {"TwoDecimals", decimalText(54.0, 2), "54.00"},
        {"FewerDecimalsToFit", decimalText(12345.678, 2, 7), "12345.7"},
        {"ExponentWhenNothingElseFits", decimalText(123456789.0, 2, 7), "1e+08"},
        {"Duration", durationText(754.4), "0:12:34"},
        {"DurationRoundsToTheSecond", durationText(59.5), "0:01:00"},
        {"LongDuration", durationText(36 * 3600 + 5), "36:00:05"},
        {"NegativeDurationIsNone", durationText(-3), "0:00:00"},
        {"NotANumberIsNone", durationText(std::nan("")), "0:00:00"},
        {"DurationInHoursWhenTooWide", durationText(5e9, 8), "1e+06 h"},
        {"NameCutAtTheEnd", fitText("home-row-f-j", 8), "home-ro~"},
        {"PathCutAtTheStart", fitText("/home/ada/letter.txt", 12, true), "~/letter.txt"},
        {"FitsAsItIs", fitText("keylrk.dta", 10), "keylrk.dta"},
        {"ControlsAndEscapesShownAsQuestionMarks", printableName("a\x1b[2Jb\xC3\xA9"), "a?[2Jb??"},
        {"Space", characterName(' '), "space"},
        {"Letter", characterName('r'), "r"},
        {"PaddedRight", padRight("ab", 4) + "|", "ab  |"},
        {"PaddedLeftByColumnsNotBytes", padLeft("█", 3), "  █"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.text, c.expected);
    }
    EXPECT_EQ(textColumns("\x1b[1mab\x1b[0m ▁▂"), 5);
    EXPECT_EQ(painted("x", "36", ReportStyle{80, true, false}), "\x1b[36mx\x1b[0m");
    EXPECT_EQ(painted("x", "36", ReportStyle{80, false, true}), "x");
}

TEST(ReportKeyboard, MissLevels) {
    struct Case {
        const char* name;
        std::int64_t asked;
        std::int64_t missed;
        int level;
    } cases[] = {
        {"NeverAsked", 0, 0, -1},      {"NoMisses", 50, 0, 0},         {"JustUnderTwoPercent", 1000, 19, 1},
        {"TwoPercent", 1000, 20, 2},   {"JustUnderFive", 1000, 49, 2}, {"FivePercent", 100, 5, 3},
        {"TenPercent", 10, 1, 4},      {"AllMissed", 7, 7, 4},         {"HugeCounts", 4'000'000'000'000, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(missLevel(c.asked, c.missed), c.level);
    }
}

TEST(ReportKeyboard, ShiftedCharactersCountForTheirKey) {
    ProgressReport report;
    report.keyRuns = 1;
    // 'A' missed 10 in 10, 'a' never: the a key is 10 in 20, shaded fully.
    report.keys['A' - firstKeyCode] = {10, 10};
    report.keys['a' - firstKeyCode] = {10, 0};
    report.keys['!' - firstKeyCode] = {100, 1};
    const auto lines = keyboardLines(report, ReportStyle{80, false, false}, 80);
    EXPECT_NE(lines[3].find("a@@ s  "), std::string::npos) << lines[3];
    EXPECT_NE(lines[1].find("1:: 2  "), std::string::npos) << lines[1];
    EXPECT_EQ(lines.back(), "No wrong keys in the last run");
}

TEST(ReportKeyboard, GridKeepsToTheColumns) {
    const std::vector<std::string> entries = {"typed r for t: 14", "typed a for s: 3", "typed space for n: 120"};
    EXPECT_EQ(gridLines(entries, 60),
              (std::vector<std::string>{"  typed r for t: 14" + std::string(8, ' ') + "typed a for s: 3",
                                        "  typed space for n: 120"}))
        << "each entry takes the widest one's columns and three more";
    EXPECT_EQ(gridLines(entries, 76).size(), 1u);
}

ProgressReport reportWithDays(std::initializer_list<PracticeDay> days) {
    ProgressReport report;
    report.today = "2024-12-24";
    report.days = days;
    return report;
}

TEST(ReportChart, ScalesHoldEveryDay) {
    struct Case {
        const char* name;
        double fastest;
        double leastAccurate;
        double wordsTop;
        double accuracyLow;
    } cases[] = {
        {"Usual", 45.5, 91.2, 50, 90},
        {"RoundTop", 40, 95, 40, 90},
        {"ExactlyATen", 8, 90, 8, 80},
        {"Beginner", 3.2, 40.5, 4, 40},
        {"Fast", 123, 99.9, 200, 90},
        {"NothingRight", 0, 0, 1, 0},
        {"Perfect", 30, 100, 30, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgressReport report = reportWithDays(
            {{"2024-12-01", 1, 60, c.fastest, 99.0}, {"2024-12-24", 1, 60, 1.0, c.leastAccurate}});
        const DayChart words = wordsPerMinuteChart(report);
        EXPECT_EQ(words.high, c.wordsTop);
        EXPECT_EQ(words.low, 0);
        EXPECT_EQ(accuracyChart(report).low, c.accuracyLow);
    }
}

TEST(ReportChart, BarsStandOnTheirDays) {
    // The first day of the chart at its full height, the last a little over
    // a third of it.
    const ProgressReport report =
        reportWithDays({{"2024-11-25", 1, 60, 40, 99}, {"2024-12-24", 1, 60, 15, 99}, {"2024-11-01", 1, 60, 80, 99}});
    const DayChart chart = wordsPerMinuteChart(report);
    ASSERT_EQ(chart.values.size(), 30u);
    EXPECT_EQ(chart.values.front(), 40.0);
    EXPECT_EQ(chart.values.back(), 15.0);
    EXPECT_EQ(chart.high, 40) << "a day before the chart's days is left out";
    const auto lines = chartLines(chart, ReportStyle{80, false, false}, 80);
    ASSERT_EQ(lines.size(), 1u + chartRows + 2);
    EXPECT_EQ(lines[1], " 40 |#");
    EXPECT_EQ(lines[3], "    |#");
    EXPECT_EQ(lines[4], " 20 |#" + std::string(57, ' ') + ".") << "a quarter of a cell shows as a dot";
    EXPECT_EQ(lines[6], "    |#" + std::string(57, ' ') + "#");
    EXPECT_EQ(lines[7], "  0 +" + std::string(60, '-'));
    EXPECT_EQ(lines[8], "     11-25" + std::string(23, ' ') + "12-10" + std::string(21, ' ') + "12-24");
    const auto unicode = chartLines(chart, ReportStyle{80, false, true}, 80);
    EXPECT_EQ(unicode[4], " 20 ┤█" + std::string(57, ' ') + "▂");
    EXPECT_EQ(unicode[7].substr(0, 7), "  0 ┼");
}

TEST(Report, LessonLabels) {
    RunRow run;
    run.lessonKind = "course";
    run.lessonNumber = 3;
    run.lessonName = "home-row-s-l";
    EXPECT_EQ(lessonLabel(run), "#3 home-row-s-l");
    run.lessonKind = "weak";
    run.lessonName = "/tmp/keylark-weak-x.dta";
    EXPECT_EQ(lessonLabel(run), "weak keys");
    run.lessonKind = "file";
    run.lessonName = "/home/ada/letter.txt";
    EXPECT_EQ(lessonLabel(run), "/home/ada/letter.txt");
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
