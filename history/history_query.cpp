#include "history/history_query.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <string_view>
#include <variant>

#include "console/problem_line.hpp"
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

// A query of SQL, with text parameters bound in order from 1, and the
// layout filter as parameter 9 (?9), above any other. Every query of runs
// covers only those of the filter's layout, or all of them when ?9 is NULL:
// "(?9 IS NULL OR layout = ?9)".
Statement query(Database& database, std::string_view sql, const LayoutFilter& layout,
                std::initializer_list<std::string> texts = {}) {
    Statement statement = sqlite::prepare(database, sql);
    int index = 0;
    for (const std::string& text : texts) sqlite::bindText(statement, ++index, text);
    if (layout && std::string_view(sql).find("?9") != std::string_view::npos) sqlite::bindText(statement, 9, *layout);
    return statement;
}

// The select of whole runs of the layout filter, to which a query adds its
// conditions ("AND ...") and its order.
std::string runsSelect() { return "SELECT " + runColumnList() + " FROM runs WHERE (?9 IS NULL OR layout = ?9)"; }

// A run from a select of runsSelect(), its columns in runColumns' order.
StoredRun runOfRow(const Statement& row) {
    struct Read {
        const Statement& row;
        StoredRun& run;
        int index;
        void operator()(std::int64_t StoredRun::*member) const { run.*member = columnInteger(row, index); }
        void operator()(std::optional<std::int64_t> StoredRun::*member) const {
            if (!columnIsNull(row, index)) run.*member = columnInteger(row, index);
        }
        void operator()(double StoredRun::*member) const { run.*member = columnReal(row, index); }
        // Recorded from floats, so the doubles read back are those floats
        // exactly.
        void operator()(float StoredRun::*member) const { run.*member = static_cast<float>(columnReal(row, index)); }
        void operator()(std::string StoredRun::*member) const { run.*member = columnText(row, index); }
    };
    StoredRun run;
    int index = 0;
    for (const RunColumn& column : runColumns) std::visit(Read{row, run, index++}, column.field);
    return run;
}

// A sum of counts, which SQLite adds up as TOTAL() in floating point so
// that no history, however damaged, overflows it: as a whole number, held
// within the range of one.
std::int64_t countOf(const Statement& row, int index) {
    const double total = columnReal(row, index);
    if (!(total > -9.2e18)) return total < 0 ? std::numeric_limits<std::int64_t>::min() : 0;
    if (total > 9.2e18) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(total);
}

// The key counts and the confusions are of the runs of keyWindowRuns: the
// last ?1 recorded.
void readKeyCounts(Database& database, const LayoutFilter& layout, KeyCounts& keys) {
    // expected, asked, missed
    Statement counts = query(database, R"(
        SELECT expected, TOTAL(asked), TOTAL(missed)
        FROM key_counts
        WHERE run_id IN (SELECT id FROM runs WHERE (?9 IS NULL OR layout = ?9)
                         ORDER BY id DESC LIMIT ?1)
        GROUP BY expected)",
                             layout);
    sqlite::bindInteger(counts, 1, keyWindowRuns);
    while (sqlite::step(counts)) {
        const std::int64_t code = columnInteger(counts, 0);
        if (!isKeyCode(code)) continue;
        keys[static_cast<std::size_t>(code - firstKeyCode)] = {countOf(counts, 1), countOf(counts, 2)};
    }
}

// The confusions of the recent runs, the most frequent first; limit 0 for all.
std::vector<Confusion> readConfusions(Database& database, const LayoutFilter& layout, std::int64_t limit) {
    // expected, typed, count
    Statement rows = query(database, R"(
        SELECT expected, typed, TOTAL(count) AS total
        FROM confusions
        WHERE run_id IN (SELECT id FROM runs WHERE (?9 IS NULL OR layout = ?9)
                         ORDER BY id DESC LIMIT ?1)
        GROUP BY expected, typed
        ORDER BY total DESC, expected, typed
        LIMIT ?2)",
                           layout);
    sqlite::bindInteger(rows, 1, keyWindowRuns);
    sqlite::bindInteger(rows, 2, limit > 0 ? limit : -1);
    std::vector<Confusion> confusions;
    while (sqlite::step(rows)) {
        const std::int64_t expected = columnInteger(rows, 0);
        const std::int64_t typed = columnInteger(rows, 1);
        if (!isKeyCode(expected) || !isKeyCode(typed)) continue;
        confusions.push_back({static_cast<char>(expected), static_cast<char>(typed), countOf(rows, 2)});
    }
    return confusions;
}

