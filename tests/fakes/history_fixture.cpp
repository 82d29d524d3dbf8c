/*
 * Builds practice histories for tests and writes them into a database file. sampleHistory works
 * out a fixed list of runs by formula, without random numbers, passing each through sampleRun for
 * the fields they share; writeHistory then stores such a list in one transaction. The counts for
 * single characters come first and a run's totals are summed from them, so the tables agree with
 * one another. runSql stands apart from this path and runs SQL text directly on a file.
 */
#include "fakes/history_fixture.hpp"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "history/history_store.hpp"
#include "history/sqlite.hpp"
#include "progress/calendar.hpp"

namespace keylark::fakes {

namespace {

// The accuracy the drill shows: every step rounded to single precision.
float drillAccuracy(std::int64_t keystrokes, std::int64_t errors) {
    // No keystrokes would mean a division by zero, so such a run has accuracy 0. Otherwise 400
    // keystrokes with 10 errors give 390 * 100 / 400 = 97.5.
    if (keystrokes == 0) return 0;
    const float right = static_cast<float>(keystrokes) - static_cast<float>(errors);
    const float percent = right * 100.0f;
    return percent / static_cast<float>(keystrokes);
}

}  // namespace

void runSql(const std::filesystem::path& path, const std::string& sql) {
    sqlite::Database database = sqlite::open(path.string(), sqlite::OpenMode::ReadWriteCreate);
    sqlite::execute(database, sql);
}

// All runs go in under one transaction, and the commit comes last, so an exception on the way
// leaves it unreached. A history that cannot be opened throws with the store's own message.
void writeHistory(const std::filesystem::path& path, const std::vector<FixtureRun>& runs) {
    HistoryOpen history = openHistory(path.string(), HistoryMode::ReadWrite);
    if (!history.ok()) throw std::runtime_error("fixture history: " + history.error);
    sqlite::Database& database = *history.database;
    sqlite::Transaction transaction = sqlite::begin(database);
    StoredRunInsert run(database);
    sqlite::Statement key = sqlite::prepare(database, "INSERT INTO key_counts VALUES (?1, ?2, ?3, ?4)");
    sqlite::Statement confusion = sqlite::prepare(database, "INSERT INTO confusions VALUES (?1, ?2, ?3, ?4)");
    // Parameters are numbered from 1, hence the increment before use. The values must come in the
    // order of the table's columns, as the INSERT names none. The reset makes the statement ready
    // for its next row.
    const auto insert = [](sqlite::Statement& statement, std::initializer_list<std::int64_t> values) {
        int index = 0;
        for (std::int64_t value : values) sqlite::bindInteger(statement, ++index, value);
        sqlite::step(statement);
        sqlite::reset(statement);
    };
    for (const FixtureRun& fixture : runs) {
        // The run goes in first because its id links the key and confusion rows to it.
        const std::int64_t id = run(fixture.run);
        for (const FixtureKey& count : fixture.keys) insert(key, {id, count.expected, count.asked, count.missed});
        for (const Confusion& pair : fixture.confusions) insert(confusion, {id, pair.expected, pair.typed, pair.count});
    }
    sqlite::commit(transaction);
}

StoredRun sampleRun(int offset, int hour, int minute, double drillSeconds, std::int64_t keystrokes, std::int64_t errors,
                    float wordsPerMinute) {
    StoredRun run;
    run.localDay = shiftedDay(sampleToday, offset);
    char time[32];
    std::snprintf(time, sizeof time, "T%02d:%02d:00+01:00", hour, minute);
    run.startedAt = run.localDay + time;
    // The 3600 taken off is the +01:00 written in the time texts, so the two must change together:
    // 19:10 local time gives 65400 seconds into the day, which is 18:10 UTC.
    run.startedUnix = *dayNumber(run.localDay) * 86400 + std::int64_t{hour} * 3600 + std::int64_t{minute} * 60 - 3600;
    // The end is the start plus the drill's whole minutes plus one: 450 seconds from 19:10 end at
    // 19:18.
    const int endMinute = hour * 60 + minute + static_cast<int>(drillSeconds / 60) + 1;
    std::snprintf(time, sizeof time, "T%02d:%02d:00+01:00", endMinute / 60 % 24, endMinute % 60);
    run.endedAt = run.localDay + time;
    run.drillSeconds = drillSeconds;
    run.ending = endingName(RunEnding::Farewell);
    run.lessonKind = lessonKindName(LessonKind::Drives);
    run.lessonName = "keylrk.dta";
    run.lessonHash = "9ae1c2b0d4f3e817";
    // Whole lines of 40 keystrokes, the rest dropped: 1234 keystrokes give 30.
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
    // Oldest first, with offsets in days from sampleToday. A row's position feeds the formulas
    // below, so a row put in the middle changes the figures of the runs after it. The number 0
    // marks a session without a lesson number.
    static constexpr Session sessions[] = {
        {-41, 19, 10, "course", 1, "home-row-f-j"},
        {-38, 18, 45, "course", 1, "home-row-f-j"},
        {-34, 20, 5, "course", 2, "home-row-d-k"},
        {-29, 7, 30, "course", 2, "home-row-d-k"},
        {-27, 19, 0, "course", 3, "home-row-s-l"},
        {-26, 21, 15, "drives", 0, "keylrk.dta"},
        {-23, 18, 20, "course", 3, "home-row-s-l"},
        {-22, 19, 40, "course", 4, "home-row"},
        {-19, 20, 0, "file", 0, "/home/ada/texts/letter to grandma.txt"},
        {-16, 7, 50, "course", 4, "home-row"},
        {-15, 19, 5, "course", 5, "top-row-r-u"},
        {-13, 18, 30, "course", 5, "top-row-r-u"},
        {-12, 20, 45, "weak", 0, "/tmp/keylark-weak-Q3x9Zp.dta"},
        {-9, 19, 15, "course", 6, "top-row-e-i"},
        {-8, 7, 40, "course", 6, "top-row-e-i"},
        {-6, 21, 0, "file", 0, "/home/ada/texts/letter to grandma.txt"},
        {-5, 19, 30, "course", 7, "top-row-w-o"},
        {-3, 18, 10, "course", 7, "top-row-w-o"},
        {-2, 20, 20, "weak", 0, "/tmp/keylark-weak-b7KdLw.dta"},
        {-1, 19, 0, "course", 8, "top-row-q-p"},
        {0, 9, 5, "course", 8, "top-row-q-p"},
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
    // Progress runs from 0 at offset -41 to 1 at offset 0; the 41 belongs to the oldest row and
    // must change with it. The first run gets 18 + 0 - 1.5 = 16.5 words per minute, the last 18 +
    // 26 - 1.5 = 42.5.
    for (const Session& session : sessions) {
        // Faster and surer over the weeks, with a wobble from day to day.
        const double progress = (41.0 + session.offset) / 41.0;
        const double wobble = (index % 3 - 1) * 1.5;
        const auto wordsPerMinute = static_cast<float>(std::round((18 + 26 * progress + wobble) * 100) / 100);
        // Falls from 0.075 to 0.025, with 0.004 more on odd rows.
        const double errorRate = 0.075 - 0.05 * progress + (index % 2) * 0.004;
        // The remainder spreads the lengths between 300 and just under 720 seconds; row 12 gives
        // 444 % 420 = 24, so 324. Quarter seconds are exact in binary, so they add no rounding.
        const double drillSeconds = 300 + (index * 37) % 420 + 0.25 * (index % 4);
        // Five keys count as a word: 300 seconds at 16.5 words per minute make 412.5 keys.
        const double keysInRun = drillSeconds / 60 * wordsPerMinute * 5;
        FixtureRun fixture;
        for (const Character& character : characters) {
            // In the first run the blank gets 412.5 * 18 / 100 = 74.25, so 74 asked, and 74 *
            // 0.075 * 0.3 = 1.665, so 2 missed. Even the hardest character is missed about a
            // quarter of the time at most, which keeps missed from passing asked.
            const auto asked = static_cast<std::int64_t>(std::llround(keysInRun * character.weight / 100));
            const auto missed = static_cast<std::int64_t>(
                std::llround(static_cast<double>(asked) * errorRate * character.difficulty));
            fixture.keys.push_back({character.expected, asked, missed});
            // A character without misses still has its key row but no confusion: k in the first
            // run is asked 4 times and 0.27 rounds to 0.
            if (missed > 0) fixture.confusions.push_back({character.expected, character.typedInstead, missed});
            fixture.run.keystrokes += asked;
            fixture.run.errors += missed;
        }
        // Takes the totals summed in fixture.run, which the finished run then replaces, so this
        // call must come before that assignment. The lesson kind and name set by sampleRun are
        // overwritten afterwards.
        StoredRun run = sampleRun(session.offset, session.hour, session.minute, drillSeconds, fixture.run.keystrokes,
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

}  // namespace keylark::fakes
