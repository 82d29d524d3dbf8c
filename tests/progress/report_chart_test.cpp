// The charts of the report by day: their scales, the bars on their days,
// the days without figures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "progress/report.hpp"
#include "progress/report_chart.hpp"

namespace keylark {
namespace {

// today is the last day of the charts, which puts their first day at 2024-11-25, 29 days earlier.
ProgressReport reportWithDays(std::initializer_list<PracticeDay> days) {
    ProgressReport report;
    report.today = "2024-12-24";
    report.days = days;
    return report;
}

// The speed scale runs from 0 to the fastest day rounded up to one leading digit: 45.5 gives 50
// and 123 gives 200. The accuracy scale starts at the ten strictly below the worst day, so 90
// gives 80 and that day still rises above the base; 0 stays 0.
TEST(ReportChart, ScalesHoldEveryDay) {
    struct Case {
        const char* name;
        double fastest;
        double leastAccurate;
        double wordsTop;
        double accuracyLow;
    } cases[] = {
        {"Usual", 45.5, 91.2, 50, 90},  {"RoundTop", 40, 95, 40, 90}, {"ExactlyATen", 8, 90, 8, 80},
        {"Beginner", 3.2, 40.5, 4, 40}, {"Fast", 123, 99.9, 200, 90}, {"NothingRight", 0, 0, 1, 0},
        {"Perfect", 30, 100, 30, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second day's speed of 1.0 is what gives NothingRight its top of 1.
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
    const ProgressReport report = reportWithDays(
        {{"2024-11-25", 1, 60, 40, 99}, {"2024-12-24", 1, 60, 15, 99}, {"2024-11-01", 1, 60, 80, 99}});
    const DayChart chart = wordsPerMinuteChart(report);
    ASSERT_EQ(chart.values.size(), 30u);
    EXPECT_EQ(chart.values.front(), 40.0);
    EXPECT_EQ(chart.values.back(), 15.0);
    EXPECT_EQ(chart.high, 40) << "a day before the chart's days is left out";
    const auto lines = chartLines(chart, ReportStyle{80, false, false}, 80);
    ASSERT_EQ(lines.size(), 1u + chartRows + 2);
    EXPECT_EQ(lines[1], " 40 |#");
    EXPECT_EQ(lines[3], "    |#");
    // Six rows share 40 words per minute, so 15 fills 15 / 40 * 6 = 2.25 of them: two full cells
    // and a quarter. Each day takes two columns, which puts the last of 30 at column 58, counted
    // from 0.
    EXPECT_EQ(lines[4], " 20 |#" + std::string(57, ' ') + ".") << "a quarter of a cell shows as a dot";
    EXPECT_EQ(lines[6], "    |#" + std::string(57, ' ') + "#");
    EXPECT_EQ(lines[7], "  0 +" + std::string(60, '-'));
    EXPECT_EQ(lines[8], "     11-25" + std::string(23, ' ') + "12-10" + std::string(21, ' ') + "12-24");
    const auto unicode = chartLines(chart, ReportStyle{80, false, true}, 80);
    EXPECT_EQ(unicode[4], " 20 ┤█" + std::string(57, ' ') + "▂");
    // The length is in bytes: four for the label and three for the cross in UTF-8.
    EXPECT_EQ(unicode[7].substr(0, 7), "  0 ┼");
}

// A day without figures keeps its place among the 30 but holds no value, which is not the same as
// a value of 0.
TEST(ReportChart, DaysWithoutFiguresHaveNoBar) {
    const ProgressReport report = reportWithDays(
        {{"2024-12-23", 1, 60, 40.0, 80.0}, {"2024-12-24", 3, 90, std::nullopt, std::nullopt}});
    for (const DayChart& chart : {wordsPerMinuteChart(report), accuracyChart(report)}) {
        SCOPED_TRACE(chart.title);
        ASSERT_EQ(chart.values.size(), 30u);
        EXPECT_TRUE(chart.values[28].has_value());
        EXPECT_FALSE(chart.values[29].has_value());
    }
    EXPECT_EQ(accuracyChart(report).low, 70) << "scaled to the days with figures";
}

}  // namespace
}  // namespace keylark