void readTotals(Database& database, const LayoutFilter& layout, ProgressReport& report) {
    // runs and drilling time: in all, today (?1), and this week (?2 to ?1)
    Statement totals = query(database, R"(
        SELECT COUNT(*), TOTAL(drill_seconds),
               COUNT(*) FILTER (WHERE local_day = ?1),
               TOTAL(drill_seconds) FILTER (WHERE local_day = ?1),
               COUNT(*) FILTER (WHERE local_day BETWEEN ?2 AND ?1),
               TOTAL(drill_seconds) FILTER (WHERE local_day BETWEEN ?2 AND ?1)
        FROM runs
        WHERE (?9 IS NULL OR layout = ?9))",
                             layout, {report.today, shiftedDay(report.today, -6)});
    sqlite::step(totals);
    report.allTotals = {columnInteger(totals, 0), columnReal(totals, 1)};
    report.todayTotals = {columnInteger(totals, 2), columnReal(totals, 3)};
    report.weekTotals = {columnInteger(totals, 4), columnReal(totals, 5)};
}

// The best words per minute and the best accuracy of the measured runs,
// each with its day; the earlier run wins a tie.
DayFigure bestFigure(Database& database, const LayoutFilter& layout, std::string_view sql) {
    Statement best = query(database, sql, layout);
    if (!sqlite::step(best)) return {};
    return {static_cast<float>(columnReal(best, 0)), columnText(best, 1)};
}

// value, local_day
constexpr std::string_view bestWordsPerMinute = R"(
    SELECT CAST(words_per_minute AS REAL) AS figure, local_day FROM runs
    WHERE lines > 0  -- the rule of measured runs (progress/progress_report.hpp)
      AND (?9 IS NULL OR layout = ?9)
    ORDER BY figure DESC, id LIMIT 1)";
constexpr std::string_view bestAccuracy = R"(
    SELECT CAST(accuracy AS REAL) AS figure, local_day FROM runs
    WHERE lines > 0  -- the rule of measured runs
      AND (?9 IS NULL OR layout = ?9)
    ORDER BY figure DESC, id LIMIT 1)";

// The rule of a lesson's best run (progress/progress_report.hpp): SQLite
// takes the other columns of a MAX() group from the row that holds the
// maximum. A lesson with only unmeasured runs has no best (its maximum is
// NULL).
void readCourseBests(Database& database, const LayoutFilter& layout, ProgressReport& report) {
    // lesson_number, lesson_name, runs, the best words per minute, and the
    // accuracy and local_day of that same run
    Statement bests = query(database, R"(
        SELECT lesson_number, lesson_name, COUNT(*),
               MAX(CASE WHEN lines > 0 THEN CAST(words_per_minute AS REAL) END),  -- measured runs only
               accuracy, local_day
        FROM runs
        WHERE lesson_kind = ?1 AND lesson_number IS NOT NULL AND (?9 IS NULL OR layout = ?9)
        GROUP BY lesson_number
        ORDER BY lesson_number)",
                            layout, {std::string(lessonKindName(LessonKind::Course))});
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

// The rule of a day's figures (progress/progress_report.hpp): of its
// measured runs taken as one, speed weighted by drilling time, accuracy by
// keystrokes (the true count where the run has it); the plain average when
// those weights are all 0; NULL for a day without a measured run, though its
// runs and time count.
void readDays(Database& database, const LayoutFilter& layout, ProgressReport& report) {
    // local_day, runs, drilling time, words per minute, accuracy
    Statement days = query(database, R"(
        SELECT local_day, COUNT(*), TOTAL(drill_seconds),
               CASE WHEN TOTAL(drill_seconds) FILTER (WHERE lines > 0) > 0
                    THEN TOTAL(words_per_minute * drill_seconds) FILTER (WHERE lines > 0)
                         / TOTAL(drill_seconds) FILTER (WHERE lines > 0)
                    ELSE AVG(words_per_minute) FILTER (WHERE lines > 0) END,
               CASE WHEN TOTAL(COALESCE(keys_typed, keystrokes)) FILTER (WHERE lines > 0) > 0
                    THEN TOTAL(accuracy * COALESCE(keys_typed, keystrokes)) FILTER (WHERE lines > 0)
                         / TOTAL(COALESCE(keys_typed, keystrokes)) FILTER (WHERE lines > 0)
                    ELSE AVG(accuracy) FILTER (WHERE lines > 0) END
        FROM runs
        WHERE local_day BETWEEN ?1 AND ?2 AND (?9 IS NULL OR layout = ?9)
        GROUP BY local_day
        ORDER BY local_day)",
                           layout, {shiftedDay(report.today, 1 - chartDays), report.today});
    const auto figure = [&](int column) {
        return columnIsNull(days, column) ? std::nullopt : std::optional<double>(columnReal(days, column));
    };
    while (sqlite::step(days))
        report.days.push_back({columnText(days, 0), columnInteger(days, 1), columnReal(days, 2), figure(3), figure(4)});
}

