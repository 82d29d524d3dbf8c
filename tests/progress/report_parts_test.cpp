// The pieces the progress report is made of: days, texts of numbers and
// names, the levels of the keyboard, the scales of the charts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "progress/calendar.hpp"
#include "progress/report.hpp"
#include "progress/report_chart.hpp"
#include "progress/report_keyboard.hpp"

namespace keylark {
namespace {

// shiftedDay hands back its input unchanged when the text is not a real day, so neither
// "2024-02-30" nor "yesterday" turns into some other date. The leap cases hold the Gregorian rule:
// 2100 divides by 100 but not by 400 and has no 29 February, while 2000 divides by 400 and has
// one.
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
    // Days are counted from 1970-01-01 as 0. For 2024-12-24 that is 54 years of 365 days, 13 leap
    // days up to 2020 and 358 days into the year: 19710 + 13 + 358 = 20081.
    EXPECT_EQ(dayNumber("1970-01-01"), 0);
    EXPECT_EQ(dayNumber("2024-12-24"), 20081);
    // The form is strict: a month of one digit is refused although it could be understood, just as
    // a thirteenth month is.
    EXPECT_FALSE(dayNumber("2024-1-24"));
    EXPECT_FALSE(dayNumber("2024-13-01"));
}

// The last argument of decimalText, durationText and countText is the room in columns, and
// precision is given up step by step to fit it. 12345.678 with two decimals takes 8 columns, so
// with 7 it keeps one decimal. 123456789 needs 9 even without decimals and goes to an exponent.
// 5e9 seconds are about 1.39 million hours, written as "1e+06 h".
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
        {"CountInFull", countText(123456789, 9), "123456789"},
        {"CountInExponentOnlyWhenItCannotFit", countText(123456789, 6), "1e+08"},
        {"Space", characterName(' '), "space"},
        {"Letter", characterName('r'), "r"},
        {"PaddedRight", padRight("ab", 4) + "|", "ab  |"},
        {"PaddedLeftByColumnsNotBytes", padLeft("█", 3), "  █"},
    };
    // The texts were already made while the table was being initialized, so this loop only
    // compares them. A crash inside one of the helpers would come before the first case is named
    // in the trace.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.text, c.expected);
    }
    // Escape sequences take no columns and each block character takes one despite its three bytes:
    // "ab", a space and two blocks make 5.
    EXPECT_EQ(textColumns("\x1b[1mab\x1b[0m ▁▂"), 5);
    // Only the second member of ReportStyle turns painting on; the third, UTF-8, has no say in it.
    EXPECT_EQ(painted("x", "36", ReportStyle{80, true, false}), "\x1b[36mx\x1b[0m");
    EXPECT_EQ(painted("x", "36", ReportStyle{80, false, true}), "x");
}

