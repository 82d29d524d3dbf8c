// The record of the history's procedures (progress/history_reads.hpp) over
// the SQLite file at one path: what main hands the commands, and what the
// tests hand them over a temporary file.
#pragma once

#include <functional>
#include <string>

#include "history/history_store.hpp"
#include "progress/history_reads.hpp"

namespace keylark {

// The history at path.
HistoryAccess historyAt(const std::string& path);
// The history at its place, or one that says why it has none.
HistoryAccess historyAccess(const HistoryPath& place);
// The history at the place findPlace gives, looked for the first time one of
// its procedures is called, and once: a drill that records its run looks for
// the place (and perhaps the home folder in the password database) only when
// the run has ended. A history with no place says so from each procedure,
// in the words noPlace would give.
HistoryAccess historyFoundWhenUsed(std::function<HistoryPath()> findPlace);

}  // namespace keylark
