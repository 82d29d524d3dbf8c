#include "history/history_query.hpp"

#include <algorithm>
#include <optional>
#include <string_view>

#include "history/history_store.hpp"
#include "history/sqlite.hpp"
#include "progress/calendar.hpp"

namespace keylark {
namespace {

using sqlite::columnInteger;
using sqlite::columnIsNull;
using sqlite::columnReal;
using sqlite::columnText;
using sqlite::Database;
using sqlite::Statement;

// A query of SQL, with text parameters bound in order from 1.
Statement query(Database& database, std::string_view sql, std::initializer_list<std::string> texts = {}) {
    Statement statement = sqlite::prepare(database, sql);
    int index = 0;
    for (const std::string& text : texts) sqlite::bindText(statement, ++index, text);
    return statement;
}

// The columns of a run, in RunRow's order.
constexpr std::string_view runColumns =
    "id, started_at, ended_at, local_day, started_unix, drill_seconds, ending, lesson_kind, lesson_number,"
    " lesson_name, lesson_hash, lines, keystrokes, errors, accuracy, words_per_minute";

RunRow runRow(const Statement& row) {
    RunRow run;
    run.id = columnInteger(row, 0);
    run.startedAt = columnText(row, 1);
    run.endedAt = columnText(row, 2);
    run.localDay = columnText(row, 3);
    run.startedUnix = columnInteger(row, 4);
    run.drillSeconds = columnReal(row, 5);
    run.ending = columnText(row, 6);
    run.lessonKind = columnText(row, 7);
    if (!columnIsNull(row, 8)) run.lessonNumber = columnInteger(row, 8);
    run.lessonName = columnText(row, 9);
    run.lessonHash = columnText(row, 10);
    run.lines = columnInteger(row, 11);
    run.keystrokes = columnInteger(row, 12);
    run.errors = columnInteger(row, 13);
    // Recorded from floats, so the doubles read back are those floats exactly.
    run.accuracy = static_cast<float>(columnReal(row, 14));
    run.wordsPerMinute = static_cast<float>(columnReal(row, 15));
    return run;
}

// Whether a character code from the history is one the counts cover; others
// (from a damaged or foreign history) are passed over.
bool isKey(std::int64_t code) { return code >= firstKeyCode && code <= lastKeyCode; }

// The runs the key counts are taken from: the last keyWindowRuns recorded.
const std::string recentRuns = "SELECT id FROM runs ORDER BY id DESC LIMIT " + std::to_string(keyWindowRuns);

void readKeyCounts(Database& database, KeyCounts& keys) {
    Statement counts = query(database,
                             "SELECT expected, SUM(asked), SUM(missed) FROM key_counts WHERE run_id IN (" + recentRuns +
                                 ") GROUP BY expected");
    while (sqlite::step(counts)) {
        const std::int64_t code = columnInteger(counts, 0);
        if (!isKey(code)) continue;
        keys[static_cast<std::size_t>(code - firstKeyCode)] = {columnInteger(counts, 1), columnInteger(counts, 2)};
    }
}

// The confusions of the recent runs, the most frequent first; limit 0 for all.
std::vector<Confusion> readConfusions(Database& database, std::int64_t limit) {
    Statement rows = query(database,
                           "SELECT expected, typed, SUM(count) AS total FROM confusions WHERE run_id IN (" +
                               recentRuns + ") GROUP BY expected, typed ORDER BY total DESC, expected, typed LIMIT ?1");
    sqlite::bindInteger(rows, 1, limit > 0 ? limit : -1);
    std::vector<Confusion> confusions;
    while (sqlite::step(rows)) {
        const std::int64_t expected = columnInteger(rows, 0);
        const std::int64_t typed = columnInteger(rows, 1);
        if (!isKey(expected) || !isKey(typed)) continue;
        confusions.push_back({static_cast<char>(expected), static_cast<char>(typed), columnInteger(rows, 2)});
    }
    return confusions;
}

void readTotals(Database& database, ProgressReport& report) {
    Statement totals = query(database,
                             "SELECT COUNT(*), TOTAL(drill_seconds),"
                             " COUNT(*) FILTER (WHERE local_day = ?1),"
                             " TOTAL(drill_seconds) FILTER (WHERE local_day = ?1),"
                             " COUNT(*) FILTER (WHERE local_day BETWEEN ?2 AND ?1),"
                             " TOTAL(drill_seconds) FILTER (WHERE local_day BETWEEN ?2 AND ?1)"
                             " FROM runs",
                             {report.today, shiftedDay(report.today, -6)});
    sqlite::step(totals);
    report.allTotals = {columnInteger(totals, 0), columnReal(totals, 1)};
    report.todayTotals = {columnInteger(totals, 2), columnReal(totals, 3)};
    report.weekTotals = {columnInteger(totals, 4), columnReal(totals, 5)};
}

// The runs whose speed and accuracy are figures: those that ended a line.
// Before that the panel shows the start-up screen's 100.00 % and 0.00 wpm.
constexpr std::string_view measured = "lines > 0";
const std::string ifMeasured = " FILTER (WHERE " + std::string(measured) + ")";

DayFigure bestFigure(Database& database, const std::string& column) {
    Statement best = query(database,
                           "SELECT " + column + ", local_day FROM runs WHERE " + std::string(measured) + " ORDER BY " +
                               column + " DESC, id LIMIT 1");
    if (!sqlite::step(best)) return {};
    return {static_cast<float>(columnReal(best, 0)), columnText(best, 1)};
}

// The best run of each course lesson: SQLite takes the other columns of a
// MAX() group from the row that holds the maximum. Runs without a line ended
// count among the lesson's runs but never as its best; a lesson with only
// such runs has no best (its maximum is NULL).
void readCourseBests(Database& database, ProgressReport& report) {
    Statement bests = query(database,
                            "SELECT lesson_number, lesson_name, COUNT(*),"
                            " MAX(CASE WHEN " +
                                std::string(measured) +
                                " THEN words_per_minute END), accuracy,"
                                " local_day FROM runs WHERE lesson_kind = 'course' AND lesson_number IS NOT NULL"
                                " GROUP BY lesson_number ORDER BY lesson_number");
    while (sqlite::step(bests)) {
        LessonBest best;
        best.number = columnInteger(bests, 0);
        best.name = columnText(bests, 1);
        best.runs = columnInteger(bests, 2);
        if (!columnIsNull(bests, 3)) {
            best.measured = true;
            best.wordsPerMinute = static_cast<float>(columnReal(bests, 3));
            best.accuracy = static_cast<float>(columnReal(bests, 4));
            best.localDay = columnText(bests, 5);
        }
        report.courseBests.push_back(std::move(best));
    }
}

// A day's figures are those of its runs that ended a line, taken as one:
// speed weighted by drilling time, accuracy by keystrokes, so that a day of
// one run shows that run's own figures. A day without such a run has none
// (NULL), though its runs and time count.
void readDays(Database& database, ProgressReport& report) {
    const std::string seconds = "TOTAL(drill_seconds)" + ifMeasured;
    const std::string keystrokes = "TOTAL(keystrokes)" + ifMeasured;
    Statement days = query(database,
                           "SELECT local_day, COUNT(*), TOTAL(drill_seconds),"
                           " CASE WHEN " +
                               seconds +
                               " > 0"
                               "  THEN TOTAL(words_per_minute * drill_seconds)" +
                               ifMeasured + " / " + seconds + "  ELSE AVG(words_per_minute)" + ifMeasured +
                               " END,"
                               " CASE WHEN " +
                               keystrokes +
                               " > 0"
                               "  THEN TOTAL(accuracy * keystrokes)" +
                               ifMeasured + " / " + keystrokes + "  ELSE AVG(accuracy)" + ifMeasured +
                               " END"
                               " FROM runs WHERE local_day BETWEEN ?1 AND ?2 GROUP BY local_day ORDER BY local_day",
                           {shiftedDay(report.today, 1 - chartDays), report.today});
    const auto figure = [&](int column) {
        return columnIsNull(days, column) ? std::nullopt : std::optional<double>(columnReal(days, column));
    };
    while (sqlite::step(days))
        report.days.push_back({columnText(days, 0), columnInteger(days, 1), columnReal(days, 2), figure(3), figure(4)});
}

void readLastRuns(Database& database, ProgressReport& report) {
    Statement runs = query(
        database, "SELECT " + std::string(runColumns) + " FROM runs ORDER BY started_unix DESC, id DESC LIMIT ?1");
    sqlite::bindInteger(runs, 1, reportedRuns);
    while (sqlite::step(runs)) report.lastRuns.push_back(runRow(runs));
    Statement latest = query(database,
                             "SELECT " + std::string(runColumns) + " FROM runs WHERE " + std::string(measured) +
                                 " ORDER BY started_unix DESC, id DESC LIMIT 1");
    if (sqlite::step(latest)) report.latestMeasured = runRow(latest);
}

// Opens the history at path read-only and reads it with read, in one read
// transaction so that every figure is of the same history even while another
// keylark records a run. The outcome's status is Empty for no history yet;
// Damaged, with "PATH: reason", for one that cannot be opened or read; else
// what read says (Read, or Empty for a history without runs).
template <typename Outcome, typename Read>
Outcome readHistory(const std::string& path, Read read) {
    Outcome outcome;
    HistoryOpen history = openHistory(path, HistoryMode::ReadOnly);
    if (history.missing) return outcome;
    outcome.status = HistoryStatus::Damaged;
    outcome.error = history.error;
    if (!history.ok()) return outcome;
    try {
        sqlite::execute(*history.database, "BEGIN");
        // A history of a known version holds all three tables; without them
        // even a history with no runs yet is damaged.
        if (sqlite::queryInteger(*history.database,
                                 "SELECT COUNT(*) FROM sqlite_schema WHERE type = 'table'"
                                 " AND name IN ('runs', 'key_counts', 'confusions')") != 3) {
            outcome.error = path + ": tables of the history are missing";
            return outcome;
        }
        outcome.status = read(*history.database, outcome);
        outcome.error.clear();
    } catch (const sqlite::Error& error) {
        outcome.error = path + ": " + error.what();
    }
    return outcome;
}

}  // namespace

HistoryReport readProgressReport(const std::string& path, const std::string& today) {
    return readHistory<HistoryReport>(path, [&](Database& database, HistoryReport& read) {
        ProgressReport& report = read.report;
        report.today = today;
        readTotals(database, report);
        if (report.allTotals.runs == 0) return HistoryStatus::Empty;
        report.bestWordsPerMinute = bestFigure(database, "words_per_minute");
        report.bestAccuracy = bestFigure(database, "accuracy");
        readCourseBests(database, report);
        readDays(database, report);
        report.keyRuns = std::min<std::int64_t>(report.allTotals.runs, keyWindowRuns);
        readKeyCounts(database, report.keys);
        report.confusions = readConfusions(database, reportedConfusions);
        readLastRuns(database, report);
        return HistoryStatus::Read;
    });
}

HistoryRead readEveryRun(const std::string& path, const std::function<void(const RunRow&)>& each) {
    return readHistory<HistoryRead>(path, [&](Database& database, HistoryRead&) {
        Statement runs = query(database, "SELECT " + std::string(runColumns) + " FROM runs ORDER BY id");
        HistoryStatus status = HistoryStatus::Empty;
        while (sqlite::step(runs)) {
            each(runRow(runs));
            status = HistoryStatus::Read;
        }
        return status;
    });
}

HistoryKeys readRecentKeys(const std::string& path) {
    return readHistory<HistoryKeys>(path, [&](Database& database, HistoryKeys& read) {
        read.runs = sqlite::queryInteger(database, "SELECT COUNT(*) FROM runs");
        if (read.runs == 0) return HistoryStatus::Empty;
        readKeyCounts(database, read.keys);
        read.confusions = readConfusions(database, 0);
        return HistoryStatus::Read;
    });
}

}  // namespace keylark
