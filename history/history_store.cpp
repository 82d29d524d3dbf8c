#include "history/history_store.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>
#include <utility>
#include <variant>

#include "console/problem_line.hpp"

namespace keylark {

namespace {

constexpr std::string_view historyFolder = "/keylark";
constexpr std::string_view historyFileName = "/history.sqlite3";

// The schema, one script per version: migrations[n] takes a history from
// version n to version n + 1. A script is never changed once released; a
// new column comes in a new script (ALTER TABLE runs ADD COLUMN), with its
// entry in runColumns (progress/run_columns.hpp), which a test holds the
// schema to.
constexpr std::array<std::string_view, historySchemaVersion> migrations = {
    R"(
-- One row per run of the drill that judged at least one key.
CREATE TABLE runs (
  id               INTEGER PRIMARY KEY,  -- in the order the runs were recorded
  started_at       TEXT    NOT NULL,     -- local time the drill clock started, ISO 8601 with offset
  ended_at         TEXT    NOT NULL,     -- local time the run ended, the same form
  local_day        TEXT    NOT NULL,     -- the local date of started_at, YYYY-MM-DD
  started_unix     INTEGER NOT NULL,     -- started_at as seconds since the epoch
  drill_seconds    REAL    NOT NULL,     -- drilling time, pauses taken out
  ending           TEXT    NOT NULL,     -- endingName: farewell, lost-terminal or signal (version 2: or fatal)
  lesson_kind      TEXT    NOT NULL,     -- lessonKindName: drives, course, file or weak
  lesson_number    INTEGER,              -- the course lesson's number; NULL for the other kinds
  lesson_name      TEXT    NOT NULL,     -- course lesson name, absolute file path, keylrk.dta or weak keys
  lesson_hash      TEXT    NOT NULL,     -- FNV-1a 64 of the lesson file's bytes, 16 hex digits
  lines            INTEGER NOT NULL,     -- lines (or pieces of them) ended with Enter
  keystrokes       INTEGER NOT NULL,     -- keys judged, as the panel counted them
  errors           INTEGER NOT NULL,     -- wrong keys among them
  accuracy         REAL    NOT NULL,     -- percent, as the panel last showed it (a float)
  words_per_minute REAL    NOT NULL      -- as last worked out (a float)
);
CREATE INDEX runs_by_day ON runs(local_day);
-- How often each character (its code, 32-126) was asked for in a run, and
-- how often it was missed; characters never asked for have no row.
CREATE TABLE key_counts (
  run_id   INTEGER NOT NULL REFERENCES runs(id) ON DELETE CASCADE,
  expected INTEGER NOT NULL,  -- the character code asked for
  asked    INTEGER NOT NULL,  -- keys judged where it was expected
  missed   INTEGER NOT NULL,  -- of those, the wrong ones
  PRIMARY KEY (run_id, expected)
) WITHOUT ROWID;
-- What was typed instead of a character, and how often, per run.
CREATE TABLE confusions (
  run_id   INTEGER NOT NULL REFERENCES runs(id) ON DELETE CASCADE,
  expected INTEGER NOT NULL,  -- the character code asked for
  typed    INTEGER NOT NULL,  -- the character code typed in its place
  count    INTEGER NOT NULL,  -- how often
  PRIMARY KEY (run_id, expected, typed)
) WITHOUT ROWID;
)",
    R"(
-- Version 2: the keyboard layout of a run, the true counts of its keys beside
-- the panel's single-precision figures, the slips its lines' alignment found,
-- and every line drilled. The runs from before keep what they held: layout
-- 'us', and NULL (not known) in the rest.
ALTER TABLE runs ADD COLUMN layout TEXT NOT NULL DEFAULT 'us';  -- as xkb names it: us, us(dvorak)
ALTER TABLE runs ADD COLUMN keys_typed INTEGER;         -- the true count of keys judged; NULL: use keystrokes
ALTER TABLE runs ADD COLUMN errors_judged INTEGER;      -- the true count of wrong keys; NULL: use errors
ALTER TABLE runs ADD COLUMN lesson_lines INTEGER;       -- how many lines the lesson holds; NULL when not known
ALTER TABLE runs ADD COLUMN slips_substituted INTEGER;  -- the aligned slips by kind; NULL without lines of record
ALTER TABLE runs ADD COLUMN slips_extra INTEGER;
ALTER TABLE runs ADD COLUMN slips_missed INTEGER;
ALTER TABLE runs ADD COLUMN slips_swapped INTEGER;
ALTER TABLE runs ADD COLUMN lines_ended_early INTEGER;  -- lines ended by Enter before they were typed through
-- One row per line drilled, in the order drilled.
CREATE TABLE run_lines (
  run_id      INTEGER NOT NULL REFERENCES runs(id) ON DELETE CASCADE,
  line_number INTEGER NOT NULL,  -- 1, 2, ... in the order drilled
  asked       TEXT    NOT NULL,  -- the line as the lesson asked it
  typed       BLOB    NOT NULL,  -- the keys typed with their times (progress/line_record's encoding)
  ended_early INTEGER NOT NULL,  -- 1 when Enter came before the line was typed through
  PRIMARY KEY (run_id, line_number)
) WITHOUT ROWID;
)",
};

// A history of version 1 read as version 2 without a byte of it changed:
// temporary views in the connection's own temporary database, which names
// look in before the file's, give its runs the second version's columns with
// their defaults, and an empty table stands for the lines.
constexpr std::string_view versionOneAsTwo = R"(
CREATE TEMP VIEW runs AS
  SELECT *, 'us' AS layout, NULL AS keys_typed, NULL AS errors_judged, NULL AS lesson_lines,
         NULL AS slips_substituted, NULL AS slips_extra, NULL AS slips_missed, NULL AS slips_swapped,
         NULL AS lines_ended_early
  FROM main.runs;
CREATE TEMP TABLE run_lines (run_id INTEGER, line_number INTEGER, asked TEXT, typed BLOB, ended_early INTEGER);
)";

