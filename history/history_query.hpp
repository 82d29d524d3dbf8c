// Reading the history of runs for the progress report, the export and the
// weak-key lesson. The database is opened read-only: reading never creates,
// migrates or changes a file, whatever is found at the path. The figures are
// added up by SQLite, so that a history of a hundred thousand runs reads in
// a few tens of milliseconds.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "progress/history_reads.hpp"

namespace keylark {

// Each read covers the runs of the layout filter: a layout's name, or every
// run when none.

// The progress report of the history at path, on the local day today
// ("2024-12-24").
HistoryReport readProgressReport(const std::string& path, const std::string& today,
                                 const LayoutFilter& layout = std::nullopt);

// Hands every run of the history at path to each, in the order they were
// recorded. The status tells whether there were any, or why there could be
// none; a history damaged halfway stops with Damaged after the runs before.
HistoryRead readEveryRun(const std::string& path, const std::function<void(const StoredRun&)>& each,
                         const LayoutFilter& layout = std::nullopt);
// The same, each run with its rows of key counts and confusions.
HistoryRead readEveryRunWithKeys(const std::string& path, const std::function<void(const StoredRun&)>& each,
                                 const LayoutFilter& layout = std::nullopt);

// The key counts and every confusion of the last keyWindowRuns runs, and how
// many runs the history holds, for the weak-key lesson.
HistoryKeys readRecentKeys(const std::string& path, const LayoutFilter& layout = std::nullopt);

// The lines of one run for its review: the run of that number (its id), or
// the last run (the latest started) when none; Empty when there is no such
// run among those of the layout.
HistoryRunLines readRunLines(const std::string& path, std::optional<std::int64_t> runNumber = std::nullopt,
                             const LayoutFilter& layout = std::nullopt);

// The runs of the course lessons, drilled on the keyboard layout given,
// grouped by lesson number, name and lines drilled, for the learning path.
// Runs recorded before the history kept layouts are runs of "us".
CourseRunsRead readCourseRuns(const std::string& path, const std::string& layout = "us");

}  // namespace keylark