// Names from the history: cut with a mark that cannot be read as a path's
// "~", shown as they are in UTF-8 but for controls and broken bytes, and in
// ASCII one '?' for each character that is not ASCII.
TEST(ReportText, NamesInEachForm) {
    // Both styles are without colour and differ only in the last member. It decides the cutting
    // mark, one column for the ellipsis against three for the dots, and so how much of a name is
    // left: in 8 columns "home-row-f-j" keeps seven characters in UTF-8 and five in ASCII.
    const ReportStyle ascii{80, false, false};
    const ReportStyle utf8{80, false, true};
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    } cases[] = {
        {"NameCutAtTheEnd", fitText("home-row-f-j", 8, utf8), "home-ro\u2026"},
        {"NameCutAtTheEndInAscii", fitText("home-row-f-j", 8, ascii), "home-..."},
        {"PathCutAtTheStart", fitText("/home/ada/letter.txt", 12, utf8, Cut::Start), "\u2026/letter.txt"},
        {"PathCutAtTheStartInAscii", fitText("/home/ada/letter.txt", 12, ascii, Cut::Start), "...etter.txt"},
        {"NarrowerThanTheMark", fitText("letter.txt", 2, ascii), "le"},
        {"FitsAsItIs", fitText("keylrk.dta", 10, ascii), "keylrk.dta"},
        {"ControlsAndEscapes", printableName("a\x1b[2Jb\xC3\xA9", utf8), "a?[2Jb\xC3\xA9"},
        {"ControlsAndEscapesInAscii", printableName("a\x1b[2Jb\xC3\xA9", ascii), "a?[2Jb?"},
        {"AccentsAsTheyAre",
         printableName("\xC3\x9C"
                       "bung f\xC3\xBCr",
                       utf8),
         "\xC3\x9C"
         "bung f\xC3\xBCr"},
        {"OneQuestionMarkPerCharacterInAscii",
         printableName("Gr\xC3\xBC\xC3\x9F"
                       "e \xE6\x97\xA5",
                       ascii),
         "Gr??e ?"},
        {"C1Control", printableName("a\xC2\x85z", utf8), "a?z"},
        {"RightToLeftOverride",
         printableName("txt.\xE2\x80\xAE"
                       "exe",
                       utf8),
         "txt.?exe"},
        {"StrayAndBrokenBytes",
         printableName("a\xFF\xBF"
                       "b\xE2\x82",
                       utf8),
         "a??b?"},
        {"OverlongAndSurrogate", printableName("\xC0\xAF|\xED\xA0\x80", utf8), "??|???"},
        {"WideCharactersCutByColumns", fitText("\u65E5\u672C\u8A9E\u306E\u30EC\u30C3\u30B9\u30F3", 8, utf8),
         "\u65E5\u672C\u8A9E\u2026"},
        {"WidePathCutAtTheStart", fitText("/home/\u65E5\u672C/\u8A9E.txt", 8, utf8, Cut::Start), "\u2026/\u8A9E.txt"},
        {"PaddedByColumnsOfWideCharacters", padRight("\u65E5\u672C", 6) + "|", "\u65E5\u672C  |"},
    };
    // A well-formed character that may not be shown becomes one '?', however many bytes it has, as
    // the C1 control does. Bytes that cannot form a character become one '?' each, so the overlong
    // pair gives two and the surrogate three, but a sequence broken off at the end of the text
    // gives a single one. A wide character is not split: with 8 columns and one for the mark,
    // three of them take 6 and the seventh column stays unused.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.text, c.expected);
    }
    EXPECT_EQ(textColumns("\u65E5\u672C\u8A9E"), 6);
    // Six bytes, three columns: e with its combining accent, t, and the é that is a single
    // character.
    EXPECT_EQ(textColumns("e\xCC\x81t\xC3\xA9"), 3) << "a combining accent takes no column";
    EXPECT_EQ(textColumns("\uFF21\uFF22"), 4) << "full-width letters";
}

