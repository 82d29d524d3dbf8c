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

// One run as it was recorded.
struct RunRow {
    std::int64_t id = 0;
    std::string startedAt;  // local time with UTC offset: 2024-12-24T09:05:23+01:00
    std::string endedAt;
    std::string localDay;  // 2024-12-24
    std::int64_t startedUnix = 0;
    double drillSeconds = 0;
    std::string ending;  // farewell, lost-terminal, signal or fatal
    std::string lessonKind;  // drives, course, file or weak
    std::optional<std::int64_t> lessonNumber;
    std::string lessonName;
    std::string lessonHash;
    std::int64_t lines = 0;
    std::int64_t keystrokes = 0;
    std::int64_t errors = 0;
    float accuracy = 0;  // percent, as the panel last showed it
    float wordsPerMinute = 0;  // as the panel last showed it
};

// How many runs, and how long they drilled.
struct PracticeTotals {
    std::int64_t runs = 0;
    double drillSeconds = 0;
};

// A run's speed and accuracy are figures only once it ended a line: before
// the first Enter the panel shows the start-up screen's 0.00 wpm and 100.00 %,
// which the record keeps as the panel showed them. Such a run counts as a run
// and as practice time, and its keys count on the keyboard, but the best,
// latest, per-lesson and per-day figures are of the runs that ended a line.

// A figure of one run and the day it was reached; no day when no run has
// the figure.
struct DayFigure {
    float value = 0;
    std::string localDay;
};

// The best run of one course lesson, by words per minute.
struct LessonBest {
    std::int64_t number = 0;
    std::string name;
    std::int64_t runs = 0;  // every run of the lesson
    bool measured = false;  // whether any of them ended a line; the rest holds only then
    float wordsPerMinute = 0;
    float accuracy = 0;  // of that same run
    std::string localDay;
};

// One day with practice. Its figures are those of the day's runs that ended
// a line, taken as one: words per minute weighted by drilling time, accuracy
// by keystrokes; none when no run of the day ended a line.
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
    std::vector<PracticeDay> days;  // within the chart's days, oldest first
    std::int64_t keyRuns = 0;  // the runs the key counts cover
    KeyCounts keys{};
    std::vector<Confusion> confusions;  // most frequent first
    std::vector<RunRow> lastRuns;  // newest first; the first is the latest run
    std::optional<RunRow> latestMeasured;  // the latest run that ended a line
};

}  // namespace keylark
