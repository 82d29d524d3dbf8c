// The history of runs: one SQLite database in the user's state folder, made
// on first use, brought up to the current schema by numbered migrations
// (PRAGMA user_version), kept in WAL mode so that readers never block the
// writer, and written once a run, in one transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "history/sqlite.hpp"
#include "progress/run_record.hpp"

namespace keylark {

// The schema this program writes and reads, and how long a connection waits
// for another keylark's lock: two runs ending at the same moment both land.
inline constexpr int historySchemaVersion = 1;
inline constexpr int historyBusyTimeoutMs = 3'000;

// Where the history lives, or why no place could be found.
struct HistoryPath {
    std::string path;
    std::string error;
    bool ok() const { return error.empty(); }
};

// $XDG_STATE_HOME/keylark/history.sqlite3, or ~/.local/state/keylark/ when
// XDG_STATE_HOME is unset, empty or not an absolute path, from the state
// folder variable (null when unset) and the home folder of the password
// database.
HistoryPath historyPathFrom(const char* stateHome, const std::optional<std::string>& home);

enum class HistoryMode {
    ReadWrite,  // makes the folder (0700) and the file when missing, migrates
    ReadOnly,  // never creates, migrates or writes anything
};

// An open history, or why it could not be opened. A read-only open of a
// path with no history yet (no file, or a file without any schema) is
// missing rather than failed.
struct HistoryOpen {
    std::optional<sqlite::Database> database;
    bool missing = false;
    std::string error;  // "PATH: reason"
    bool ok() const { return database.has_value(); }
};

HistoryOpen openHistory(const std::string& path, HistoryMode mode, int busyTimeoutMs = historyBusyTimeoutMs);

// Writes one run with its key counts and confusions in one transaction and
// returns its id. Throws sqlite::Error; a failure leaves the database as it
// was.
std::int64_t writeRun(sqlite::Database& database, const RunRecord& record);

// Opens the history at path and writes the run; the reason it was not
// recorded, or empty when it was.
std::string recordRun(const std::string& path, const RunRecord& record, int busyTimeoutMs = historyBusyTimeoutMs);

}  // namespace keylark