// The last runs, and the latest measured run (the rule of measured runs).
void readLastRuns(Database& database, const LayoutFilter& layout, ProgressReport& report) {
    const std::string select = runsSelect();
    Statement runs = query(database, select + " ORDER BY CAST(started_unix AS INTEGER) DESC, id DESC LIMIT ?1", layout);
    sqlite::bindInteger(runs, 1, reportedRuns);
    while (sqlite::step(runs)) report.lastRuns.push_back(runOfRow(runs));
    Statement latest = query(
        database, select + " AND lines > 0 ORDER BY CAST(started_unix AS INTEGER) DESC, id DESC LIMIT 1", layout);
    if (sqlite::step(latest)) report.latestMeasured = runOfRow(latest);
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
            outcome.error = quotedName(path) + ": tables of the history are missing";
            return outcome;
        }
        outcome.status = read(*history.database, outcome);
        outcome.error.clear();
    } catch (const sqlite::Error& error) {
        outcome.error = quotedName(path) + ": " + error.what();
    }
    return outcome;
}

// The course lessons' runs as the learning path takes them. Runs of one
// lesson that drilled the same lines pass alike, so only the best accuracy
// and speed of each such group are read: a few hundred rows for a history
// of any length.
void readCourseRunGroups(Database& database, const LayoutFilter& layout, std::vector<CourseRunGroup>& groups) {
    // A text where a figure belongs (a hand-edited history) counts as 0,
    // never above every number.
    Statement rows = query(database, R"(
SELECT lesson_number, lesson_name, lines, COUNT(*), MAX(CAST(accuracy AS REAL)), MAX(CAST(words_per_minute AS REAL))
  FROM runs
 WHERE lesson_kind = ?1 AND lesson_number IS NOT NULL AND (?9 IS NULL OR layout = ?9)
 GROUP BY lesson_number, lesson_name, lines)",
                           layout, {std::string(lessonKindName(LessonKind::Course))});
    while (sqlite::step(rows))
        groups.push_back({columnInteger(rows, 0), columnText(rows, 1), columnInteger(rows, 2), columnInteger(rows, 3),
                          static_cast<float>(columnReal(rows, 4)), static_cast<float>(columnReal(rows, 5))});
}

// Whether the runs are read with their rows of key counts and confusions.
enum class RunRows { Without, WithKeys };

// Hands every run of the layout to each, in the order recorded; Empty when
// there was none.
HistoryStatus readRuns(Database& database, const LayoutFilter& layout,
                       const std::function<void(const StoredRun&)>& each, RunRows rows) {
    Statement runs = query(database, runsSelect() + " ORDER BY id", layout);
    std::optional<Statement> keys;
    std::optional<Statement> confusions;
    bool moreKeys = false;
    bool moreConfusions = false;
    if (rows == RunRows::WithKeys) {
        // Both tables are kept in order of run_id: they are walked beside
        // the runs, each once.
        keys = query(database, "SELECT run_id, expected, asked, missed FROM key_counts ORDER BY run_id, expected",
                     std::nullopt);
        confusions = query(database,
                           "SELECT run_id, expected, typed, count FROM confusions ORDER BY run_id, expected, typed",
                           std::nullopt);
        moreKeys = sqlite::step(*keys);
        moreConfusions = sqlite::step(*confusions);
    }
    HistoryStatus status = HistoryStatus::Empty;
    while (sqlite::step(runs)) {
        StoredRun run = runOfRow(runs);
        for (; moreKeys && columnInteger(*keys, 0) <= run.id; moreKeys = sqlite::step(*keys)) {
            const std::int64_t code = columnInteger(*keys, 1);
            if (columnInteger(*keys, 0) == run.id && isKeyCode(code))
                run.keyRows.push_back({static_cast<char>(code), columnInteger(*keys, 2), columnInteger(*keys, 3)});
        }
        for (; moreConfusions && columnInteger(*confusions, 0) <= run.id; moreConfusions = sqlite::step(*confusions)) {
            const std::int64_t expected = columnInteger(*confusions, 1);
            const std::int64_t typed = columnInteger(*confusions, 2);
            if (columnInteger(*confusions, 0) == run.id && isKeyCode(expected) && isKeyCode(typed))
                run.confusionRows.push_back(
                    {static_cast<char>(expected), static_cast<char>(typed), columnInteger(*confusions, 3)});
        }
        each(run);
        status = HistoryStatus::Read;
    }
    return status;
}

}  // namespace

