#include "history/history_store.hpp"

#include <sqlite3.h>
#include <sys/stat.h>

#include <array>
#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>
#include <utility>

namespace keylark {

namespace {

constexpr std::string_view historyFolder = "/keylark";
constexpr std::string_view historyFileName = "/history.sqlite3";

// The schema, one script per version: migrations[n] takes a history from
// version n to version n + 1.
constexpr std::array<std::string_view, historySchemaVersion> migrations = {
    R"(
CREATE TABLE runs (
  id               INTEGER PRIMARY KEY,
  started_at       TEXT    NOT NULL,
  ended_at         TEXT    NOT NULL,
  local_day        TEXT    NOT NULL,
  started_unix     INTEGER NOT NULL,
  drill_seconds    REAL    NOT NULL,
  ending           TEXT    NOT NULL,
  lesson_kind      TEXT    NOT NULL,
  lesson_number    INTEGER,
  lesson_name      TEXT    NOT NULL,
  lesson_hash      TEXT    NOT NULL,
  lines            INTEGER NOT NULL,
  keystrokes       INTEGER NOT NULL,
  errors           INTEGER NOT NULL,
  accuracy         REAL    NOT NULL,
  words_per_minute REAL    NOT NULL
);
CREATE INDEX runs_by_day ON runs(local_day);
CREATE TABLE key_counts (
  run_id   INTEGER NOT NULL REFERENCES runs(id) ON DELETE CASCADE,
  expected INTEGER NOT NULL,
  asked    INTEGER NOT NULL,
  missed   INTEGER NOT NULL,
  PRIMARY KEY (run_id, expected)
) WITHOUT ROWID;
CREATE TABLE confusions (
  run_id   INTEGER NOT NULL REFERENCES runs(id) ON DELETE CASCADE,
  expected INTEGER NOT NULL,
  typed    INTEGER NOT NULL,
  count    INTEGER NOT NULL,
  PRIMARY KEY (run_id, expected, typed)
) WITHOUT ROWID;
)",
};

// A failure to open, in the form "PATH: reason".
HistoryOpen failedOpen(const std::string& path, const std::string& reason) {
    HistoryOpen result;
    result.error = path + ": " + reason;
    return result;
}

HistoryOpen openedHistory(sqlite::Database database) {
    HistoryOpen result;
    result.database.emplace(std::move(database));
    return result;
}

HistoryOpen missingHistory() {
    HistoryOpen result;
    result.missing = true;
    return result;
}

// Makes every missing folder above path, each with mode 0700 as the state
// folder should be; folders that exist are left as they are. The reason it
// could not, or empty.
std::string makeParentFolders(const std::string& path) {
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        std::string folder = path.substr(0, slash);
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            return "cannot make the folder " + folder + ": " + std::strerror(errno);
    }
    return {};
}

// The version of a history and the reason it cannot be used as it is, if
// any. One statement reads both, so it sees one state of the file even while
// another keylark is making the schema. A history of version 0 must be
// empty: a database of some other program is never touched.
struct SchemaState {
    std::int64_t version = 0;
    std::string problem;
};

SchemaState schemaState(sqlite::Database& database) {
    sqlite::Statement query = sqlite::prepare(
        database, "SELECT (SELECT user_version FROM pragma_user_version), (SELECT count(*) FROM sqlite_schema)");
    sqlite::step(query);
    SchemaState state;
    state.version = sqlite::columnInteger(query, 0);
    bool holdsTables = sqlite::columnInteger(query, 1) > 0;
    if (state.version > historySchemaVersion)
        state.problem = "written by a newer keylark (history version " + std::to_string(state.version) + ")";
    else if (state.version < 0 || (state.version == 0 && holdsTables))
        state.problem = "not a keylark history (it holds other tables)";
    return state;
}

// Brings the history up to the current version, under the write lock: a
// second keylark doing the same at the same moment waits, then finds the
// work done. Throws sqlite::Error; the reason it may not, or empty.
std::string migrate(sqlite::Database& database) {
    sqlite::Transaction transaction = sqlite::begin(database);
    SchemaState state = schemaState(database);
    if (!state.problem.empty()) return state.problem;
    for (std::int64_t step = state.version; step < historySchemaVersion; ++step)
        sqlite::execute(database, migrations[static_cast<std::size_t>(step)]);
    sqlite::execute(database, "PRAGMA user_version = " + std::to_string(historySchemaVersion));
    sqlite::commit(transaction);
    return {};
}