// The levels start at their lower bounds: 1 for any miss at all, 2 from 2 %, 3 from 5 % and 4 from
// 10 %. A key that was not asked is -1, apart from 0 for a key asked and not missed. HugeCounts
// needs 64-bit counts and shows that a single miss is not rounded away to level 0.
TEST(ReportKeyboard, MissLevels) {
    struct Case {
        const char* name;
        std::int64_t asked;
        std::int64_t missed;
        int level;
    } cases[] = {
        {"NeverAsked", 0, 0, -1},    {"NoMisses", 50, 0, 0},         {"JustUnderTwoPercent", 1000, 19, 1},
        {"TwoPercent", 1000, 20, 2}, {"JustUnderFive", 1000, 49, 2}, {"FivePercent", 100, 5, 3},
        {"TenPercent", 10, 1, 4},    {"AllMissed", 7, 7, 4},         {"HugeCounts", 4'000'000'000'000, 1, 1},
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
    // Each entry is the times asked, then the times missed, at the character's code less
    // firstKeyCode.
    report.keys['a' - firstKeyCode] = {10, 0};
    // The 1 key has no counts of its own here; it takes 1 in 100 from '!', which is level 1 and
    // drawn as "::".
    report.keys['!' - firstKeyCode] = {100, 1};
    const auto lines = keyboardLines(report, ReportStyle{80, false, false}, 80);
    EXPECT_NE(lines[3].find("a@@ s  "), std::string::npos) << lines[3];
    EXPECT_NE(lines[1].find("1:: 2  "), std::string::npos) << lines[1];
    // The counts above hold eleven misses, yet this sentence appears: it does not follow from the
    // miss counts.
    EXPECT_EQ(lines.back(), "No wrong keys in the last run");
}

TEST(ReportKeyboard, GridKeepsToTheColumns) {
    const std::vector<std::string> entries = {"typed r for t: 14", "typed a for s: 3", "typed space for n: 120"};
    // The widest entry has 22 columns, so each place is 25 wide: the first entry's 17 are followed
    // by 8 spaces. With the indent of 2 a third entry would end at column 74, too far for 60. The
    // last entry of a line gets no padding.
    EXPECT_EQ(gridLines(entries, 60),
              (std::vector<std::string>{"  typed r for t: 14" + std::string(8, ' ') + "typed a for s: 3",
                                        "  typed space for n: 120"}))
        << "each entry takes the widest one's columns and three more";
    // The same 74 columns fit in 76. Counting the gap after the last entry would make 77 and break
    // the line.
    EXPECT_EQ(gridLines(entries, 76).size(), 1u);
}

// Fixes today, since the charts cover the 30 days that end with it: here 2024-11-25 to 2024-12-24.
// The days may come in any order, and those outside that span are ignored by the charts.
ProgressReport reportWithDays(std::initializer_list<PracticeDay> days) {
    ProgressReport report;
    report.today = "2024-12-24";
    report.days = days;
    return report;
}

// The top of the speed scale is rounded up to a round number, 45.5 to 50 and 123 to 200, but a
// value already round stays. The bottom of the accuracy scale is the ten strictly below the lowest
// day, so 90 gives 80 and that day still has some height; at 0 it can go no lower.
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
        // The extremes lie on different days, so a scale has to look at both. The fixed 99.0 and
        // 1.0 count as well where they are the more extreme: NothingRight gets its top of 1 from
        // the 1.0, and Perfect its low of 90 from the 99.0.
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
    // The day of 80 wpm lies before the 30 days. If it were counted, the top would be 80 and both
    // bars would be half as high.
    const DayChart chart = wordsPerMinuteChart(report);
    ASSERT_EQ(chart.values.size(), 30u);
    EXPECT_EQ(chart.values.front(), 40.0);
    EXPECT_EQ(chart.values.back(), 15.0);
    EXPECT_EQ(chart.high, 40) << "a day before the chart's days is left out";
    const auto lines = chartLines(chart, ReportStyle{80, false, false}, 80);
    // The title, the rows of the chart, the axis and the line of dates. It is an ASSERT because
    // the lines are indexed below.
    ASSERT_EQ(lines.size(), 1u + chartRows + 2);
    EXPECT_EQ(lines[1], " 40 |#");
    EXPECT_EQ(lines[3], "    |#");
    // Six rows for 40 wpm make 15 wpm 2.25 rows high: two full cells and a quarter of a third. A
    // day takes two columns, so the thirtieth bar stands 58 columns after the first, with 57
    // spaces between them.
    EXPECT_EQ(lines[4], " 20 |#" + std::string(57, ' ') + ".") << "a quarter of a cell shows as a dot";
    EXPECT_EQ(lines[6], "    |#" + std::string(57, ' ') + "#");
    EXPECT_EQ(lines[7], "  0 +" + std::string(60, '-'));
    // The first date begins under its bar, the middle one is centred on its bar 30 columns along,
    // and the last ends under the last bar, so that it does not run past the axis.
    EXPECT_EQ(lines[8], "     11-25" + std::string(23, ' ') + "12-10" + std::string(21, ' ') + "12-24");
    const auto unicode = chartLines(chart, ReportStyle{80, false, true}, 80);
    EXPECT_EQ(unicode[4], " 20 ┤█" + std::string(57, ' ') + "▂");
    // Seven bytes, not columns: four ASCII characters and the three bytes of the cross.
    EXPECT_EQ(unicode[7].substr(0, 7), "  0 ┼");
}