// The index the learning path reads the course lessons' runs by, covering
// every column it reads so that SQLite never visits the rows. It is no step
// of the migrations (it comes after them, layout and all): every writer makes
// it when it is missing, so a history
// of any version gains it with its next run, and a reader does without it
// (only slower) until then.
constexpr std::string_view lessonRunsIndex = R"(
CREATE INDEX IF NOT EXISTS runs_by_lesson
    ON runs(lesson_kind, lesson_number, lesson_name, lines, accuracy, words_per_minute, layout);
)";

// A failure to open, in the form "PATH: reason".
HistoryOpen failedOpen(const std::string& path, const std::string& reason) {
    HistoryOpen result;
    result.error = quotedName(path) + ": " + reason;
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
            return "cannot make the folder " + quotedName(folder) + ": " + std::strerror(errno);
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
    else if (state.version < 0)
        state.problem = "not a keylark history (history version " + std::to_string(state.version) + ")";
    else if (state.version == 0 && holdsTables)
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

// The folder that holds path.
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Waits up to waitMs for the writer's turn at the history in folder; false
// when another writer held it all that time.
bool takeTurn(WriterTurn& turn, const std::string& folder, int waitMs) {
    turn.folder = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (turn.folder < 0) return true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    auto pause = std::chrono::milliseconds(1);
    while (::flock(turn.folder, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) {
            // No advisory locks here: SQLite's lock alone keeps order.
            ::close(turn.folder);
            turn.folder = -1;
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(8));
    }
    return true;
}

// Makes the history's file, readable and writable by its owner alone
// whatever the umask (it names every lesson and when it was practised);
// SQLite gives its write-ahead log and shared memory the same mode. Whether
// this call made it; an existing file is left as it is, and a file that
// cannot be made is left to SQLite's open to report.
bool createHistoryFile(const std::string& path) {
    const int file = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (file < 0) return false;
    ::fchmod(file, 0600);
    ::close(file);
    return true;
}

// The history's file and SQLite's files beside it, removed after a first
// open or write failed: a refused first run leaves nothing behind.
void removeHistoryFiles(const std::string& path) {
    for (const char* suffix : {"-wal", "-shm", ""}) ::unlink((path + suffix).c_str());
}

HistoryOpen openForWriting(const std::string& path, int busyTimeoutMs) {
    sqlite::Database database = sqlite::open(path, sqlite::OpenMode::ReadWriteCreate);
    sqlite::setBusyTimeout(database, busyTimeoutMs);
    // The first reads tell a database from anything else, and a history
    // from another program's database, before a single byte is written.
    SchemaState state = schemaState(database);
    if (!state.problem.empty()) return failedOpen(path, state.problem);
    useWriteAheadLog(database, busyTimeoutMs);
    if (state.version != historySchemaVersion)
        if (std::string problem = migrate(database); !problem.empty()) return failedOpen(path, problem);
    sqlite::execute(database, lessonRunsIndex);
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
    // The next recorded run brings an older history up to date; until then
    // it is read as it is.
    if (state.version == 1) sqlite::execute(database, versionOneAsTwo);
    return openedHistory(std::move(database));
}

}  // namespace

std::string_view historyMigration(int fromVersion) { return migrations.at(static_cast<std::size_t>(fromVersion)); }

HistoryPath historyPathFrom(const char* stateHome, const std::optional<std::string>& home) {
    if (stateHome != nullptr && stateHome[0] == '/')
        return {std::string(stateHome) + std::string(historyFolder) + std::string(historyFileName), ""};
    if (!home) return {"", "no home folder: HOME is not an absolute path and the password database has none"};
    return {*home + "/.local/state" + std::string(historyFolder) + std::string(historyFileName), ""};
}