// WAL lets a report read while a run is written. The mode stays with the
// file, so it is set only when the file is not in it yet. The switch needs
// the file to itself and SQLite does not wait for it, so it is tried again
// for as long as the busy timeout allows: two first runs at the same moment
// both get there.
void useWriteAheadLog(sqlite::Database& database, int busyTimeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(busyTimeoutMs);
    for (;;) {
        if (sqlite::queryText(database, "PRAGMA journal_mode") == "wal") return;
        try {
            if (sqlite::queryText(database, "PRAGMA journal_mode = WAL") == "wal") return;
            throw sqlite::Error(SQLITE_ERROR, "cannot switch the history to WAL mode");
        } catch (const sqlite::Error& error) {
            if ((error.code & 0xff) != SQLITE_BUSY || std::chrono::steady_clock::now() >= deadline) throw;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

HistoryOpen openForWriting(const std::string& path, int busyTimeoutMs) {
    if (std::string problem = makeParentFolders(path); !problem.empty()) return failedOpen(path, problem);
    sqlite::Database database = sqlite::open(path, sqlite::OpenMode::ReadWriteCreate);
    sqlite::setBusyTimeout(database, busyTimeoutMs);
    // The first reads tell a database from anything else, and a history
    // from another program's database, before a single byte is written.
    SchemaState state = schemaState(database);
    if (!state.problem.empty()) return failedOpen(path, state.problem);
    useWriteAheadLog(database, busyTimeoutMs);
    if (state.version != historySchemaVersion)
        if (std::string problem = migrate(database); !problem.empty()) return failedOpen(path, problem);
    sqlite::execute(database, "PRAGMA foreign_keys = ON");
    return openedHistory(std::move(database));
}

HistoryOpen openForReading(const std::string& path, int busyTimeoutMs) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 && errno == ENOENT) return missingHistory();
    sqlite::Database database = sqlite::open(path, sqlite::OpenMode::ReadOnly);
    sqlite::setBusyTimeout(database, busyTimeoutMs);
    SchemaState state = schemaState(database);
    if (!state.problem.empty()) return failedOpen(path, state.problem);
    if (state.version == 0) return missingHistory();
    if (state.version < historySchemaVersion)
        return failedOpen(path, "an older history; the next recorded run brings it up to date");
    return openedHistory(std::move(database));
}

}  // namespace

HistoryPath historyPathFrom(const char* stateHome, const std::optional<std::string>& home) {
    if (stateHome != nullptr && stateHome[0] == '/')
        return {std::string(stateHome) + std::string(historyFolder) + std::string(historyFileName), ""};
    if (!home) return {"", "no home folder in the password database"};
    return {*home + "/.local/state" + std::string(historyFolder) + std::string(historyFileName), ""};
}

HistoryOpen openHistory(const std::string& path, HistoryMode mode, int busyTimeoutMs) {
    try {
        return mode == HistoryMode::ReadOnly ? openForReading(path, busyTimeoutMs)
                                             : openForWriting(path, busyTimeoutMs);
    } catch (const sqlite::Error& error) {
        return failedOpen(path, error.what());
    }
}

std::int64_t writeRun(sqlite::Database& database, const RunRecord& record) {
    sqlite::Transaction transaction = sqlite::begin(database);
    sqlite::Statement run = sqlite::prepare(
        database,
        "INSERT INTO runs (started_at, ended_at, local_day, started_unix, drill_seconds, ending, lesson_kind,"
        " lesson_number, lesson_name, lesson_hash, lines, keystrokes, errors, accuracy, words_per_minute)"
        " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15)");
    sqlite::bindText(run, 1, isoTimeText(record.startedAt));
    sqlite::bindText(run, 2, isoTimeText(record.endedAt));
    sqlite::bindText(run, 3, localDayText(record.startedAt));
    sqlite::bindInteger(run, 4, unixSeconds(record.startedAt));
    sqlite::bindReal(run, 5, record.drillSeconds);
    sqlite::bindText(run, 6, endingName(record.ending));
    sqlite::bindText(run, 7, lessonKindName(record.lessonKind));
    if (record.lessonNumber)
        sqlite::bindInteger(run, 8, *record.lessonNumber);
    else
        sqlite::bindNull(run, 8);
    sqlite::bindText(run, 9, record.lessonName);
    sqlite::bindText(run, 10, hashText(record.lessonHash));
    sqlite::bindInteger(run, 11, record.lines);
    sqlite::bindInteger(run, 12, record.keystrokes);
    sqlite::bindInteger(run, 13, record.errors);
    // Each float widens to a double exactly, so reading it back as a float
    // gives the panel's value again.
    sqlite::bindReal(run, 14, record.accuracy);
    sqlite::bindReal(run, 15, record.wordsPerMinute);
    sqlite::step(run);
    std::int64_t runId = sqlite::lastInsertId(database);

    sqlite::Statement key = sqlite::prepare(
        database, "INSERT INTO key_counts (run_id, expected, asked, missed) VALUES (?1, ?2, ?3, ?4)");
    for (int code = firstKeyCode; code <= lastKeyCode; ++code) {
        const KeyCount& count = keyCount(record, static_cast<char>(code));
        if (count.asked == 0 && count.missed == 0) continue;
        sqlite::bindInteger(key, 1, runId);
        sqlite::bindInteger(key, 2, code);
        sqlite::bindInteger(key, 3, count.asked);
        sqlite::bindInteger(key, 4, count.missed);
        sqlite::step(key);
        sqlite::reset(key);
    }

    sqlite::Statement confusion = sqlite::prepare(
        database, "INSERT INTO confusions (run_id, expected, typed, count) VALUES (?1, ?2, ?3, ?4)");
    for (const auto& [pair, count] : record.confusions) {
        sqlite::bindInteger(confusion, 1, runId);
        sqlite::bindInteger(confusion, 2, static_cast<unsigned char>(pair.first));
        sqlite::bindInteger(confusion, 3, static_cast<unsigned char>(pair.second));
        sqlite::bindInteger(confusion, 4, count);
        sqlite::step(confusion);
        sqlite::reset(confusion);
    }
    sqlite::commit(transaction);
    return runId;
}

std::string recordRun(const std::string& path, const RunRecord& record, int busyTimeoutMs) {
    HistoryOpen history = openHistory(path, HistoryMode::ReadWrite, busyTimeoutMs);
    if (!history.ok()) return history.error;
    try {
        writeRun(*history.database, record);
    } catch (const sqlite::Error& error) {
        return path + ": " + error.what();
    }
    return {};
}

}  // namespace keylark
