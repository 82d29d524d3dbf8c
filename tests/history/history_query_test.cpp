// Reading the history from real SQLite files: the figures of the report as
// SQLite adds them up, every run for the export, the recent keys for the
// weak-key lesson, and what a missing, empty or damaged file gives. Reading
// never changes a file.
#include <gtest/gtest.h>

#include <set>

#include <algorithm>
#include <fstream>
#include <tuple>

#include "fakes/history_fixture.hpp"
#include "fakes/temp_folder.hpp"
#include "history/history_query.hpp"
#include "history/history_store.hpp"
#include "progress/report.hpp"

namespace keylark {
namespace {

using fakes::FixtureRun;

// Each test gets a new folder, and nothing lies at path until the test writes it.
struct HistoryQuery : testing::Test {
    fakes::TempFolder folder;
    // Has to stay below folder: members are initialised in the order of their declaration, and
    // this one reads folder.path.
    std::filesystem::path path = folder.path / "history.sqlite3";
};

// Expected figures are added up in C++ from the same rows that were written, then compared with
// what the report gives.
TEST_F(HistoryQuery, ReportOfTheSampleHistory) {
    const std::vector<FixtureRun> sample = fakes::sampleHistory();
    fakes::writeHistory(path, sample);
    const HistoryReport read = readProgressReport(path.string(), fakes::sampleToday);
    ASSERT_EQ(read.status, HistoryStatus::Read) << read.error;
    const ProgressReport& report = read.report;

    // The totals, added up here the slow way.
    PracticeTotals today, week, all;
    float bestSpeed = 0;
    for (const FixtureRun& fixture : sample) {
        const StoredRun& run = fixture.run;
        all = {all.runs + 1, all.drillSeconds + run.drillSeconds};
        // Days written as year-month-day sort as text in the order of time. The week is today and
        // the six days before it, 18 to 24 December. There is no upper bound here, so a sample run
        // dated after today would be counted wrongly.
        if (run.localDay >= "2024-12-18") week = {week.runs + 1, week.drillSeconds + run.drillSeconds};
        if (run.localDay == "2024-12-24") today = {today.runs + 1, today.drillSeconds + run.drillSeconds};
        bestSpeed = std::max(bestSpeed, run.wordsPerMinute);
    }
    // The fixed counts keep the test honest if the sample changes: with the loop alone, an empty
    // week would agree with an empty week.
    EXPECT_EQ(report.allTotals.runs, 22);
    EXPECT_EQ(report.weekTotals.runs, 7);
    EXPECT_EQ(report.todayTotals.runs, 2);
    // Sums of doubles may differ in their last bits with the way they are added, hence the
    // tolerant comparison. The best speed below is one stored value and must match exactly.
    EXPECT_DOUBLE_EQ(report.allTotals.drillSeconds, all.drillSeconds);
    EXPECT_DOUBLE_EQ(report.weekTotals.drillSeconds, week.drillSeconds);
    EXPECT_DOUBLE_EQ(report.todayTotals.drillSeconds, today.drillSeconds);
    EXPECT_EQ(report.bestWordsPerMinute.value, bestSpeed);

    // An assertion, because the lines below index the eighth entry.
    ASSERT_EQ(report.courseBests.size(), 8u);
    EXPECT_EQ(report.courseBests[7].number, 8);
    EXPECT_EQ(report.courseBests[7].runs, 3);
    // Index 20 is the 21st run of the sample, the earlier of the two recorded today.
    EXPECT_EQ(report.courseBests[7].wordsPerMinute, sample[20].run.wordsPerMinute) << "the faster of today's runs";
    // A lesson's best is one whole run chosen by its speed. Taking the highest accuracy separately
    // could pair figures of two different runs.
    EXPECT_EQ(report.courseBests[7].accuracy, sample[20].run.accuracy) << "the accuracy of that same run";

    // Practice days from 2024-11-25 on, today's two runs taken as one.
    ASSERT_EQ(report.days.size(), 18u);
    // The window is 30 days with today included: six days of November and 24 of December. Days
    // without practice have no entry, which is why 18 are listed.
    EXPECT_EQ(report.days.front().localDay, "2024-11-25");
    const PracticeDay& last = report.days.back();
    const StoredRun& first = sample[20].run;
    const StoredRun& second = sample[21].run;
    EXPECT_EQ(last.runs, 2);
    // Both figures are optional and are dereferenced below, so the test must stop here if either
    // is absent.
    ASSERT_TRUE(last.wordsPerMinute && last.accuracy);
    // The day's speed is weighted by drill time. For example, 60 s at 20 wpm and 180 s at 40 wpm
    // give (1200 + 7200) / 240 = 35, where a plain mean would give 30.
    EXPECT_DOUBLE_EQ(
        *last.wordsPerMinute,
        (double(first.wordsPerMinute) * first.drillSeconds + double(second.wordsPerMinute) * second.drillSeconds) /
            (first.drillSeconds + second.drillSeconds));
    // Accuracy is weighted by keystrokes instead: 100 keys at 90 % and 300 at 98 % give (9000 +
    // 29400) / 400 = 96 %.
    EXPECT_DOUBLE_EQ(
        *last.accuracy,
        (double(first.accuracy) * double(first.keystrokes) + double(second.accuracy) * double(second.keystrokes)) /
            double(first.keystrokes + second.keystrokes));

    // Summed over the whole sample, which is right only while the sample has no more than the
    // hundred runs that the key window holds.
    KeyCount t;
    for (const FixtureRun& fixture : sample)
        for (const auto& key : fixture.keys)
            if (key.expected == 't') t = {t.asked + key.asked, t.missed + key.missed};
    EXPECT_EQ(report.keyRuns, 22);
    EXPECT_EQ(report.keys['t' - firstKeyCode].asked, t.asked);
    EXPECT_EQ(report.keys['t' - firstKeyCode].missed, t.missed);
    // Every confusion of the key window, most frequent first.
    std::set<std::pair<char, char>> confused;
    // The set keeps each pair of expected and typed key once, however many runs made that slip,
    // just as the report has one row for a pair.
    for (const FixtureRun& fixture : sample)
        for (const Confusion& confusion : fixture.confusions) confused.insert({confusion.expected, confusion.typed});
    ASSERT_EQ(report.confusions.size(), confused.size());
    EXPECT_EQ(report.confusions[0].expected, 't');
    EXPECT_EQ(report.confusions[0].typed, 'r');
    // Every missed t of the sample was typed as r, so this one confusion accounts for all of its
    // misses.
    EXPECT_EQ(report.confusions[0].count, t.missed);
    // Neighbours may be equal: the order among confusions of the same count is left open.
    for (std::size_t i = 1; i < report.confusions.size(); ++i)
        EXPECT_GE(report.confusions[i - 1].count, report.confusions[i].count);

    // Newest first and cut at ten, so the entries run from sample[21] down to sample[12].
    ASSERT_EQ(report.lastRuns.size(), 10u);
    EXPECT_EQ(report.lastRuns[0].startedAt, "2024-12-24T18:30:00+01:00");
    EXPECT_EQ(report.lastRuns[0].wordsPerMinute, second.wordsPerMinute);
    EXPECT_EQ(report.lastRuns[0].accuracy, second.accuracy);
    EXPECT_EQ(report.lastRuns[9].startedAt, sample[12].run.startedAt);
}

// A run ended before its first line shows the start-up screen's 100.00 % and
// 0.00 wpm, and the history keeps them so. It counts as a run, as practice
// and on the keyboard, but gives no best, latest, lesson's best or day's
// figure: here a 100 % run on each day would otherwise win every one.
TEST_F(HistoryQuery, RunsThatEndedNoLineGiveNoFigures) {
    // Takes the run by value and returns the changed copy, turning a sample run into a course run
    // with a chosen number of lines.
    const auto course = [](StoredRun run, std::int64_t number, std::int64_t lines) {
        run.lessonKind = "course";
        run.lessonNumber = number;
        run.lessonName = "lesson-" + std::to_string(number);
        run.lines = lines;
        // Replaces the figures the run was made with. The third run below has 6 errors in 60
        // keystrokes and still gets 100 %, so a best that trusted the stored figure would take it.
        if (lines == 0) {
            run.accuracy = 100;
            run.wordsPerMinute = 0;
        }
        return run;
    };
    // Only the first run ended lines. The second shares its day and its lesson, while the third
    // stands alone on today and in lesson 4, so both a mixed and a wholly unmeasured group are
    // covered.
    const std::vector<FixtureRun> runs = {
        {course(fakes::sampleRun(-1, 9, 0, 600, 2000, 100, 30), 3, 50), {{'a', 300, 10}}, {}},
        {course(fakes::sampleRun(-1, 19, 0, 20, 30, 0, 0), 3, 0), {{'a', 30, 0}}, {}},
        {course(fakes::sampleRun(0, 8, 0, 40, 60, 6, 0), 4, 0), {{'a', 60, 6}}, {{'a', 's', 6}}},
    };
    fakes::writeHistory(path, runs);
    const HistoryReport read = readProgressReport(path.string(), fakes::sampleToday);
    ASSERT_EQ(read.status, HistoryStatus::Read) << read.error;
    const ProgressReport& report = read.report;
    const StoredRun& measured = runs[0].run;

    // All three runs count here: 600 + 20 + 40 = 660 seconds, and for the key a 300 + 30 + 60 =
    // 390 asked with 10 + 0 + 6 = 16 missed.
    EXPECT_EQ(report.allTotals.runs, 3);
    EXPECT_DOUBLE_EQ(report.allTotals.drillSeconds, 660);
    EXPECT_EQ(report.todayTotals.runs, 1);
    EXPECT_EQ(report.keys['a' - firstKeyCode].asked, 390);
    EXPECT_EQ(report.keys['a' - firstKeyCode].missed, 16);
    // The confusion comes from a run without lines, so such runs feed this list too.
    ASSERT_EQ(report.confusions.size(), 1u);

    EXPECT_EQ(report.bestAccuracy.value, measured.accuracy);
    EXPECT_EQ(report.bestAccuracy.localDay, measured.localDay);
    EXPECT_EQ(report.bestWordsPerMinute.value, 30);
    // Both later runs are passed over to reach this one.
    ASSERT_TRUE(report.latestMeasured);
    EXPECT_EQ(report.latestMeasured->startedAt, measured.startedAt);
    ASSERT_EQ(report.lastRuns.size(), 3u);
    EXPECT_EQ(report.lastRuns[0].accuracy, 100) << "the table shows each run as recorded";

    ASSERT_EQ(report.courseBests.size(), 2u);
    // The count includes the run without lines, though the best figures beside it may not come
    // from that run.
    EXPECT_EQ(report.courseBests[0].runs, 2);
    EXPECT_TRUE(report.courseBests[0].measured);
    EXPECT_EQ(report.courseBests[0].accuracy, measured.accuracy);
    EXPECT_EQ(report.courseBests[0].localDay, measured.localDay);
    EXPECT_EQ(report.courseBests[1].runs, 1);
    EXPECT_FALSE(report.courseBests[1].measured) << "lesson 4 has no run that ended a line";

    ASSERT_EQ(report.days.size(), 2u);
    EXPECT_EQ(report.days[0].runs, 2);
    // Practice time takes in both runs of the day, 600 + 20 seconds.
    EXPECT_DOUBLE_EQ(report.days[0].drillSeconds, 620);
    // The short run must leave the weights as well as the values: counted in at 0 wpm, it would
    // pull the day down to 30 * 600 / 620, about 29.03.
    EXPECT_EQ(report.days[0].wordsPerMinute, 30.0);
    EXPECT_EQ(report.days[0].accuracy, double(measured.accuracy));
    EXPECT_EQ(report.days[1].runs, 1);
    // Absent rather than 0, so that a day without figures cannot be mistaken for a very slow one.
    EXPECT_FALSE(report.days[1].wordsPerMinute);
    EXPECT_FALSE(report.days[1].accuracy);

    // With no run that ended a line, there are no figures at all.
    fakes::TempFolder own;
    // A folder of its own, since the history at path already holds the measured run.
    fakes::writeHistory(own.path / "history.sqlite3", {runs[1], runs[2]});
    const HistoryReport none = readProgressReport((own.path / "history.sqlite3").string(), fakes::sampleToday);
    ASSERT_EQ(none.status, HistoryStatus::Read) << none.error;
    EXPECT_FALSE(none.report.latestMeasured);
    // The blank day is what marks a best that does not exist.
    EXPECT_EQ(none.report.bestAccuracy.localDay, "");
    EXPECT_EQ(none.report.allTotals.runs, 2);
}

// Keys and confusions of the last hundred runs only: the five oldest of 105
// missed z, which is then no longer in the counts.
TEST_F(HistoryQuery, KeysOfTheLastHundredRuns) {
    std::vector<FixtureRun> runs;
    for (int i = 0; i < 105; ++i) {
        // Integer division puts about three runs on a day, from 35 days back up to today. Runs 4
        // and 5 both fall 33 days back at the same hour, so the cut between them has to go by the
        // number of runs, not by the day.
        FixtureRun fixture{fakes::sampleRun(-(105 - i) / 3, 10, 0, 60, 100, i < 5 ? 5 : 1, 30), {}, {}};
        // The counts agree with the run itself: 95 + 5 keys make its 100 keystrokes, and 1 + 4 or
        // 1 + 0 misses make its 5 or 1 errors.
        fixture.keys = {{'a', 95, 1}, {'z', 5, i < 5 ? 4 : 0}};
        fixture.confusions = {{'a', 's', 1}};
        if (i < 5) fixture.confusions.push_back({'z', 'x', 4});
        runs.push_back(fixture);
    }
    fakes::writeHistory(path, runs);
    const HistoryKeys keys = readRecentKeys(path.string());
    ASSERT_EQ(keys.status, HistoryStatus::Read) << keys.error;
    // This is the number of runs in the whole history, not of those whose keys were counted.
    EXPECT_EQ(keys.runs, 105);
    // 100 runs of 95 give 9500; all 105 would give 9975. In the same way z would show 20 misses
    // instead of none.
    EXPECT_EQ(keys.keys['a' - firstKeyCode].asked, 9500);
    EXPECT_EQ(keys.keys['z' - firstKeyCode].asked, 500);
    EXPECT_EQ(keys.keys['z' - firstKeyCode].missed, 0);
    // The slip from z to x occurs in the five oldest runs alone, so its pair must vanish entirely
    // and not stay with a count of 0.
    ASSERT_EQ(keys.confusions.size(), 1u);
    EXPECT_EQ(keys.confusions[0].count, 100);

    const HistoryReport read = readProgressReport(path.string(), fakes::sampleToday);
    // Unlike runs above, keyRuns counts the runs inside the window. Both readers have to use the
    // same window, or the report and the weak-key lesson would disagree.
    EXPECT_EQ(read.report.keyRuns, 100);
    EXPECT_EQ(read.report.keys['z' - firstKeyCode].missed, 0);
}

// The reader hands over one run at a time through the callback, and the test collects them to
// compare each with the row it came from.
TEST_F(HistoryQuery, EveryRunInTheOrderRecorded) {
    const std::vector<FixtureRun> sample = fakes::sampleHistory();
    fakes::writeHistory(path, sample);
    std::vector<StoredRun> runs;
    const HistoryRead read = readEveryRun(path.string(), [&](const StoredRun& run) { runs.push_back(run); });
    ASSERT_EQ(read.status, HistoryStatus::Read) << read.error;
    // Has to hold before the loop, which uses one index for both lists.
    ASSERT_EQ(runs.size(), sample.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(i);
        const StoredRun& expected = sample[i].run;
        // Ids start at 1 and follow the order of writing, which ties each run to its place in the
        // sample.
        EXPECT_EQ(runs[i].id, static_cast<std::int64_t>(i + 1));
        EXPECT_EQ(runs[i].startedAt, expected.startedAt);
        EXPECT_EQ(runs[i].endedAt, expected.endedAt);
        EXPECT_EQ(runs[i].startedUnix, expected.startedUnix);
        EXPECT_EQ(runs[i].drillSeconds, expected.drillSeconds);
        EXPECT_EQ(runs[i].lessonKind, expected.lessonKind);
        EXPECT_EQ(runs[i].lessonNumber, expected.lessonNumber);
        EXPECT_EQ(runs[i].lessonName, expected.lessonName);
        EXPECT_EQ(runs[i].keystrokes, expected.keystrokes);
        EXPECT_EQ(runs[i].errors, expected.errors);
        // Exact equality is right for these floats: SQLite stores a REAL as a double, which holds
        // every float without loss.
        EXPECT_EQ(runs[i].accuracy, expected.accuracy);
        EXPECT_EQ(runs[i].wordsPerMinute, expected.wordsPerMinute);
    }
}

// Codes beyond 32 bits that a narrowing would take for 't' (116) are no
// keys: the export passes them over with the other foreign codes.
TEST_F(HistoryQuery, EveryRunWithKeysPassesOverCodesBeyondAnyKey) {
    const std::vector<FixtureRun> sample = fakes::sampleHistory();
    fakes::writeHistory(path, sample);
    // 4294967412 is 2^32 + 116, so its low 32 bits alone read as 't', and 4294967413 likewise
    // reads as 'u'. One confusion has the foreign code as the expected key and the other as the
    // typed key, since either is enough to drop the row. The counts 777777 and 555555 serve as
    // marks to recognise a row that slipped through.
    fakes::runSql(path,
                  "INSERT INTO key_counts VALUES (1, 4294967412, 777777, 1);"
                  "INSERT INTO confusions VALUES (1, 4294967412, 116, 555555);"
                  "INSERT INTO confusions VALUES (1, 116, 4294967413, 555555)");
    std::vector<StoredRun> runs;
    const HistoryRead read = readEveryRunWithKeys(path.string(), [&](const StoredRun& run) { runs.push_back(run); });
    ASSERT_EQ(read.status, HistoryStatus::Read) << read.error;
    ASSERT_FALSE(runs.empty());
    // Equal sizes show both that no foreign row came in and that no real one was dropped with
    // them.
    EXPECT_EQ(runs[0].keyRows.size(), sample[0].keys.size());
    EXPECT_EQ(runs[0].confusionRows.size(), sample[0].confusions.size());
    for (const StoredRun::KeyRow& key : runs[0].keyRows) EXPECT_NE(key.asked, 777777) << key.expected;
    for (const StoredRun::ConfusionRow& confusion : runs[0].confusionRows) EXPECT_NE(confusion.count, 555555);
}

// One state of the file and what the readers must make of it. The readers share the status, so a
// single row serves all of them.
struct FaultCase {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;  // what lies at the path
    HistoryStatus status;
    std::string error;  // a part of the reason
};

// A history in WAL mode, as the recorder keeps it, with one run.
void walHistory(const std::filesystem::path& path) {
    fakes::writeHistory(path, {FixtureRun{fakes::sampleRun(0, 9, 0, 60, 100, 2, 20), {}, {}}});
    // The journal mode is kept in the database file itself, so connections opened later find the
    // history in WAL mode too.
    fakes::runSql(path, "PRAGMA journal_mode = WAL");
}

// Each ending and each kind of lesson recorded, stored, read back under the
// history's own names, and labelled as the report labels it.
TEST_F(HistoryQuery, EndingsAndLessonKindsReadBackUnderTheirNames) {
    // The fields up to lessonName are what gets recorded; the last three are what must come back.
    struct Case {
        const char* name;
        RunEnding ending;
        LessonKind kind;
        std::optional<int> number;
        const char* lessonName;
        const char* storedEnding;
        const char* storedKind;
        const char* label;
    } cases[] = {
        {"Farewell", RunEnding::Farewell, LessonKind::Drives, std::nullopt, "keylrk.dta", "farewell", "drives",
         "keylrk.dta"},
        {"LostTerminal", RunEnding::LostTerminal, LessonKind::Course, 3, "home-row-s-l", "lost-terminal", "course",
         "#3 home-row-s-l"},
        {"Signal", RunEnding::Signal, LessonKind::File, std::nullopt, "/home/me/notes.txt", "signal", "file",
         "/home/me/notes.txt"},
        {"Weak", RunEnding::Farewell, LessonKind::Weak, std::nullopt, "weak keys", "farewell", "weak", "weak keys"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunToStore run;
        run.ending = c.ending;
        run.lessonKind = c.kind;
        run.lessonNumber = c.number;
        run.lessonName = c.lessonName;
        // No history is written beforehand, so the first case also shows that recording creates
        // the file. The later cases add their run to the same history.
        ASSERT_EQ(recordRun(path.string(), run), "");
        std::optional<StoredRun> back;
        // The callback overwrites back with each row, and rows come in the order recorded, so it
        // ends with the run just stored. A read that failed would leave it empty and stop at the
        // assertion below.
        readEveryRun(path.string(), [&](const StoredRun& row) { back = row; });
        ASSERT_TRUE(back);
        EXPECT_EQ(back->ending, c.storedEnding);
        EXPECT_EQ(back->lessonKind, c.storedKind);
        // The number appears in the label of a course lesson only; the other kinds are labelled by
        // their name alone.
        EXPECT_EQ(lessonLabel(*back), c.label);
    }
}

// Every state of the file is put to three readers, which must agree on its status, and the file is
// compared before and after.
TEST_F(HistoryQuery, MissingEmptyAndDamagedFiles) {
    const FaultCase cases[] = {
        {"NoFile", [](const auto&) {}, HistoryStatus::Empty, ""},
        {"NoFolder", [](const auto&) {}, HistoryStatus::Empty, ""},
        {"EmptyFile", [](const auto& p) { std::ofstream{p}; }, HistoryStatus::Empty, ""},
        {"NoRunsYet", [](const auto& p) { fakes::writeHistory(p, {}); }, HistoryStatus::Empty, ""},
        {"Junk", [](const auto& p) { std::ofstream{p} << std::string(5000, 'x'); }, HistoryStatus::Damaged,
         "file is not a database"},
        {"NewerSchema",
         [](const auto& p) {
             fakes::writeHistory(p, {});
             // The tables are complete, so the version number alone leads to the refusal.
             fakes::runSql(p, "PRAGMA user_version = 3");
         },
         HistoryStatus::Damaged, "written by a newer keylark (history version 3)"},
        {"TableMissing",
         [](const auto& p) {
             fakes::writeHistory(p, {});
             // Here the version is right, so the missing table has to be noticed by itself.
             fakes::runSql(p, "DROP TABLE confusions");
         },
         HistoryStatus::Damaged, "tables of the history are missing"},
        {"ColumnMissing",
         [](const auto& p) {
             // Built by hand to get past the earlier checks: the version is a known one and all
             // three tables exist by name. The fault then shows only when a query asks for a
             // column. The one row keeps the history from being empty.
             fakes::runSql(p,
                           "PRAGMA user_version = 1; CREATE TABLE runs (id INTEGER PRIMARY KEY);"
                           "CREATE TABLE key_counts (run_id); CREATE TABLE confusions (run_id);"
                           "INSERT INTO runs VALUES (1)");
         },
         HistoryStatus::Damaged, "no such column"},
        {"SomeoneElsesDatabase", [](const auto& p) { fakes::runSql(p, "CREATE TABLE notes (text)"); },
         HistoryStatus::Damaged, "not a keylark history"},
        {"Folder", [](const auto& p) { std::filesystem::create_directory(p); }, HistoryStatus::Damaged,
         "Is a directory"},
        {"WalHistory", walHistory, HistoryStatus::Read, ""},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        fakes::TempFolder own;
        // The NoFolder case points below two folders that do not exist. The name is turned into a
        // std::string because comparing two const char pointers would compare addresses, not
        // letters.
        const auto at = std::string(c.name) == "NoFolder" ? own.path / "state" / "keylark" / "history.sqlite3"
                                                          : own.path / "history.sqlite3";
        c.make(at);
        // Noted after the case is set up and before the first read, so that whatever differs later
        // is the readers' doing.
        const bool exists = std::filesystem::exists(at);
        // A folder has no bytes to compare, so contents are taken from regular files only.
        const std::string before = exists && std::filesystem::is_regular_file(at) ? fakes::fileBytes(at) : "";

        const HistoryReport report = readProgressReport(at.string(), fakes::sampleToday);
        EXPECT_EQ(report.status, c.status);
        EXPECT_NE(report.error.find(c.error), std::string::npos) << report.error;
        const HistoryKeys keys = readRecentKeys(at.string());
        EXPECT_EQ(keys.status, c.status);
        int runs = 0;
        // Counting the calls shows that a reader which fails or finds nothing hands over no run at
        // all.
        const HistoryRead every = readEveryRun(at.string(), [&](const StoredRun&) { ++runs; });
        EXPECT_EQ(every.status, c.status);
        EXPECT_NE(every.error.find(c.error), std::string::npos) << every.error;
        // The WAL history is the only readable case, and it holds one run.
        EXPECT_EQ(runs, c.status == HistoryStatus::Read ? 1 : 0);

        // SQLite creates a missing database when opened in its default mode, so this would catch a
        // reader that opened the file that way.
        EXPECT_EQ(std::filesystem::exists(at), exists) << "reading never creates a file";
        if (exists && std::filesystem::is_regular_file(at)) {
            EXPECT_EQ(fakes::fileBytes(at), before) << "nor changes one";
        }
    }
}

// The course lessons' runs for the learning path: one group for each
// lesson, name and lines drilled, with its best figures; other runs left out.
TEST_F(HistoryQuery, CourseRunsGroupedByLessonNameAndLines) {
    // Day, time and length are the same for every run, so the groups can differ only by the values
    // passed in.
    const auto run = [](const char* kind, std::optional<std::int64_t> number, const char* name, std::int64_t lines,
                        float accuracy, float wordsPerMinute) {
        FixtureRun fixture{fakes::sampleRun(-1, 9, 0, 60, 100, 1, wordsPerMinute), {}, {}};
        fixture.run.lessonKind = kind;
        fixture.run.lessonNumber = number;
        fixture.run.lessonName = name;
        fixture.run.lines = lines;
        fixture.run.accuracy = accuracy;
        return fixture;
    };
    // Six runs give four groups: the first two share lesson, name and lines, the third differs in
    // its lines, the fourth in its name, the file lesson is left out, and lesson 2 stands alone.
    fakes::writeHistory(
        path,
        {run("course", 1, "home-row-f-j", 10, 96.5f, 30), run("course", 1, "home-row-f-j", 10, 91, 35),
         run("course", 1, "home-row-f-j", 4, 99, 20), run("course", 1, "old-name", 10, 99, 40),
         run("file", std::nullopt, "notes.txt", 10, 100, 50), run("course", 2, "home-row-d-k", 0, 100, 0)});
    CourseRunsRead read = readCourseRuns(path.string());
    ASSERT_EQ(read.status, HistoryStatus::Read) << read.error;
    // Sorted here so that the indexes below do not depend on the order in which the groups are
    // returned.
    std::sort(read.groups.begin(), read.groups.end(), [](const CourseRunGroup& a, const CourseRunGroup& b) {
        return std::tie(a.lessonNumber, a.lessonName, a.lines) < std::tie(b.lessonNumber, b.lessonName, b.lines);
    });
    ASSERT_EQ(read.groups.size(), 4u);
    // The trace adds name and lines to a failure, as the line reported lies in this helper and not
    // at the call.
    const auto expect = [](const CourseRunGroup& group, std::int64_t number, const char* name, std::int64_t lines,
                           std::int64_t runs, float accuracy, float wordsPerMinute) {
        SCOPED_TRACE(std::string(name) + " " + std::to_string(lines));
        EXPECT_EQ(group.lessonNumber, number);
        EXPECT_EQ(group.lessonName, name);
        EXPECT_EQ(group.lines, lines);
        EXPECT_EQ(group.runs, runs);
        EXPECT_EQ(group.bestAccuracy, accuracy);
        EXPECT_EQ(group.bestWordsPerMinute, wordsPerMinute);
    };
    expect(read.groups[0], 1, "home-row-f-j", 4, 1, 99, 20);
    // The two bests are taken separately: 96.5 comes from the first run and 35 from the second.
    // This differs from the report's lesson bests, which belong to one run.
    expect(read.groups[1], 1, "home-row-f-j", 10, 2, 96.5f, 35);
    expect(read.groups[2], 1, "old-name", 10, 1, 99, 40);
    // A run without lines is not filtered out here. It forms a group of 0 lines that keeps the
    // stored 100 % and 0 wpm, so whoever uses the groups has to look at the lines.
    expect(read.groups[3], 2, "home-row-d-k", 0, 1, 100, 0);

    EXPECT_EQ(readCourseRuns((folder.path / "none.sqlite3").string()).status, HistoryStatus::Empty);
    // The file lesson's run remains, so Empty means here that there is no course run, not that the
    // history has no runs.
    fakes::runSql(path, "DELETE FROM runs WHERE lesson_kind = 'course'");
    EXPECT_EQ(readCourseRuns(path.string()).status, HistoryStatus::Empty);
}

}  // namespace
}  // namespace keylark
