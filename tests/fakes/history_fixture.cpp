#include "fakes/history_fixture.hpp"

#include <sqlite3.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "progress/calendar.hpp"

namespace keylark::fakes {

const char* const historySchemaSql = R"sql(
PRAGMA user_version = 1;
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
)sql";

namespace {

struct Connection {
    explicit Connection(const std::filesystem::path& path) {
        if (sqlite3_open(path.c_str(), &database) != SQLITE_OK) fail("open");
    }
    ~Connection() { sqlite3_close(database); }
    [[noreturn]] void fail(const std::string& what) {
        throw std::runtime_error("fixture history: " + what + ": " + sqlite3_errmsg(database));
    }
    void run(const std::string& sql) {
        if (sqlite3_exec(database, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) fail(sql.substr(0, 40));
    }
    sqlite3* database = nullptr;
};

struct Insert {
    Insert(Connection& connection, const char* sql) : connection(connection) {
        if (sqlite3_prepare_v2(connection.database, sql, -1, &statement, nullptr) != SQLITE_OK)
            connection.fail("prepare");
    }
    ~Insert() { sqlite3_finalize(statement); }
    Insert& text(int index, const std::string& value) {
        sqlite3_bind_text(statement, index, value.c_str(), -1, SQLITE_TRANSIENT);
        return *this;
    }
    Insert& integer(int index, std::int64_t value) {
        sqlite3_bind_int64(statement, index, value);
        return *this;
    }
    Insert& real(int index, double value) {
        sqlite3_bind_double(statement, index, value);
        return *this;
    }
    Insert& null(int index) {
        sqlite3_bind_null(statement, index);
        return *this;
    }
    void done() {
        if (sqlite3_step(statement) != SQLITE_DONE) connection.fail("insert");
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
    Connection& connection;
    sqlite3_stmt* statement = nullptr;
};

// The accuracy the drill shows: every step rounded to single precision.
float drillAccuracy(std::int64_t keystrokes, std::int64_t errors) {
    if (keystrokes == 0) return 0;
    const float right = static_cast<float>(keystrokes) - static_cast<float>(errors);
    const float percent = right * 100.0f;
    return percent / static_cast<float>(keystrokes);
}

}  // namespace

void runSql(const std::filesystem::path& path, const std::string& sql) { Connection(path).run(sql); }

void writeHistory(const std::filesystem::path& path, const std::vector<FixtureRun>& runs) {
    Connection connection(path);
    connection.run("BEGIN");
    connection.run(historySchemaSql);
    Insert run(connection,
               "INSERT INTO runs VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16)");
    Insert key(connection, "INSERT INTO key_counts VALUES (?1, ?2, ?3, ?4)");
    Insert confusion(connection, "INSERT INTO confusions VALUES (?1, ?2, ?3, ?4)");
    for (const FixtureRun& fixture : runs) {
        const RunRow& row = fixture.run;
        if (row.id != 0) run.integer(1, row.id);
        else run.null(1);
        run.text(2, row.startedAt).text(3, row.endedAt).text(4, row.localDay).integer(5, row.startedUnix);
        run.real(6, row.drillSeconds).text(7, row.ending).text(8, row.lessonKind);
        if (row.lessonNumber) run.integer(9, *row.lessonNumber);
        else run.null(9);
        run.text(10, row.lessonName).text(11, row.lessonHash).integer(12, row.lines);
        run.integer(13, row.keystrokes).integer(14, row.errors).real(15, row.accuracy).real(16, row.wordsPerMinute);
        run.done();
        const std::int64_t id = sqlite3_last_insert_rowid(connection.database);
        for (const FixtureKey& count : fixture.keys)
            key.integer(1, id).integer(2, count.expected).integer(3, count.asked).integer(4, count.missed).done();
        for (const Confusion& pair : fixture.confusions)
            confusion.integer(1, id).integer(2, pair.expected).integer(3, pair.typed).integer(4, pair.count).done();
    }
    connection.run("COMMIT");
}

RunRow sampleRun(int offset, int hour, int minute, double drillSeconds, std::int64_t keystrokes,
                 std::int64_t errors, float wordsPerMinute) {
    RunRow run;
    run.localDay = shiftedDay(sampleToday, offset);
    char time[32];
    std::snprintf(time, sizeof time, "T%02d:%02d:00+01:00", hour, minute);
    run.startedAt = run.localDay + time;
    run.startedUnix = *dayNumber(run.localDay) * 86400 + hour * 3600 + minute * 60 - 3600;
    const int endMinute = hour * 60 + minute + static_cast<int>(drillSeconds / 60) + 1;
    std::snprintf(time, sizeof time, "T%02d:%02d:00+01:00", endMinute / 60 % 24, endMinute % 60);
    run.endedAt = run.localDay + time;
    run.drillSeconds = drillSeconds;
    run.ending = "farewell";
    run.lessonKind = "drives";
    run.lessonName = "keylrk.dta";
    run.lessonHash = "9ae1c2b0d4f3e817";
    run.lines = keystrokes / 40;
    run.keystrokes = keystrokes;
    run.errors = errors;
    run.accuracy = drillAccuracy(keystrokes, errors);
    run.wordsPerMinute = wordsPerMinute;
    return run;
}

std::vector<FixtureRun> sampleHistory() {
    struct Session {
        int offset, hour, minute;
        const char* kind;
        int number;
        const char* name;
    };
    static constexpr Session sessions[] = {
        {-41, 19, 10, "course", 1, "home-row-f-j"},   {-38, 18, 45, "course", 1, "home-row-f-j"},
        {-34, 20, 5, "course", 2, "home-row-d-k"},    {-29, 7, 30, "course", 2, "home-row-d-k"},
        {-27, 19, 0, "course", 3, "home-row-s-l"},    {-26, 21, 15, "drives", 0, "keylrk.dta"},
        {-23, 18, 20, "course", 3, "home-row-s-l"},   {-22, 19, 40, "course", 4, "home-row"},
        {-19, 20, 0, "file", 0, "/home/ada/texts/letter to grandma.txt"},
        {-16, 7, 50, "course", 4, "home-row"},        {-15, 19, 5, "course", 5, "top-row-r-u"},
        {-13, 18, 30, "course", 5, "top-row-r-u"},    {-12, 20, 45, "weak", 0, "/tmp/keylark-weak-Q3x9Zp.dta"},
        {-9, 19, 15, "course", 6, "top-row-e-i"},     {-8, 7, 40, "course", 6, "top-row-e-i"},
        {-6, 21, 0, "file", 0, "/home/ada/texts/letter to grandma.txt"},
        {-5, 19, 30, "course", 7, "top-row-w-o"},     {-3, 18, 10, "course", 7, "top-row-w-o"},
        {-2, 20, 20, "weak", 0, "/tmp/keylark-weak-b7KdLw.dta"},
        {-1, 19, 0, "course", 8, "top-row-q-p"},      {0, 9, 5, "course", 8, "top-row-q-p"},
        {0, 18, 30, "course", 8, "top-row-q-p"},
    };
    // Characters with their share of a lesson's keys, how much more often
    // than the run's error rate they are missed, and what is typed instead.
    struct Character {
        char expected;
        int weight;
        double difficulty;
        char typedInstead;
    };
    static constexpr Character characters[] = {
        {' ', 18, 0.3, 'n'}, {'e', 11, 0.8, 'r'}, {'t', 8, 3.0, 'r'}, {'a', 7, 0.6, 's'}, {'o', 7, 0.9, 'i'},
        {'i', 6, 1.0, 'o'},  {'n', 6, 0.7, 'm'},  {'s', 6, 0.5, 'a'}, {'r', 5, 2.6, 't'}, {'h', 5, 0.8, 'g'},
        {'l', 4, 1.2, ';'},  {'d', 4, 0.6, 'f'},  {'u', 3, 1.1, 'y'}, {'c', 3, 1.0, 'x'}, {'m', 2, 1.4, 'n'},
        {'f', 2, 0.7, 'd'},  {'w', 2, 1.5, 'q'},  {'g', 2, 1.1, 'h'}, {'y', 2, 1.2, 'u'}, {'p', 2, 1.3, 'o'},
        {'b', 2, 3.2, 'v'},  {'v', 1, 2.4, 'b'},  {'k', 1, 0.9, 'j'}, {',', 1, 1.0, 'm'}, {'.', 1, 0.8, ','},
        {';', 1, 3.0, 'l'},  {'T', 1, 1.8, 't'},
    };
    std::vector<FixtureRun> runs;
    int index = 0;
    for (const Session& session : sessions) {
        // Faster and surer over the weeks, with a wobble from day to day.
        const double progress = (41.0 + session.offset) / 41.0;
        const double wobble = (index % 3 - 1) * 1.5;
        const auto wordsPerMinute = static_cast<float>(std::round((18 + 26 * progress + wobble) * 100) / 100);
        const double errorRate = 0.075 - 0.05 * progress + (index % 2) * 0.004;
        const double drillSeconds = 300 + (index * 37) % 420 + 0.25 * (index % 4);
        const double keysInRun = drillSeconds / 60 * wordsPerMinute * 5;
        FixtureRun fixture;
        for (const Character& character : characters) {
            const auto asked = static_cast<std::int64_t>(std::llround(keysInRun * character.weight / 100));
            const auto missed = static_cast<std::int64_t>(std::llround(asked * errorRate * character.difficulty));
            fixture.keys.push_back({character.expected, asked, missed});
            if (missed > 0) fixture.confusions.push_back({character.expected, character.typedInstead, missed});
            fixture.run.keystrokes += asked;
            fixture.run.errors += missed;
        }
        RunRow run = sampleRun(session.offset, session.hour, session.minute, drillSeconds, fixture.run.keystrokes,
                               fixture.run.errors, wordsPerMinute);
        run.lessonKind = session.kind;
        run.lessonName = session.name;
        if (session.number > 0) run.lessonNumber = session.number;
        fixture.run = run;
        runs.push_back(fixture);
        ++index;
    }
    return runs;
}

TemporaryFolder::TemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "keylark-history-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path, ignored);
}

}  // namespace keylark::fakes
