// The record of the history's procedures (progress/history_reads.hpp) over
// the SQLite file at one path: what main hands the commands, and what the
// tests hand them over a temporary file.
#pragma once

#include <string>

#include "history/history_store.hpp"
#include "progress/history_reads.hpp"

namespace keylark {

// The history at path.
HistoryAccess historyAt(const std::string& path);
// The history at its place, or one that says why it has none.
HistoryAccess historyAccess(const HistoryPath& place);

}  // namespace keylark