HistoryReport readProgressReport(const std::string& path, const std::string& today, const LayoutFilter& layout) {
    return readHistory<HistoryReport>(path, [&](Database& database, HistoryReport& read) {
        ProgressReport& report = read.report;
        report.today = today;
        readTotals(database, layout, report);
        if (report.allTotals.runs == 0) return HistoryStatus::Empty;
        report.bestWordsPerMinute = bestFigure(database, layout, bestWordsPerMinute);
        report.bestAccuracy = bestFigure(database, layout, bestAccuracy);
        readCourseBests(database, layout, report);
        readDays(database, layout, report);
        report.keyRuns = std::min<std::int64_t>(report.allTotals.runs, keyWindowRuns);
        readKeyCounts(database, layout, report.keys);
        report.confusions = readConfusions(database, layout, 0);
        readLastRuns(database, layout, report);
        return HistoryStatus::Read;
    });
}

HistoryRead readEveryRun(const std::string& path, const std::function<void(const StoredRun&)>& each,
                         const LayoutFilter& layout) {
    return readHistory<HistoryRead>(
        path, [&](Database& database, HistoryRead&) { return readRuns(database, layout, each, RunRows::Without); });
}

HistoryRead readEveryRunWithKeys(const std::string& path, const std::function<void(const StoredRun&)>& each,
                                 const LayoutFilter& layout) {
    return readHistory<HistoryRead>(
        path, [&](Database& database, HistoryRead&) { return readRuns(database, layout, each, RunRows::WithKeys); });
}

HistoryKeys readRecentKeys(const std::string& path, const LayoutFilter& layout) {
    return readHistory<HistoryKeys>(path, [&](Database& database, HistoryKeys& read) {
        Statement count = query(database, "SELECT COUNT(*) FROM runs WHERE (?9 IS NULL OR layout = ?9)", layout);
        sqlite::step(count);
        read.runs = columnInteger(count, 0);
        if (read.runs == 0) return HistoryStatus::Empty;
        readKeyCounts(database, layout, read.keys);
        read.confusions = readConfusions(database, layout, 0);
        return HistoryStatus::Read;
    });
}

HistoryRunLines readRunLines(const std::string& path, std::optional<std::int64_t> runNumber,
                             const LayoutFilter& layout) {
    return readHistory<HistoryRunLines>(path, [&](Database& database, HistoryRunLines& read) {
        const std::string select = runsSelect();
        Statement run = runNumber ? query(database, select + " AND id = ?1", layout)
                                  // The last run found by its id alone, so that the other columns
                                  // are read of one row rather than of every run the sort passes.
                                  : query(database,
                                          select +
                                              " AND id = (SELECT id FROM runs WHERE (?9 IS NULL OR layout = ?9)"
                                              " ORDER BY CAST(started_unix AS INTEGER) DESC, id DESC LIMIT 1)",
                                          layout);
        if (runNumber) sqlite::bindInteger(run, 1, *runNumber);
        if (!sqlite::step(run)) return HistoryStatus::Empty;
        read.run = runOfRow(run);
        // asked, typed, ended_early
        Statement lines = query(
            database, "SELECT asked, typed, ended_early FROM run_lines WHERE run_id = ?1 ORDER BY line_number",
            std::nullopt);
        sqlite::bindInteger(lines, 1, read.run.id);
        while (sqlite::step(lines))
            read.lines.push_back({columnText(lines, 0), sqlite::columnBlob(lines, 1), columnInteger(lines, 2) != 0});
        return HistoryStatus::Read;
    });
}

CourseRunsRead readCourseRuns(const std::string& path, const std::string& layout) {
    return readHistory<CourseRunsRead>(path, [&](Database& database, CourseRunsRead& read) {
        readCourseRunGroups(database, layout, read.groups);
        return read.groups.empty() ? HistoryStatus::Empty : HistoryStatus::Read;
    });
}

}  // namespace keylark