TEST(Report, LessonLabels) {
    StoredRun run;
    run.lessonKind = "course";
    run.lessonNumber = 3;
    run.lessonName = "home-row-s-l";
    EXPECT_EQ(lessonLabel(run), "#3 home-row-s-l");
    run.lessonKind = "weak";
    // For weak keys the label leaves out the name, here the path of a temporary lesson; a file's
    // path is shown whole, and only the table cuts it.
    run.lessonName = "/tmp/keylark-weak-x.dta";
    EXPECT_EQ(lessonLabel(run), "weak keys");
    run.lessonKind = "file";
    run.lessonName = "/home/ada/letter.txt";
    EXPECT_EQ(lessonLabel(run), "/home/ada/letter.txt");
}

// Sets every figure the table shows, with lines above 0 so that the run counts as measured. The
// lesson number is left at its default; a test that needs one sets it.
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
    // The second run has ordinary counts, so the columns must suit a wide and a narrow row at
    // once.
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
            // The expected pieces depend on how much room the name and counts get, so they are
            // compared at one width only.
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
    // The run has 0 lines, and latestMeasured and both bests are left unset, as for a history in
    // which no run ended a line.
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
    EXPECT_EQ(
        std::count_if(none.begin(), none.end(), [](const std::string& line) { return line.find('%') != line.npos; }),
        0);
    const auto course = courseLines(report, ReportStyle{}, 80);
    ASSERT_EQ(course.size(), 3u);
    EXPECT_EQ(course[2], "     6 home-row                               2      -           -") << "no best yet";

    // lastRuns still holds only the run without lines, so the latest figures can come only from
    // latestMeasured. Its start is shown to the minute, without seconds or offset.
    report.latestMeasured = tableRun("drives", "keylrk.dta", 900, 30);
    report.latestMeasured->startedAt = "2024-12-23T20:00:00+01:00";
    report.bestWordsPerMinute = {41.25f, "2024-12-23"};
    report.bestAccuracy = {96.5f, "2024-12-23"};
    const auto some = summaryLines(report, ReportStyle{});
    EXPECT_EQ(some.back(), "Latest run        41.25 wpm   96.50 %  2024-12-23 20:00")
        << "the latest run that ended a line";
}

TEST(ReportChart, DaysWithoutFiguresHaveNoBar) {
    const ProgressReport report = reportWithDays(
        {{"2024-12-23", 1, 60, 40.0, 80.0}, {"2024-12-24", 3, 90, std::nullopt, std::nullopt}});
    // Index 29 is today and 28 the day before. The day without figures keeps its place as an empty
    // value instead of moving the others or counting as 0, which would pull the accuracy scale
    // down to 0. The low is 70 because 80 is itself a full ten.
    for (const DayChart& chart : {wordsPerMinuteChart(report), accuracyChart(report)}) {
        SCOPED_TRACE(chart.title);
        ASSERT_EQ(chart.values.size(), 30u);
        EXPECT_TRUE(chart.values[28].has_value());
        EXPECT_FALSE(chart.values[29].has_value());
    }
    EXPECT_EQ(accuracyChart(report).low, 70) << "scaled to the days with figures";
}

// The totals are not empty but there are no days, so the sentence stands in place of the charts.
// The line breaks in the search text make sure it has a line to itself.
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
