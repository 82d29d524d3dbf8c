// The history of runs: one SQLite database in the user's state folder, made
// on first use, brought up to the current schema by numbered migrations
// (PRAGMA user_version), kept in WAL mode so that readers never block the
// writer, and written once a run, in one transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "history/sqlite.hpp"
#include "progress/run_columns.hpp"
#include "progress/run_record.hpp"

namespace keylark {

// The schema this program writes and reads; how long a connection waits for
// a lock SQLite holds (another program's, or a reader's moment), and how
// long a writer waits for its turn after other keylarks': a hundred runs
// ending at the same moment all land, one after another.
inline constexpr int historySchemaVersion = 2;
inline constexpr int historyBusyTimeoutMs = 3'000;
inline constexpr int historyTurnWaitMs = 30'000;

// The script that takes a history from version fromVersion to the next
// (0 makes the first schema); for the tests of the migrations.
std::string_view historyMigration(int fromVersion);

// Where the history lives, or why no place could be found.
struct HistoryPath {
    std::string path;
    std::string error;
    bool ok() const { return error.empty(); }
};

// $XDG_STATE_HOME/keylark/history.sqlite3, or ~/.local/state/keylark/ when
// XDG_STATE_HOME is unset, empty or not an absolute path, from the state
// folder variable (null when unset) and the user's home folder ($HOME, or
// the password database's when HOME is no absolute path: see
// platform/user_folders.hpp).
HistoryPath historyPathFrom(const char* stateHome, const std::optional<std::string>& home);

enum class HistoryMode {
    ReadWrite,  // takes the writer's turn, makes the folder (0700) and the file (0600) when missing, migrates
    ReadOnly,  // never creates, migrates or writes anything
};

// An open history, or why it could not be opened. A read-only open of a
// path with no history yet (no file, or a file without any schema) is
// missing rather than failed; one of an older version is read as the
// current one, its new columns not known (a write brings it up to date).
// A writer's turn at the history: an advisory lock (flock) on the folder
// that holds it, taken before the file is made, opened or migrated and held
// until the run is written. Writers that find it taken try again every few
// milliseconds for up to historyTurnWaitMs; each holds it for the few
// milliseconds of its writing only, so that a hundred runs ending at once
// all have their turn, where SQLite's own lock, whose waiters sleep ever
// longer, kept losing to newcomers. A folder where the lock cannot be had
// at all (a file system without flock) gives a turn of none, and SQLite's
// lock alone keeps the writers apart.
struct WriterTurn {
    WriterTurn() = default;
    WriterTurn(WriterTurn&& other) noexcept;
    WriterTurn& operator=(WriterTurn&& other) noexcept;
    ~WriterTurn();
    int folder = -1;  // the folder held, or -1
};

struct HistoryOpen {
    WriterTurn turn;  // for writing: held until the HistoryOpen goes
    std::optional<sqlite::Database> database;
    bool created = false;  // for writing: the file was made by this open
    bool missing = false;
    std::string error;  // "PATH: reason"
    bool ok() const { return database.has_value(); }
};

HistoryOpen openHistory(const std::string& path, HistoryMode mode, int busyTimeoutMs = historyBusyTimeoutMs,
                        int turnWaitMs = historyTurnWaitMs);

// Inserts rows into the runs table, every column of runColumns bound from a
// StoredRun; an id of 0 lets SQLite choose the next. Returns the row's id.
// Throws sqlite::Error.
struct StoredRunInsert {
    explicit StoredRunInsert(sqlite::Database& database);
    std::int64_t operator()(const StoredRun& row);
    sqlite::Database* connection;
    sqlite::Statement statement;
};

// Writes one run with its key counts, confusions and lines in one transaction and
// returns its id. Throws sqlite::Error; a failure leaves the database as it
// was.
std::int64_t writeRun(sqlite::Database& database, const RunToStore& record);

// Opens the history at path and writes the run; the reason it was not
// recorded, or empty when it was.
std::string recordRun(const std::string& path, const RunToStore& record, int busyTimeoutMs = historyBusyTimeoutMs,
                      int turnWaitMs = historyTurnWaitMs);

}  // namespace keylark
