// Reading the history of runs for the progress report, the export and the
// weak-key lesson. The database is opened read-only: reading never creates,
// migrates or changes a file, whatever is found at the path. The figures are
// added up by SQLite, so that a history of a hundred thousand runs reads in
// a few tens of milliseconds.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "progress/history_reads.hpp"

namespace keylark {

// The progress report of the history at path, on the local day today
// ("2024-12-24").
HistoryReport readProgressReport(const std::string& path, const std::string& today);

// Hands every run of the history at path to each, in the order they were
// recorded. The status tells whether there were any, or why there could be
// none; a history damaged halfway stops with Damaged after the runs before.
HistoryRead readEveryRun(const std::string& path, const std::function<void(const RunRow&)>& each);

// The key counts and every confusion of the last keyWindowRuns runs, and how
// many runs the history holds, for the weak-key lesson.
HistoryKeys readRecentKeys(const std::string& path);

}  // namespace keylark