WriterTurn::WriterTurn(WriterTurn&& other) noexcept : folder(std::exchange(other.folder, -1)) {}

WriterTurn& WriterTurn::operator=(WriterTurn&& other) noexcept {
    if (this != &other) {
        if (folder >= 0) ::close(folder);
        folder = std::exchange(other.folder, -1);
    }
    return *this;
}

// Closing the folder lets the lock go.
WriterTurn::~WriterTurn() {
    if (folder >= 0) ::close(folder);
}

HistoryOpen openHistory(const std::string& path, HistoryMode mode, int busyTimeoutMs, int turnWaitMs) {
    if (mode == HistoryMode::ReadOnly) {
        try {
            return openForReading(path, busyTimeoutMs);
        } catch (const sqlite::Error& error) {
            return failedOpen(path, error.what());
        }
    }
    if (std::string problem = makeParentFolders(path); !problem.empty()) return failedOpen(path, problem);
    WriterTurn turn;
    if (!takeTurn(turn, folderOf(path), turnWaitMs)) return failedOpen(path, "database is locked");
    const bool created = createHistoryFile(path);
    HistoryOpen opened;
    try {
        opened = openForWriting(path, busyTimeoutMs);
    } catch (const sqlite::Error& error) {
        opened = failedOpen(path, error.what());
    }
    if (!opened.ok()) {
        // Still this writer's turn, and the connection closed: nobody else
        // can have used a file it made.
        if (created) removeHistoryFiles(path);
        return opened;
    }
    opened.turn = std::move(turn);
    opened.created = created;
    return opened;
}

StoredRunInsert::StoredRunInsert(sqlite::Database& database) : connection(&database) {
    std::string parameters;
    for (std::size_t i = 1; i <= runColumns.size(); ++i) parameters += (i > 1 ? ", ?" : "?") + std::to_string(i);
    statement = sqlite::prepare(database, "INSERT INTO runs (" + runColumnList() + ") VALUES (" + parameters + ")");
}

std::int64_t StoredRunInsert::operator()(const StoredRun& row) {
    struct Bind {
        sqlite::Statement& statement;
        const StoredRun& row;
        int index;
        void operator()(std::int64_t StoredRun::*member) const { sqlite::bindInteger(statement, index, row.*member); }
        void operator()(std::optional<std::int64_t> StoredRun::*member) const {
            if (row.*member)
                sqlite::bindInteger(statement, index, *(row.*member));
            else
                sqlite::bindNull(statement, index);
        }
        void operator()(double StoredRun::*member) const { sqlite::bindReal(statement, index, row.*member); }
        void operator()(float StoredRun::*member) const { sqlite::bindReal(statement, index, row.*member); }
        void operator()(std::string StoredRun::*member) const { sqlite::bindText(statement, index, row.*member); }
    };
    int index = 0;
    for (const RunColumn& column : runColumns) std::visit(Bind{statement, row, ++index}, column.field);
    // An id of 0 is none yet: SQLite gives the next.
    if (row.id == 0) sqlite::bindNull(statement, 1);
    sqlite::step(statement);
    sqlite::reset(statement);
    return sqlite::lastInsertId(*connection);
}

std::int64_t writeRun(sqlite::Database& database, const RunToStore& record) {
    sqlite::Transaction transaction = sqlite::begin(database);
    std::int64_t runId = StoredRunInsert(database)(storedRun(record));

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

    sqlite::Statement line = sqlite::prepare(
        database, "INSERT INTO run_lines (run_id, line_number, asked, typed, ended_early) VALUES (?1, ?2, ?3, ?4, ?5)");
    std::int64_t lineNumber = 0;
    for (const StoredLine& each : record.lineRecords) {
        sqlite::bindInteger(line, 1, runId);
        sqlite::bindInteger(line, 2, ++lineNumber);
        sqlite::bindText(line, 3, each.asked);
        sqlite::bindBlob(line, 4, each.typedKeys);
        sqlite::bindInteger(line, 5, each.endedEarly ? 1 : 0);
        sqlite::step(line);
        sqlite::reset(line);
    }
    sqlite::commit(transaction);
    return runId;
}

std::string recordRun(const std::string& path, const RunToStore& record, int busyTimeoutMs, int turnWaitMs) {
    HistoryOpen history = openHistory(path, HistoryMode::ReadWrite, busyTimeoutMs, turnWaitMs);
    if (!history.ok()) return history.error;
    try {
        writeRun(*history.database, record);
    } catch (const sqlite::Error& error) {
        history.database.reset();
        if (history.created) removeHistoryFiles(path);
        return quotedName(path) + ": " + error.what();
    }
    return {};
}

}  // namespace keylark
