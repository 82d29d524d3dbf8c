// What the history answers when it is read, and the record of the history's
// procedures through which the commands reach it. The history itself (SQLite,
// its schema and its queries) lives in history/ and fills the record; the
// tests fill it the same way over a temporary file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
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

// How the commands tell that the history has no place, before its reason.
inline constexpr std::string_view noPlaceLead = "the history has no place: ";

// The user's history, as procedures over its one file. noPlace says why
// the history has no place (no home folder); the procedures are then never
// called.
struct HistoryAccess {
    std::string noPlace;
    // The progress report on the local day today ("2024-12-24").
    std::function<HistoryReport(const std::string& today)> readReport;
    std::function<HistoryRead(const std::function<void(const RunRow&)>& each)> readEveryRun;
    std::function<HistoryKeys()> readRecentKeys;
    // Writes one run; the reason it was not recorded, or empty when it was.
    std::function<std::string(const RunRecord& record)> recordRun;
};

}  // namespace keylark
