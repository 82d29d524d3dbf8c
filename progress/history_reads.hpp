// What the history answers when it is read, and the record of the history's
// procedures through which the commands reach it. The history itself (SQLite,
// its schema and its queries) lives in history/ and fills the record; the
// tests fill it the same way over a temporary file.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "progress/progress_report.hpp"
#include "progress/run_record.hpp"

namespace keylark {

// What was found at the history's path.
enum class HistoryStatus {
    Read,  // a history with at least one run
    Empty,  // no file yet, or one without runs
    Damaged,  // not a history this program can read; error says why
};

struct HistoryReport {
    HistoryStatus status = HistoryStatus::Empty;
    std::string error;  // for Damaged: one line, "PATH: reason"
    ProgressReport report;
};

// Every run handed over one at a time, in the order they were recorded. The
// status tells whether there were any, or why there could be none; a history
// damaged halfway stops with Damaged after the runs before.
struct HistoryRead {
    HistoryStatus status = HistoryStatus::Empty;
    std::string error;
};

// The key counts and every confusion of the last keyWindowRuns runs, and how
// many runs the history holds, for the weak-key lesson.
struct HistoryKeys {
    HistoryStatus status = HistoryStatus::Empty;
    std::string error;
    std::int64_t runs = 0;
    KeyCounts keys{};
    std::vector<Confusion> confusions;
};

// The runs a read covers: those drilled on the keyboard layout of this name
// ("us", "us(dvorak)"), or every run when none.
using LayoutFilter = std::optional<std::string>;

// The lines of one run, for its review. Read when the run was found, with
// its row and every line in the order drilled (none for a run recorded
// before lines were kept); Empty when there is no such run.
struct HistoryRunLines {
    HistoryStatus status = HistoryStatus::Empty;
    std::string error;
    StoredRun run;
    std::vector<StoredLine> lines;
};

// The runs of one course lesson that drilled the same number of lines, taken
// together: what the learning path needs of them (progress/learning_path.hpp)
// and nothing more. Runs of the same lines count alike for a pass, so the
// best accuracy among them passes whenever any of them does.
struct CourseRunGroup {
    std::int64_t lessonNumber = 0;
    std::string lessonName;
    std::int64_t lines = 0;  // lines ended with Enter
    std::int64_t runs = 0;
    float bestAccuracy = 0;
    float bestWordsPerMinute = 0;
};

// The course lessons' runs, one group for each lesson number, name and
// count of lines drilled, in no particular order.
struct CourseRunsRead {
    HistoryStatus status = HistoryStatus::Empty;
    std::string error;
    std::vector<CourseRunGroup> groups;
};

// The user's history, as procedures over its one file. noPlace says why
// the history has no place (no home folder); the procedures are then never
// called.
struct HistoryAccess {
    std::string noPlace;
    // The progress report on the local day today ("2024-12-24").
    std::function<HistoryReport(const std::string& today, const LayoutFilter& layout)> readReport;
    std::function<HistoryRead(const std::function<void(const StoredRun&)>& each, const LayoutFilter& layout)>
        readEveryRun;
    // The same, each run with its key counts and confusions (StoredRun's
    // key rows), for the JSON export.
    std::function<HistoryRead(const std::function<void(const StoredRun&)>& each, const LayoutFilter& layout)>
        readEveryRunWithKeys;
    std::function<HistoryKeys(const LayoutFilter& layout)> readRecentKeys;
    // The run of that number (its id, as the export numbers the runs), or
    // the last run (the latest started, as the report lists them) when none.
    std::function<HistoryRunLines(std::optional<std::int64_t> runNumber, const LayoutFilter& layout)> readRunLines;
    // The runs of the course lessons drilled on a keyboard layout ("us").
    std::function<CourseRunsRead(const std::string& layout)> readCourseRuns;
    // Writes one run; the reason it was not recorded, or empty when it was.
    std::function<std::string(const RunToStore& record)> recordRun;
};

}  // namespace keylark
