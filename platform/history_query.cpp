/*
 * Reads a recorded practice history out of an SQLite file and shapes it into a progress report, a
 * stream of run rows, or recent key counts with confusions. The three public functions start with
 * openForReading, which settles whether the history is empty, damaged or readable, and they go on
 * to query only in the last case. The helper functions prepare a Statement on the shared
 * connection, step it and copy the rows into plain structures, so nothing returned depends on the
 * open database. An SQLite refusal travels as a QueryFailed exception and ends up as a Damaged
 * status with its message. The connection must outlive the statements made on it.
 */
#include "platform/history_query.hpp"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>

#include "progress/calendar.hpp"

namespace keylark {
namespace {

// The schema version this program reads.
constexpr int knownSchemaVersion = 1;

// Thrown inside this file when SQLite refuses; the public functions turn it
// into a Damaged status with the message.
struct QueryFailed {
    // A copy of SQLite's text, because the buffer sqlite3_errmsg returns can be overwritten by the
    // next call on the same connection, and finalizing the statement while the exception unwinds
    // is such a call.
    std::string message;
};

// Lets unique_ptr close the connection on each way out, early returns and exceptions included. A
// transaction still open at that point is rolled back, which is why the readers below begin one
// and never commit it.
struct DatabaseCloser {
    void operator()(sqlite3* database) const { sqlite3_close_v2(database); }
};
using Database = std::unique_ptr<sqlite3, DatabaseCloser>;

// One prepared statement, its parameters bound in order by bind, stepped row
// by row.
class Statement {
public:
    // The SQL is passed with its length, so it need not end in a null byte. When preparing fails
    // SQLite leaves the statement pointer null, so throwing here, which skips the destructor,
    // leaks nothing.
    Statement(sqlite3* database, std::string_view sql) : database_(database) {
        if (sqlite3_prepare_v2(database, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr) != SQLITE_OK)
            throw QueryFailed{sqlite3_errmsg(database)};
    }
    // Finalizing also ends the read the statement had in progress, even when it was not stepped to
    // its last row.
    ~Statement() { sqlite3_finalize(statement_); }
    // Two copies would finalize the same SQLite statement twice.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameter indexes count from 1, as in ?1, while the column indexes of the readers below
    // count from 0. SQLITE_TRANSIENT makes SQLite take its own copy of the text, so a temporary
    // such as the result of shiftedDay may be gone by the time step runs.
    Statement& bind(int index, std::string_view text) {
        check(sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& bind(int index, std::int64_t value) {
        check(sqlite3_bind_int64(statement_, index, value));
        return *this;
    }
    // Moves to the next row; false after the last.
    bool step() {
        // Anything but a row or the normal end, such as a lock that outlasted the busy timeout or
        // a corrupt page, becomes an exception, so a loop over step cannot mistake a failure for
        // the end of the data.
        const int result = sqlite3_step(statement_);
        if (result == SQLITE_ROW) return true;
        if (result == SQLITE_DONE) return false;
        throw QueryFailed{sqlite3_errmsg(database_)};
    }
    // The column readers are valid only after step has returned true. A NULL reads as 0 here, so a
    // caller that must tell the two apart asks isNull first.
    std::int64_t integer(int column) const { return sqlite3_column_int64(statement_, column); }
    double real(int column) const { return sqlite3_column_double(statement_, column); }
    bool isNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }
    // A NULL column gives an empty string. The length comes from sqlite3_column_bytes, asked after
    // the text so that it measures the converted UTF-8 form, and text with a null byte inside is
    // kept whole.
    std::string text(int column) const {
        const auto* bytes = sqlite3_column_text(statement_, column);
        return bytes ? std::string(reinterpret_cast<const char*>(bytes),
                                   static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                     : std::string();
    }

private:
    void check(int result) {
        if (result != SQLITE_OK) throw QueryFailed{sqlite3_errmsg(database_)};
    }
    sqlite3* database_;
    sqlite3_stmt* statement_ = nullptr;
};

// The history opened for reading, or why it is empty or cannot be read.
struct OpenHistory {
    // Starts as Empty, so the early returns for a missing file or one without tables need set
    // nothing. The database is meant to be queried only when the status is Read.
    HistoryStatus status = HistoryStatus::Empty;
    std::string error;
    Database database;
};

// Opens the history read-only and checks that it is a history of a schema
// this program knows. A missing file, and a file without tables (one made
// but never written), are an empty history.
OpenHistory openForReading(const std::string& path) {
    OpenHistory open;
    struct stat status {};
    // Checking the path first separates a history that does not exist yet, which is normal, from
    // one that cannot be reached. ENOTDIR means that a parent in the path is no folder, so no
    // history can be there either.
    if (stat(path.c_str(), &status) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return open;
        open.status = HistoryStatus::Damaged;
        open.error = std::strerror(errno);
        return open;
    }
    if (!S_ISREG(status.st_mode)) {
        open.status = HistoryStatus::Damaged;
        open.error = "not a file";
        return open;
    }
    sqlite3* database = nullptr;
    const int result = sqlite3_open_v2(path.c_str(), &database, SQLITE_OPEN_READONLY, nullptr);
    // Owned before the result is looked at, because SQLite usually hands back a connection even
    // when opening fails, and that one must be closed too.
    open.database.reset(database);
    try {
        // The connection is null only when SQLite could not allocate it. The message then has to
        // come from the result code alone.
        if (result != SQLITE_OK) throw QueryFailed{database ? sqlite3_errmsg(database) : sqlite3_errstr(result)};
        // Waits up to 3000 milliseconds for a lock held by another connection instead of failing
        // at once. The setting stays with the connection and so covers the later queries as well.
        sqlite3_busy_timeout(database, 3000);
        Statement version(database, "PRAGMA user_version");
        // user_version is 0 in a database where nobody set it, so 0 alone does not tell a new file
        // from a foreign one; the table count below decides that.
        const std::int64_t schema = version.step() ? version.integer(0) : 0;
        Statement tables(database,
                         "SELECT COUNT(*), COUNT(*) FILTER (WHERE name IN ('runs', 'key_counts', 'confusions'))"
                         " FROM sqlite_master WHERE type = 'table'");
        // An aggregate without GROUP BY yields exactly one row even over no tables, so the result
        // of step needs no test.
        tables.step();
        const std::int64_t allTables = tables.integer(0);
        const std::int64_t ourTables = tables.integer(1);
        // The order of these tests picks the message. Schema 0 without tables is empty, schema 2
        // is reported as newer, schema 0 with tables is no history of ours, and schema 1 passes
        // only when the three named tables are there.
        if (schema == 0 && allTables == 0) return open;
        if (schema > knownSchemaVersion)
            throw QueryFailed{"it was written by a newer keylark (schema " + std::to_string(schema) +
                              ", this one reads " + std::to_string(knownSchemaVersion) + ")"};
        if (schema != knownSchemaVersion) throw QueryFailed{"it is not a keylark history"};
        if (ourTables != 3) throw QueryFailed{"tables are missing"};
    } catch (const QueryFailed& failure) {
        open.status = HistoryStatus::Damaged;
        open.error = failure.message;
        open.database.reset();
        return open;
    }
    open.status = HistoryStatus::Read;
    return open;
}

// The columns of a run, in RunRow's order.
constexpr std::string_view runColumns =
    "id, started_at, ended_at, local_day, started_unix, drill_seconds, ending, lesson_kind, lesson_number,"
    " lesson_name, lesson_hash, lines, keystrokes, errors, accuracy, words_per_minute";

// Reads by position, so the numbers here must change together with the order of runColumns. The
// row must be one on which step has just returned true.
RunRow runRow(const Statement& row) {
    RunRow run;
    run.id = row.integer(0);
    run.startedAt = row.text(1);
    run.endedAt = row.text(2);
    run.localDay = row.text(3);
    run.startedUnix = row.integer(4);
    run.drillSeconds = row.real(5);
    run.ending = row.text(6);
    run.lessonKind = row.text(7);
    // Left unset for a NULL, since integer would turn a run without a lesson number into lesson 0.
    if (!row.isNull(8)) run.lessonNumber = row.integer(8);
    run.lessonName = row.text(9);
    run.lessonHash = row.text(10);
    run.lines = row.integer(11);
    run.keystrokes = row.integer(12);
    run.errors = row.integer(13);
    // Recorded from floats, so the doubles read back are those floats exactly.
    run.accuracy = static_cast<float>(row.real(14));
    run.wordsPerMinute = static_cast<float>(row.real(15));
    return run;
}

// The range is half open: the first counted character is in, and the one countedCharacters places
// above it is out. The check must come before a stored character is used as an index or narrowed
// to char.
bool isCounted(std::int64_t character) {
    return character >= firstCountedCharacter && character < firstCountedCharacter + countedCharacters;
}

// The runs the key counts are taken from: the last keyWindowRuns recorded.
const std::string recentRuns = "SELECT id FROM runs ORDER BY id DESC LIMIT " + std::to_string(keyWindowRuns);

// Adds up the counts of the recent runs per expected character. A character without rows keeps the
// value the caller's array already had, so callers pass a fresh one.
void readKeyCounts(sqlite3* database, KeyCounts& keys) {
    Statement counts(database, "SELECT expected, SUM(asked), SUM(missed) FROM key_counts WHERE run_id IN (" +
                                   recentRuns + ") GROUP BY expected");
    while (counts.step()) {
        if (!isCounted(counts.integer(0))) continue;
        // The first counted character lands at index 0. GROUP BY gives one row for a character, so
        // assigning loses nothing.
        keys[static_cast<std::size_t>(counts.integer(0) - firstCountedCharacter)] = {counts.integer(1), counts.integer(2)};
    }
}

// The confusions of the recent runs, the most frequent first; limit 0 for all.
std::vector<Confusion> readConfusions(sqlite3* database, std::int64_t limit) {
    Statement rows(database, "SELECT expected, typed, SUM(count) AS total FROM confusions WHERE run_id IN (" +
                                 recentRuns +
                                 ") GROUP BY expected, typed ORDER BY total DESC, expected, typed LIMIT ?1");
    // A negative LIMIT means no limit in SQLite, whereas LIMIT 0 would return no rows. Ties in the
    // total are settled by the two characters, so the same history gives the same list.
    rows.bind(1, limit > 0 ? limit : -1);
    std::vector<Confusion> confusions;
    while (rows.step()) {
        if (!isCounted(rows.integer(0)) || !isCounted(rows.integer(1))) continue;
        confusions.push_back({static_cast<char>(rows.integer(0)), static_cast<char>(rows.integer(1)), rows.integer(2)});
    }
    return confusions;
}

// Takes the all-time, today and week figures in one pass over the runs. TOTAL gives 0.0 where no
// row matches, while SUM would give NULL.
void readTotals(sqlite3* database, ProgressReport& report) {
    Statement totals(database,
                     "SELECT COUNT(*), TOTAL(drill_seconds),"
                     " COUNT(*) FILTER (WHERE local_day = ?1), TOTAL(drill_seconds) FILTER (WHERE local_day = ?1),"
                     " COUNT(*) FILTER (WHERE local_day BETWEEN ?2 AND ?1),"
                     " TOTAL(drill_seconds) FILTER (WHERE local_day BETWEEN ?2 AND ?1)"
                     " FROM runs");
    // BETWEEN includes both ends, so a shift of -6 makes a week of seven days: with today the 10th
    // it runs from the 4th to the 10th. The days are compared as text, which follows the calendar
    // only because they are written year first with padded numbers.
    totals.bind(1, report.today).bind(2, shiftedDay(report.today, -6));
    totals.step();
    report.allTotals = {totals.integer(0), totals.real(1)};
    report.todayTotals = {totals.integer(2), totals.real(3)};
    report.weekTotals = {totals.integer(4), totals.real(5)};
}

// The column name is spliced into the SQL because a parameter can stand only for a value, so pass
// only column names written in the code. Among equal figures the lowest id wins, and an empty
// history gives a default figure.
DayFigure bestFigure(sqlite3* database, std::string_view column) {
    Statement best(database, "SELECT " + std::string(column) + ", local_day FROM runs ORDER BY " +
                                 std::string(column) + " DESC, id LIMIT 1");
    if (!best.step()) return {};
    return {static_cast<float>(best.real(0)), best.text(1)};
}

// The best run of each course lesson: SQLite takes the other columns of a
// MAX() group from the row that holds the maximum.
void readCourseBests(sqlite3* database, ProgressReport& report) {
    // Keep MAX the only MIN or MAX in this query: with a second one, the accuracy, name and day
    // would no longer be tied to the fastest run. COUNT still covers all runs of the lesson.
    Statement bests(database,
                    "SELECT lesson_number, lesson_name, COUNT(*), MAX(words_per_minute), accuracy, local_day"
                    " FROM runs WHERE lesson_kind = 'course' AND lesson_number IS NOT NULL"
                    " GROUP BY lesson_number ORDER BY lesson_number");
    while (bests.step())
        report.courseBests.push_back({bests.integer(0), bests.text(1), bests.integer(2),
                                      static_cast<float>(bests.real(3)), static_cast<float>(bests.real(4)),
                                      bests.text(5)});
}

// A day's figures are those of its runs taken as one: speed weighted by
// drilling time, accuracy by keystrokes, so that a day of one run shows that
// run's own figures.
void readDays(sqlite3* database, ProgressReport& report) {
    // For example, 60 seconds at 20 words per minute and 180 seconds at 40 give (1200 + 7200) /
    // 240 = 35, where a plain average would say 30. The CASE falls back to that average when the
    // weights add up to 0, since SQLite yields NULL for a division by zero.
    Statement days(database,
                   "SELECT local_day, COUNT(*), TOTAL(drill_seconds),"
                   " CASE WHEN TOTAL(drill_seconds) > 0"
                   "  THEN TOTAL(words_per_minute * drill_seconds) / TOTAL(drill_seconds)"
                   "  ELSE AVG(words_per_minute) END,"
                   " CASE WHEN TOTAL(keystrokes) > 0"
                   "  THEN TOTAL(accuracy * keystrokes) / TOTAL(keystrokes) ELSE AVG(accuracy) END"
                   " FROM runs WHERE local_day BETWEEN ?1 AND ?2 GROUP BY local_day ORDER BY local_day");
    // Today is one of the charted days, hence 1 - chartDays: a chart of 30 days would start 29
    // days back. A day without runs gets no entry.
    days.bind(1, shiftedDay(report.today, 1 - chartDays)).bind(2, report.today);
    while (days.step())
        report.days.push_back({days.text(0), days.integer(1), days.real(2), days.real(3), days.real(4)});
}

// Newest first by starting time, with the id deciding between runs that began in the same second.
// The window for the key counts goes by id alone.
void readLastRuns(sqlite3* database, ProgressReport& report) {
    Statement runs(database, "SELECT " + std::string(runColumns) +
                                 " FROM runs ORDER BY started_unix DESC, id DESC LIMIT ?1");
    runs.bind(1, std::int64_t{reportedRuns});
    while (runs.step()) report.lastRuns.push_back(runRow(runs));
}

}  // namespace

// Check the status before using the report: on a failure part way, the figures read up to then
// stay in it beside the Damaged status.
HistoryReport readProgressReport(const std::string& path, const std::string& today) {
    HistoryReport result;
    OpenHistory open = openForReading(path);
    result.status = open.status;
    result.error = open.error;
    if (open.status != HistoryStatus::Read) return result;
    sqlite3* database = open.database.get();
    ProgressReport& report = result.report;
    report.today = today;
    try {
        // One read transaction, so that every figure is of the same history
        // even while another keylark records a run.
        Statement(database, "BEGIN").step();
        // Comes first because the number of runs decides whether there is anything to report, and
        // keyRuns is derived from it. It needs report.today, which is set above.
        readTotals(database, report);
        if (report.allTotals.runs == 0) {
            result.status = HistoryStatus::Empty;
            return result;
        }
        report.bestWordsPerMinute = bestFigure(database, "words_per_minute");
        report.bestAccuracy = bestFigure(database, "accuracy");
        readCourseBests(database, report);
        readDays(database, report);
        // The number of runs the key figures really cover: the whole history while it is shorter
        // than the window, the window size after that.
        report.keyRuns = std::min<std::int64_t>(report.allTotals.runs, keyWindowRuns);
        readKeyCounts(database, report.keys);
        report.confusions = readConfusions(database, reportedConfusions);
        readLastRuns(database, report);
    } catch (const QueryFailed& failure) {
        result.status = HistoryStatus::Damaged;
        result.error = failure.message;
    }
    return result;
}

// Hands the runs to the callback one at a time in recording order, holding only the current one.
// When a later row fails the callback has already had the earlier ones, so a Damaged result does
// not mean that nothing was delivered.
HistoryRead readEveryRun(const std::string& path, const std::function<void(const RunRow&)>& each) {
    OpenHistory open = openForReading(path);
    HistoryRead result{open.status, open.error};
    if (open.status != HistoryStatus::Read) return result;
    // Empty until a row proves otherwise, which spares a separate count. No BEGIN is needed, as a
    // single SELECT sees one state of the database throughout.
    result.status = HistoryStatus::Empty;
    try {
        Statement runs(open.database.get(), "SELECT " + std::string(runColumns) + " FROM runs ORDER BY id");
        while (runs.step()) {
            each(runRow(runs));
            result.status = HistoryStatus::Read;
        }
    } catch (const QueryFailed& failure) {
        result.status = HistoryStatus::Damaged;
        result.error = failure.message;
    }
    return result;
}

// Gives the key counts and confusions of the recent runs, but runs is the count of the whole
// history; planWeakLesson uses that count as its default seed.
HistoryKeys readRecentKeys(const std::string& path) {
    HistoryKeys result;
    OpenHistory open = openForReading(path);
    result.status = open.status;
    result.error = open.error;
    if (open.status != HistoryStatus::Read) return result;
    sqlite3* database = open.database.get();
    try {
        // Keeps the count and the two queries after it on the same state of the history. A plain
        // BEGIN takes no lock itself; the first SELECT fixes what is seen.
        Statement(database, "BEGIN").step();
        Statement count(database, "SELECT COUNT(*) FROM runs");
        count.step();
        result.runs = count.integer(0);
        if (result.runs == 0) {
            result.status = HistoryStatus::Empty;
            return result;
        }
        readKeyCounts(database, result.keys);
        result.confusions = readConfusions(database, 0);
    } catch (const QueryFailed& failure) {
        result.status = HistoryStatus::Damaged;
        result.error = failure.message;
    }
    return result;
}

}  // namespace keylark
