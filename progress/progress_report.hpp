// What the progress report shows, gathered from the history of runs: the
// totals, the best and latest figures, the practice days of the last month,
// the keys and their confusions, and the last runs. Plain data; the history
// query fills it in and the report renders it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "progress/keyboard_layout.hpp"
#include "progress/learning_path.hpp"
#include "progress/run_columns.hpp"
#include "progress/run_record.hpp"

namespace keylark {

// The practice days the chart covers, today and the 29 before it.
inline constexpr int chartDays = 30;
// The keyboard and the confusions cover the most recent runs only, so that
// they show how the learner types now rather than years ago; the same runs
// decide the keys of the weak-key drill.
inline constexpr int keyWindowRuns = 100;
// How many confusions and runs the report lists.
inline constexpr int reportedConfusions = 10;
inline constexpr int reportedRuns = 10;

// How many runs, and how long they drilled.
struct PracticeTotals {
    std::int64_t runs = 0;
    double drillSeconds = 0;
};

// The report's rules. The history's queries (history/history_query.cpp)
// carry them out in SQL and name them where they do.
//
// The rule of measured runs: a run's speed and accuracy are figures only
// once it ended a line (lines > 0). Before the first Enter the panel shows
// the start-up screen's 0.00 wpm and 100.00 %, which the record keeps as the
// panel showed them. Such a run counts as a run and as practice time, and
// its keys count on the keyboard, but the best, latest, per-lesson and
// per-day figures are of the measured runs.
//
// The rule of a day's figures: those of the day's measured runs taken as
// one, words per minute weighted by drilling time and accuracy by
// keystrokes, so that a day of one run shows that run's own figures; none
// for a day without a measured run.
//
// The rule of a lesson's best run: its measured run of the most words per
// minute, with that same run's accuracy and day; a lesson with no measured
// run has none, though its runs count.

// A figure of one run and the day it was reached; no day when no run has
// the figure.
struct DayFigure {
    float value = 0;
    std::string localDay;
};

// The best run of one course lesson (the rule of a lesson's best run).
struct LessonBest {
    std::int64_t number = 0;
    std::string name;
    std::int64_t runs = 0;  // every run of the lesson
    bool measured = false;  // whether any of them ended a line; the rest holds only then
    float wordsPerMinute = 0;
    float accuracy = 0;  // of that same run
    std::string localDay;
};

// One day with practice, its figures by the rule of a day's figures.
struct PracticeDay {
    std::string localDay;
    std::int64_t runs = 0;
    double drillSeconds = 0;
    std::optional<double> wordsPerMinute;
    std::optional<double> accuracy;
};

// How often each expected character was asked for and missed, by its code
// less firstKeyCode.
using KeyCounts = std::array<KeyCount, keyCodeCount>;

// What was typed instead of an expected character, and how often.
struct Confusion {
    char expected = ' ';
    char typed = ' ';
    std::int64_t count = 0;
};

struct ProgressReport {
    std::string today;  // the local day the report is made on
    PracticeTotals todayTotals;
    PracticeTotals weekTotals;  // today and the six days before
    PracticeTotals allTotals;
    DayFigure bestWordsPerMinute;
    DayFigure bestAccuracy;
    std::vector<LessonBest> courseBests;  // by lesson number
    // The progress through the bundled course, when it could be read: every
    // lesson of it is listed then, each with its pass mark.
    std::optional<CourseProgress> course;
    std::vector<PracticeDay> days;  // within the chart's days, oldest first
    std::int64_t keyRuns = 0;  // the runs the key counts cover
    KeyCounts keys{};
    // Every confusion of the runs the key counts cover, most frequent first:
    // the finger section weighs them all, the report lists the first
    // reportedConfusions.
    std::vector<Confusion> confusions;
    std::vector<StoredRun> lastRuns;  // newest first; the first is the latest run
    std::optional<StoredRun> latestMeasured;  // the latest run that ended a line
    // The learner's keyboard, from the layout's keymap; none: the US
    // keyboard (usKeyboardLayout).
    std::optional<KeyboardLayout> keyboard;
};

}  // namespace keylark
