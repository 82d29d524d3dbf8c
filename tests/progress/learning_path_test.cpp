// The learning path: the pass rule and its --pass text, the judging of runs,
// each lesson's marks and the course position, and the lines after the final
// screen.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "progress/learning_path.hpp"

namespace keylark {
namespace {

// Without a comma the rule takes 10 lines, so 95 reads as {95, 10}. Leading zeros are dropped in
// both parts, and the ends of both ranges are accepted: 0 and 100.00 for the accuracy, 1 and
// 1000000 for the lines.
TEST(PassRule, ReadsAccuracyAndLines) {
    struct Case {
        const char* name;
        std::string value;
        PassRule expected;
    } cases[] = {
        {"AccuracyAlone", "95", {95, 10}},
        {"WithLines", "90,5", {90, 5}},
        {"OneDecimal", "97.5,12", {97.5f, 12}},
        {"TwoDecimals", "95.25", {95.25f, 10}},
        {"Zero", "0,1", {0, 1}},
        {"Hundred", "100.00", {100, 10}},
        {"LeadingZeros", "0095,007", {95, 7}},
        {"MostLines", "95,1000000", {95, 1'000'000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PassRuleParse parse = parsePassRule(c.value);
        EXPECT_TRUE(parse.ok()) << parse.error;
        EXPECT_EQ(parse.rule, c.expected);
    }
}

// The message depends on the part that fails. An accuracy of the wrong shape, or a second comma,
// gets the general form; one out of range or with a third decimal gets its own message; a bad line
// count is quoted alone, as ' 10' from '95, 10'. The quoted text is made fit for one line: a
// control character turns into ?, and the 42 characters of LongValueCut are cut to their first 24
// and three dots.
TEST(PassRule, RefusesBadValuesInOneLine) {
    struct Case {
        const char* name;
        std::string value;
        std::string error;
    } cases[] = {
        {"Empty", "", "takes ACCURACY[,LINES] such as 95 or 90,5, not ''"},
        {"Word", "high", "takes ACCURACY[,LINES] such as 95 or 90,5, not 'high'"},
        {"Sign", "+95", "takes ACCURACY[,LINES] such as 95 or 90,5, not '+95'"},
        {"Blank", "95, 10", "takes a whole number of lines from 1 to 1000000, not ' 10'"},
        {"PercentSign", "95%", "takes ACCURACY[,LINES] such as 95 or 90,5, not '95%'"},
        {"PointAlone", "95.", "takes ACCURACY[,LINES] such as 95 or 90,5, not '95.'"},
        {"NoWhole", ".5", "takes ACCURACY[,LINES] such as 95 or 90,5, not '.5'"},
        {"AboveHundred", "100.01", "takes an accuracy from 0 to 100, not '100.01'"},
        {"FarAbove", "123456789012345678901", "takes an accuracy from 0 to 100, not '123456789012345678901'"},
        {"ThreeDecimals", "95.125", "takes an accuracy with at most two decimals, not '95.125'"},
        {"ZeroLines", "95,0", "takes a whole number of lines from 1 to 1000000, not '0'"},
        {"NegativeLines", "95,-3", "takes a whole number of lines from 1 to 1000000, not '-3'"},
        {"TooManyLines", "95,1000001", "takes a whole number of lines from 1 to 1000000, not '1000001'"},
        {"FractionLines", "95,2.5", "takes a whole number of lines from 1 to 1000000, not '2.5'"},
        {"NoLines", "95,", "takes a whole number of lines from 1 to 1000000, not ''"},
        {"ThreeParts", "95,10,2", "takes ACCURACY[,LINES] such as 95 or 90,5, not '95,10,2'"},
        {"LongValueCut", "9x" + std::string(40, '0'),
         "takes ACCURACY[,LINES] such as 95 or 90,5, not '9x" + std::string(22, '0') + "...'"},
        {"ControlShown", "9\x1b[5", "takes ACCURACY[,LINES] such as 95 or 90,5, not '9?[5'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PassRuleParse parse = parsePassRule(c.value);
        EXPECT_EQ(parse.error, c.error);
        // A refused value leaves PassRule at its defaults, so nothing read before the failure may
        // stay in the rule.
        EXPECT_EQ(parse.rule, PassRule{});
    }
}

TEST(PassRule, TextReadsBackAsTheSameRule) {
    // Only values already in the form passRuleText writes belong here, since the text is compared
    // as well as the rule: the line count is written even when it is the default 10, and 97.50,12
    // would come back as 97.5,12.
    for (const char* value : {"95,10", "97.5,12", "95.25,1", "0,3", "100,10", "33.33,7"}) {
        SCOPED_TRACE(value);
        const PassRuleParse parse = parsePassRule(value);
        ASSERT_TRUE(parse.ok());
        EXPECT_EQ(passRuleText(parse.rule), value);
        EXPECT_EQ(parsePassRule(passRuleText(parse.rule)).rule, parse.rule);
    }
    EXPECT_EQ(goalAccuracyText(95), "95");
    EXPECT_EQ(goalAccuracyText(97.5f), "97.5");
    EXPECT_EQ(goalAccuracyText(0), "0");
}

// The hundredths agree with what printf shows of the same float, ties and
// the floats just beside a hundredth included.
TEST(PassRule, ShownHundredthsAreThoseOfPrintf) {
    // 0.125f and 0.375f are exact in binary, so they are true ties between two hundredths. 3e9f
    // has 300000000000 hundredths, more than 32 bits hold.
    std::vector<float> values = {0.125f,  0.375f, 2.675f, 94.995f, 94.994995f,  95.0f, 96.2f,
                                 99.995f, 100.0f, 1e-30f, 1e-45f,  12345678.0f, 3e9f};
    // Every hundredth from 0.00 to 100.00 goes in with its neighbours on both sides and a float
    // about halfway to the next hundredth, where rounding can go either way. At 0 the step down
    // stays at 0, so no negative value gets in.
    for (int h = 0; h <= 10'000; ++h) {
        const float exact = static_cast<float>(h) / 100.0f;
        values.push_back(exact);
        values.push_back(std::nextafter(exact, 0.0f));
        values.push_back(std::nextafter(exact, 200.0f));
        values.push_back(static_cast<float>(h) / 100.0f + 0.005f);
    }
    for (float value : values) {
        char text[64];
        std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
        const std::string shown = text;
        // Dropping the point turns the text into hundredths: 94.99 gives 94 and 99, so 9499. A
        // leading zero does no harm, as 012 is read in base 10.
        const std::string digits = shown.substr(0, shown.size() - 3) + shown.substr(shown.size() - 2);
        ASSERT_EQ(shownHundredths(value), std::strtoll(digits.c_str(), nullptr, 10)) << text;
    }
    // printf would show a sign or nan for these two, so they are kept out of the comparison above;
    // both count as 0 hundredths.
    EXPECT_EQ(shownHundredths(-3), 0);
    EXPECT_EQ(shownHundredths(std::nanf("")), 0);
}

TEST(PassRule, JudgesLinesAndAccuracyAsShown) {
    struct Case {
        const char* name;
        PassRule rule;
        std::int64_t lessonLines;
        std::int64_t lines;
        float accuracy;
        bool passes;
    } cases[] = {
        {"Both", {95, 10}, 40, 12, 96.2f, true},
        {"ExactlyTheGoal", {95, 10}, 40, 10, 95.0f, true},
        {"ShownAsTheGoal", {95, 10}, 40, 10, 94.995f, true},
        {"JustBelowShown", {95, 10}, 40, 10, 94.994995f, false},
        {"TooFewLines", {95, 10}, 40, 9, 100.0f, false},
        {"LowAccuracy", {95, 10}, 40, 40, 90.0f, false},
        {"ShortLessonWhole", {95, 10}, 6, 6, 99.0f, true},
        {"ShortLessonPart", {95, 10}, 6, 5, 99.0f, false},
        {"NoLineNeverPasses", {0, 10}, 0, 0, 100.0f, false},
        {"OneLineRule", {90, 1}, 40, 1, 91.5f, true},
        {"DecimalGoal", {97.5f, 12}, 44, 12, 97.49f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(passesLesson(c.rule, c.lessonLines, c.lines, c.accuracy), c.passes);
    }
    // The lines needed are the smaller of the rule's and the lesson's, but at least 1. That floor
    // is why NoLineNeverPasses fails even with a goal of 0 % and an empty lesson.
    EXPECT_EQ(requiredLines({95, 10}, 40), 10);
    EXPECT_EQ(requiredLines({95, 10}, 6), 6);
    EXPECT_EQ(requiredLines({95, 10}, 0), 1);
}

// A course of four lessons, the third shorter than the rule's ten lines.
const std::vector<PathLesson> fourLessons = {
    {1, "home-row-f-j", 40}, {2, "home-row-d-k", 40}, {3, "short", 6}, {4, "home-row-a-semicolon", 44}};

// The runs are judged afresh by the rule given, so the same history can lose or gain marks: 96.2 %
// passes at 95 and not at 97. One passing run is enough for a lesson, whatever came before or
// after it. The position is the first lesson not passed, even when later ones are.
TEST(CourseProgress, MarksEachLessonAndFindsThePosition) {
    struct Case {
        const char* name;
        std::vector<LessonRun> runs;
        PassRule rule;
        std::string passed;  // one letter a lesson: y passed, n not
        // An index into marks, not a lesson number: 3 stands for lesson 4. It is empty once every
        // lesson is passed.
        std::optional<std::size_t> next;
    } cases[] = {
        {"NoRuns", {}, {}, "nnnn", 0},
        {"FirstPassed", {{1, 12, 96.2f, 30}}, {}, "ynnn", 1},
        {"AnyRunPasses", {{1, 12, 80, 30}, {1, 12, 95, 20}, {1, 12, 70, 40}}, {}, "ynnn", 1},
        {"PositionIsTheFirstNotPassed", {{2, 10, 99, 30}, {4, 10, 99, 30}}, {}, "nyny", 0},
        {"ShortLessonByItsWholeLength", {{1, 10, 99, 1}, {2, 10, 99, 1}, {3, 6, 99, 1}}, {}, "yyyn", 3},
        {"AllPassed", {{1, 10, 99, 1}, {2, 10, 99, 1}, {3, 6, 99, 1}, {4, 10, 99, 1}}, {}, "yyyy", std::nullopt},
        {"UnknownLessonsPassedOver", {{9, 50, 100, 1}, {0, 50, 100, 1}, {-1, 50, 100, 1}}, {}, "nnnn", 0},
        {"StricterRuleRejudges", {{1, 12, 96.2f, 30}}, {97, 10}, "nnnn", 0},
        {"LaxerRuleRejudges", {{1, 5, 90, 30}}, {90, 5}, "ynnn", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CourseProgress progress = courseProgress(fourLessons, c.runs, c.rule);
        ASSERT_EQ(progress.marks.size(), 4u);
        std::string passed;
        for (const LessonMark& mark : progress.marks) passed += mark.passed ? 'y' : 'n';
        EXPECT_EQ(passed, c.passed);
        EXPECT_EQ(progress.next, c.next);
        EXPECT_EQ(progress.passedCount, std::count(c.passed.begin(), c.passed.end(), 'y'));
    }
}

// A run that ended no line is counted in runs but gives no bests; its 100 % would otherwise beat
// the 98.75 % of lesson 2. The two bests may come from different runs, but passing needs both
// parts from a single one: 12 lines at 91.5 % miss the accuracy, and 3 lines at 98.75 % miss the
// count.
TEST(CourseProgress, BestsComeFromRunsThatEndedALine) {
    const std::vector<LessonRun> runs = {
        {2, 0, 100, 0}, {2, 12, 91.5f, 44.25f}, {2, 3, 98.75f, 20}, {2, 0, 100, 0}, {1, 0, 100, 0}};
    const CourseProgress progress = courseProgress(fourLessons, runs, PassRule{});
    const LessonMark& first = progress.marks[0];
    EXPECT_EQ(first.runs, 1);
    EXPECT_FALSE(first.measured) << "a run that ended no line has no figures";
    EXPECT_FALSE(first.passed);
    const LessonMark& second = progress.marks[1];
    EXPECT_EQ(second.number, 2);
    EXPECT_EQ(second.name, "home-row-d-k");
    EXPECT_EQ(second.runs, 4);
    EXPECT_TRUE(second.measured);
    EXPECT_EQ(second.bestAccuracy, 98.75f);
    EXPECT_EQ(second.bestWordsPerMinute, 44.25f);
    EXPECT_FALSE(second.passed) << "the best accuracy came from a run of too few lines";
}

TEST(CourseProgress, CountingTheLastRunMovesThePosition) {
    CourseProgress progress = courseProgress(fourLessons, std::vector<LessonRun>{{1, 10, 99, 30}}, PassRule{});
    ASSERT_EQ(progress.next, 1u);
    // countRun updates the progress in place. 80 % misses the goal of 95, so lesson 2 gains a run
    // while the position stays at index 1.
    countRun(progress, {2, 10, 80, 30}, PassRule{});
    EXPECT_EQ(progress.next, 1u);
    EXPECT_EQ(progress.marks[1].runs, 1);
    countRun(progress, {2, 10, 96, 30}, PassRule{});
    EXPECT_EQ(progress.next, 2u);
    EXPECT_EQ(progress.passedCount, 2);
    // Lesson 7 is not in the course, so the run adds no pass although its figures would be enough
    // for one.
    countRun(progress, {7, 10, 96, 30}, PassRule{});
    EXPECT_EQ(progress.passedCount, 2);
}

// The run just ended, a lesson of the four-lesson course.
FinishedRun courseRun(std::int64_t number, std::int64_t lines, float accuracy, float wordsPerMinute) {
    FinishedRun run;
    run.lessonKind = LessonKind::Course;
    run.lessonNumber = number;
    // Lessons are numbered from 1 and listed in order, so number - 1 is the index. number must be
    // from 1 to 4, as nothing here checks it.
    run.lessonName = fourLessons[static_cast<std::size_t>(number - 1)].name;
    run.lessonLines = fourLessons[static_cast<std::size_t>(number - 1)].lineCount;
    run.lines = lines;
    run.accuracy = accuracy;
    run.wordsPerMinute = wordsPerMinute;
    return run;
}

// The lesson's number, name and figures stay at their defaults, even for Course. The rows that use
// this expect a fixed line, a failure message or nothing, so they don't need them.
FinishedRun otherRun(LessonKind kind, RunRecording recording = RunRecording::Recorded, std::string error = "") {
    FinishedRun run;
    run.lessonKind = kind;
    run.recording = recording;
    run.recordError = std::move(error);
    return run;
}

// The recording decides first: Failed gives only the failure message, and Off gives nothing, even
// for a passed lesson. A recorded course run gives its lesson and speed, the verdict, and the next
// command. The goal names the lines needed of that lesson, so lesson 3 says 6 where the rule says
// 10.
TEST(AfterRunLines, TellTheRunTheGoalAndWhatComesNext) {
    // The text has 14 + 60 + 32 = 106 characters and its first blank at index 91. With no blank in
    // reach the message is split at 79, inside the file name, and 27 characters go on the next
    // line. FailedBreaksAtABlank has a blank at index 50, so it breaks there and drops it.
    const std::string longReason = "/home/learner/" + std::string(60, 'd') + "/history.sqlite3: unable to open";
    struct Case {
        const char* name;
        FinishedRun run;
        std::vector<LessonRun> before;  // the runs before, with this one counted after them
        PassRule rule;
        // Empty means that nothing is shown. A failure reason stays on the message's line when the
        // whole fits in 79 columns; otherwise it gets at most two lines of its own, so 200 x
        // become 79, then 76 and three dots.
        std::vector<std::string> expected;
    } cases[] = {
        {"Passed",
         courseRun(3, 12, 96.2f, 41.5f),
         {{1, 10, 99, 1}, {2, 10, 99, 1}},
         {},
         {"Lesson 3, short: 41.50 words per minute", "passed: 96.20 % over 12 lines, goal 95 % over 6",
          "Next: keylark --next (lesson 4, home-row-a-semicolon)"}},
        {"NotPassedRepeatsIt",
         courseRun(1, 12, 90, 38.25f),
         {},
         {},
         {"Lesson 1, home-row-f-j: 38.25 words per minute", "not passed: 90.00 % over 12 lines, goal 95 % over 10",
          "Next: keylark --next (lesson 1, home-row-f-j)"}},
        {"TooFewLines",
         courseRun(1, 1, 100, 12),
         {},
         {},
         {"Lesson 1, home-row-f-j: 12.00 words per minute", "not passed: 100.00 % over 1 line, goal 95 % over 10",
          "Next: keylark --next (lesson 1, home-row-f-j)"}},
        {"NoLineEnded",
         courseRun(1, 0, 100, 0),
         {},
         {},
         {"Lesson 1, home-row-f-j", "not passed: no line drilled, goal 95 % over 10",
          "Next: keylark --next (lesson 1, home-row-f-j)"}},
        {"AheadOfThePositionNotPassed",
         courseRun(4, 20, 80, 30),
         {},
         {90, 5},
         {"Lesson 4, home-row-a-semicolon: 30.00 words per minute",
          "not passed: 80.00 % over 20 lines, goal 90 % over 5",
          "Next: keylark --lesson=4 again, or keylark --next (lesson 1, home-row-f-j)"}},
        {"AheadOfThePositionPassed",
         courseRun(4, 20, 99, 30),
         {},
         {},
         {"Lesson 4, home-row-a-semicolon: 30.00 words per minute", "passed: 99.00 % over 20 lines, goal 95 % over 10",
          "Next: keylark --next (lesson 1, home-row-f-j)"}},
        {"LastLessonPassed",
         courseRun(4, 10, 97.5f, 55),
         {{1, 10, 99, 1}, {2, 10, 99, 1}, {3, 6, 99, 1}},
         {97.5f, 10},
         {"Lesson 4, home-row-a-semicolon: 55.00 words per minute",
          "passed: 97.50 % over 10 lines, goal 97.5 % over 10",
          "All 4 lessons of the course passed. Next: keylark --weak (your weakest keys)"}},
        {"File", otherRun(LessonKind::File), {}, {}, {"Recorded. Your progress: keylark --stats"}},
        {"Weak", otherRun(LessonKind::Weak), {}, {}, {"Recorded. Your progress: keylark --stats"}},
        {"NoArguments", otherRun(LessonKind::Drives), {}, {}, {}},
        // A run started without arguments adds nothing, but a run lost is
        // worth the rows: its final panel stays whole above them.
        {"NoArgumentsButFailed",
         otherRun(LessonKind::Drives, RunRecording::Failed, "x: disk full"),
         {},
         {},
         {"keylark: this run was not recorded: x: disk full"}},
        {"NoRecord", otherRun(LessonKind::File, RunRecording::Off), {}, {}, {}},
        {"NoRecordCourse",
         [] {
             FinishedRun run = courseRun(1, 12, 99, 30);
             run.recording = RunRecording::Off;
             return run;
         }(),
         {},
         {},
         {}},
        {"FailedShort",
         otherRun(LessonKind::Weak, RunRecording::Failed, "/h/history.sqlite3: disk I/O error"),
         {},
         {},
         {"keylark: this run was not recorded: /h/history.sqlite3: disk I/O error"}},
        {"FailedLongIsWrapped",
         otherRun(LessonKind::Course, RunRecording::Failed, longReason),
         {},
         {},
         {"keylark: this run was not recorded:", longReason.substr(0, 79), longReason.substr(79)}},
        {"FailedVeryLongIsCut",
         otherRun(LessonKind::Course, RunRecording::Failed, std::string(200, 'x')),
         {},
         {},
         {"keylark: this run was not recorded:", std::string(79, 'x'), std::string(76, 'x') + "..."}},
        {"FailedBreaksAtABlank",
         otherRun(LessonKind::File, RunRecording::Failed, std::string(50, 'a') + " " + std::string(50, 'b')),
         {},
         {},
         {"keylark: this run was not recorded:", std::string(50, 'a'), std::string(50, 'b')}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CourseProgress progress = courseProgress(fourLessons, c.before, c.rule);
        // Counted before the lines are made, because the next command depends on it: in Passed,
        // lesson 3 must be marked before the position can reach lesson 4.
        if (c.run.lessonKind == LessonKind::Course)
            countRun(progress, {c.run.lessonNumber, c.run.lines, c.run.accuracy, c.run.wordsPerMinute}, c.rule);
        EXPECT_EQ(afterRunLines(c.run, c.rule, progress), c.expected);
    }
}

// Whatever the names and figures, each line is printable ASCII of at most
// 79 columns, so that it never wraps or steers the terminal.
TEST(AfterRunLines, FitTheScreenWhateverTheNames) {
    // The second name holds a UTF-8 character and the sequence that clears a terminal's screen. It
    // is shown only when lesson 1 is passed and lesson 2 comes next.
    const std::vector<PathLesson> lessons = {{1, std::string(120, 'n'), 40},
                                             {2, "caf\xc3\xa9-\x1b[2J" + std::string(100, 'm'), 40}};
    FinishedRun run;
    run.lessonKind = LessonKind::Course;
    run.lessonNumber = 1;
    run.lessonName = lessons[0].name;
    run.lessonLines = 40;
    // The first run passes, so the last line names lesson 2; the second fails and names lesson 1
    // again. Its speed has 31 digits before the point.
    for (auto [lines, accuracy, wordsPerMinute] : {std::tuple{12, 99.f, 9999.99f}, std::tuple{3, 50.f, 1e30f}}) {
        run.lines = lines;
        run.accuracy = accuracy;
        run.wordsPerMinute = wordsPerMinute;
        // Built anew for each run, as a pass counted in the first round would still hold in the
        // second.
        CourseProgress progress = courseProgress(lessons, std::vector<LessonRun>{}, PassRule{});
        countRun(progress, {1, run.lines, run.accuracy, run.wordsPerMinute}, PassRule{});
        const std::vector<std::string> shown = afterRunLines(run, PassRule{}, progress);
        ASSERT_EQ(shown.size(), 3u);
        for (const std::string& line : shown) {
            SCOPED_TRACE(line);
            EXPECT_LE(line.size(), 79u);
            // A byte of a UTF-8 character fails whether char is signed (below the blank) or
            // unsigned (above ~). With only ASCII let through, size() is also the width in
            // columns.
            EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](char c) { return c >= ' ' && c <= '~'; }));
        }
    }
}

}  // namespace
}  // namespace keylark
