// The learning path through the course: when a run of a lesson passes it,
// what each lesson's runs make of it (passed or not, its best accuracy and
// speed), where the learner stands in the course (the first lesson not yet
// passed), and the lines the learner reads after the final screen of a run.
// The history keeps runs only; a pass is worked out from them here, so a
// changed rule judges the past again. Pure data and texts.
//
// How a run is judged. It passes when it drilled at least rule.lines lines,
// or the whole lesson when the lesson has fewer (but never no line at all),
// with an accuracy of at least rule.accuracy. The accuracy is compared as
// the learner reads it, to two decimals: a run shown as 95.00 % meets a goal
// of 95 % even when the figure behind it is 94.996, so no line ever reads
// "not passed: 95.00 %, goal 95 %". The two decimals are taken from the
// recorded float exactly (no arithmetic of its own), the way printf's "%.2f"
// shows the same float.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "progress/run_record.hpp"

namespace keylark {

// What a run of a course lesson needs to pass it.
struct PassRule {
    float accuracy = 95;  // percent, 0 to 100, at most two decimals
    int lines = 10;  // lines ended with Enter, 1 to maxPassLines
    friend bool operator==(const PassRule&, const PassRule&) = default;
};

inline constexpr int maxPassLines = 1'000'000;

// The value of --pass (and of the settings file's pass): "ACCURACY[,LINES]",
// such as "95", "90,5" or "97.5,12"; a value without LINES keeps the default
// lines. The accuracy is a decimal number from 0 to 100 with at most two
// decimals, the lines a whole number from 1 to maxPassLines; no signs and no
// blanks. On a fault, error is a phrase that follows the option's name, such
// as "takes an accuracy from 0 to 100, not '101'", and rule is the default.
struct PassRuleParse {
    PassRule rule;
    std::string error;
    bool ok() const { return error.empty(); }
};
PassRuleParse parsePassRule(std::string_view value);

// The rule as --pass writes it, "95,10" or "97.5,12": parsePassRule reads it
// back as the same rule.
std::string passRuleText(const PassRule& rule);
// The accuracy as a goal reads, without trailing zeros: "95", "97.5", "95.25".
std::string goalAccuracyText(float accuracy);

// The accuracy as shown to two decimals, in hundredths: 96.2f gives 9620.
// Rounded to the nearest, a tie to the even one, from the float's exact
// value; NaN and values below 0 give 0.
std::int64_t shownHundredths(float accuracy);

// The lines a run must drill to pass a lesson of lessonLines lines: the
// rule's lines, or the whole lesson when it is shorter, and at least 1.
std::int64_t requiredLines(const PassRule& rule, std::int64_t lessonLines);
// Whether a run of lines lines at accuracy passes a lesson of lessonLines.
bool passesLesson(const PassRule& rule, std::int64_t lessonLines, std::int64_t lines, float accuracy);

// One lesson of the course as the path needs it: its number and name, and
// how many lines its file holds (as the drill counts them).
struct PathLesson {
    std::int64_t number = 0;
    std::string name;
    std::int64_t lineCount = 0;
};

// One recorded run of a course lesson, as the history gives it, or runs of
// the same lesson and lines taken together with the best accuracy and the
// best speed among them.
struct LessonRun {
    std::int64_t lessonNumber = 0;
    std::int64_t lines = 0;  // lines ended with Enter
    float accuracy = 0;  // percent, as the panel last showed it
    float wordsPerMinute = 0;
    std::int64_t runs = 1;  // how many runs this stands for
};

// What the runs of one lesson make of it. The best accuracy and the best
// speed are each the best of the runs that ended a line, not necessarily of
// the same run; a run that ended no line counts as a run only.
struct LessonMark {
    std::int64_t number = 0;
    std::string name;
    std::int64_t lineCount = 0;
    std::int64_t runs = 0;
    bool measured = false;  // whether a run ended a line; the bests hold only then
    float bestAccuracy = 0;
    float bestWordsPerMinute = 0;
    bool passed = false;
};

// The marks of every lesson in course order, and the course position: the
// first lesson not yet passed, none when every lesson is passed.
struct CourseProgress {
    std::vector<LessonMark> marks;
    std::optional<std::size_t> next;  // index into marks
    std::int64_t passedCount = 0;
    const LessonMark* nextLesson() const { return next ? &marks[*next] : nullptr; }
};

// The progress through lessons (in course order) made by runs, in any
// order; runs of lessons the course does not hold are passed over.
CourseProgress courseProgress(std::span<const PathLesson> lessons, std::span<const LessonRun> runs,
                              const PassRule& rule);
// Counts one more run, the one just ended, into progress made without it.
void countRun(CourseProgress& progress, const LessonRun& run, const PassRule& rule);

// How the history took the run that just ended.
enum class RunRecording {
    Off,  // --no-record: not asked to
    Recorded,
    Failed,  // recordError says why
};

// The run that just ended, as the lines after the final screen tell it.
struct FinishedRun {
    LessonKind lessonKind = LessonKind::Drives;
    RunRecording recording = RunRecording::Recorded;
    std::string recordError;  // one line, "PATH: reason"
    // A course lesson's number, name and line count, and the run's figures.
    std::int64_t lessonNumber = 0;
    std::string lessonName;
    std::int64_t lessonLines = 0;
    std::int64_t lines = 0;
    float accuracy = 0;
    float wordsPerMinute = 0;
};

// The widest line after the final screen: one column short of the screen,
// so that no terminal wraps it.
inline constexpr int afterRunColumns = 79;

// The lines after the final screen, at most three, each printable ASCII of
// at most afterRunColumns, for a run judged by rule and the course progress
// with this run counted:
//   course lesson  "Lesson 3, home-row-s-l: 41.50 words per minute"
//                  "passed: 96.20 % over 12 lines, goal 95 % over 10"
//                  "Next: keylark --next (lesson 4, home-row-a-semicolon)"
//   file or weak   "Recorded. Your progress: keylark --stats"
//   failed record  "keylark: this run was not recorded: REASON" (over two or
//                  three lines when long)
// A lesson not passed is named again as the next command: "keylark --next"
// when it is the course position, "keylark --lesson=N" when the learner
// drilled ahead of it. With every lesson passed the last line says so and
// points to keylark --weak. Nothing for a run of the drives' keylrk.dta (a
// run started with no arguments) or one kept out of the history.
std::vector<std::string> afterRunLines(const FinishedRun& run, const PassRule& rule, const CourseProgress& progress);

}  // namespace keylark
