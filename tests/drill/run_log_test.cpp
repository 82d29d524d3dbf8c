// What a whole run of the program leaves for the history, on the fake
// platform: the per-key counts of the keys typed, the figures of the final
// panel, the drilling time without pauses, and which runs leave nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "console/number_text.hpp"
#include "drill/driver.hpp"
#include "drill/run_log.hpp"
#include "fakes/fake_devices.hpp"
#include "fakes/typed_keys.hpp"

namespace keylark {
namespace {

using fakes::rowText;

const std::string escKey = "\x1b";
// How much later than its arrival a lone ESC is taken, at most.
constexpr double escapeWaitSeconds = 0.05;

// One scripted run of the program over a lesson on drive a:, begun by Enter
// at 0.2 s (09:05:07.2 local time, an hour east of UTC).
struct RecordedRun {
    fakes::FakeDevices fake;
    std::optional<RunToStore> record;
    int status = -1;

    explicit RecordedRun(const std::string& lesson, bool begin = true) {
        fake.setStartTime({2024, 12, 21, 9, 5, 7, 0, 3'600});
        fake.drives['a']["keylrk.dta"].content = lesson;
        if (begin) fake.type("\r");
    }
    // The program over the script, from the drive search.
    int run() { return runKeylark(fake.devices(), drillSettings, std::nullopt, LessonIdentity{}, record); }
    // ESC, the Enter that closes the farewell screen, and the run.
    void finish() {
        fake.type(escKey);
        fake.type("\r");
        status = run();
    }
};

// After the farewell screen the panel stands on rows 1 and 2.
void expectFinalPanel(const RecordedRun& run) {
    ASSERT_TRUE(run.record);
    const RunToStore& record = *run.record;
    EXPECT_EQ(rowText(run.fake.terminal, 1, 11, 16), formatField(countTemplate, float(record.keystrokes)));
    EXPECT_EQ(rowText(run.fake.terminal, 2, 11, 16), formatField(countTemplate, float(record.errors)));
    EXPECT_EQ(rowText(run.fake.terminal, 1, 72, 77), formatField(decimalTemplate, record.accuracy));
    EXPECT_EQ(rowText(run.fake.terminal, 2, 72, 77), formatField(decimalTemplate, record.wordsPerMinute));
}

TEST(RunRecordOfDrill, PerKeyCountsMatchTheKeysTyped) {
    struct KeysCase {
        const char* name;
        std::string lesson;
        fakes::TypedLines typedLines;
        std::int64_t keystrokes;
        std::int64_t errors;
    };
    const std::string wide(80, 'k');
    const std::vector<KeysCase> cases = {
        {"RightAndWrongKeys", "fff jjj\r\nfj jf\r\n", {{"fff jjj", "fdf jkj"}, {"fj jf", "fj  f"}}, 12, 3},
        {"SameMissTwice", "asdf\r\n", {{"asdf", "aaaf"}, {"asdf", "asaf"}}, 8, 3},
        {"LineEndedEarly", "the cat\r\n", {{"the cat", "thx"}}, 3, 1},
        {"CapitalsAndPunctuation", "Hi, Bo!\r\n", {{"Hi, Bo!", "hi. Bo1"}}, 7, 3},
        // Keys past the end of the line, and past column 80, are keystrokes
        // and errors with no character of their own to count against.
        {"PastTheEndOfTheLine", "ab\r\n", {{"ab", "abxyz"}}, 5, 3},
        {"PastColumnEighty", wide + "\r\n", {{wide, wide + "kkq"}}, 83, 3},
    };
    for (const KeysCase& row : cases) {
        SCOPED_TRACE(row.name);
        RecordedRun run(row.lesson);
        for (const auto& [line, keys] : row.typedLines) {
            run.fake.type(keys);
            run.fake.type("\r");
        }
        run.finish();
        EXPECT_EQ(run.status, 0);
        ASSERT_TRUE(run.record);
        EXPECT_TRUE(fakes::recordedCounts(*run.record) == fakes::typedCounts(row.typedLines));
        EXPECT_EQ(run.record->keystrokes, row.keystrokes);
        EXPECT_EQ(run.record->errors, row.errors);
        EXPECT_EQ(run.record->keysTyped, row.keystrokes) << "the true counts are the panel's below 2^24";
        EXPECT_EQ(run.record->errorsJudged, row.errors);
        EXPECT_EQ(run.record->lines, static_cast<std::int64_t>(row.typedLines.size()));
        expectFinalPanel(run);
    }
}

TEST(RunRecordOfDrill, TheRunItselfAndItsLesson) {
    const std::string lesson = "fff jjj\r\nddd kkk\r\n";
    RecordedRun run(lesson);
    run.fake.type("fff jjj");
    run.fake.type("\r");
    run.fake.type("ddd");
    run.finish();
    ASSERT_TRUE(run.record);
    const RunToStore& record = *run.record;
    EXPECT_EQ(record.ending, RunEnding::Farewell);
    EXPECT_EQ(record.lessonKind, LessonKind::Drives);
    EXPECT_EQ(record.lessonNumber, std::nullopt);
    EXPECT_EQ(record.lessonName, "keylrk.dta");
    EXPECT_EQ(record.lessonHash, fnv1a64(lesson));
    // Enter at 0.2 s, then 11 keys, ESC at 2.6 s and Enter at 2.8 s.
    EXPECT_EQ(isoTimeText(record.startedAt), "2024-12-21T09:05:07+01:00");
    EXPECT_EQ(record.startedAt.microsecond, 200'000);
    EXPECT_EQ(isoTimeText(record.endedAt), "2024-12-21T09:05:09+01:00");
    EXPECT_EQ(record.endedAt.microsecond, 800'000);
    // Drilling ends when the program takes the ESC, which is a little after
    // it came: the key decoder first waits for the rest of an escape
    // sequence.
    EXPECT_NEAR(record.drillSeconds, 2.4, escapeWaitSeconds);
    // The panel's accuracy after the first line: 7 keys, none wrong.
    EXPECT_EQ(record.accuracy, 100.0f);
    EXPECT_EQ(record.keystrokes, 10);
    expectFinalPanel(run);
}

// A lesson drilled by its path, chosen as a file or from the course, is
// named as the caller names it and hashed from its own bytes.
TEST(RunRecordOfDrill, ALessonByItsPath) {
    struct PathCase {
        const char* name;
        std::string path;
        LessonIdentity lesson;
    };
    const std::vector<PathCase> cases = {
        {"File", "/home/ann/notes.txt", lessonIdentity("/home/ann/notes.txt")},
        {"CourseLesson", "/usr/share/keylark/course/07-top-row.txt", {LessonKind::Course, 7, "Top row"}},
    };
    for (const PathCase& row : cases) {
        SCOPED_TRACE(row.name);
        const std::string content = "qwe rty\n";
        RecordedRun run("unused\r\n");
        run.fake.hostFiles[row.path].content = content;
        run.fake.type("qwr");
        run.fake.type(escKey);
        run.fake.type("\r");
        run.status = runKeylark(run.fake.devices(), drillSettings, row.path, row.lesson, run.record);
        ASSERT_TRUE(run.record);
        EXPECT_EQ(run.record->lessonKind, row.lesson.kind);
        EXPECT_EQ(run.record->lessonNumber, row.lesson.number);
        EXPECT_EQ(run.record->lessonName, row.lesson.name);
        EXPECT_EQ(run.record->lessonHash, fnv1a64(content));
        EXPECT_EQ(run.record->confusions, (std::map<std::pair<char, char>, std::int64_t>{{{'e', 'r'}, 1}}));
    }
}

// F1 pauses are taken out of the drilling time; time on the farewell screen
// is not drilling.
TEST(RunRecordOfDrill, DrillingTimeLeavesOutPausesAndTheFarewellScreen) {
    RecordedRun run("abc\r\n");
    run.fake.type("a");  // 0.4 s
    run.fake.press(fakes::f1Key, 1'000'000);  // 1.4 s: pause
    run.fake.type("xx", 300'000);  // ignored in the pause
    run.fake.press(fakes::f1Key, 5'000'000);  // 7.0 s: resume
    run.fake.type("b");  // 7.2 s
    run.fake.type(escKey, 800'000);  // 8.0 s: drilling ends
    run.fake.type("\r", 30'000'000);
    run.status = run.run();
    ASSERT_TRUE(run.record);
    EXPECT_NEAR(run.record->drillSeconds, 8.0 - 0.2 - 5.6, escapeWaitSeconds);
    EXPECT_EQ(run.record->keystrokes, 2);
    EXPECT_EQ(keyCount(*run.record, 'a'), (KeyCount{1, 0}));
    EXPECT_EQ(keyCount(*run.record, 'b'), (KeyCount{1, 0}));
}

// A lesson of 16 MiB of Unix text on a disk that reads a mebibyte a second:
// the first line shows after little of the file is read, and the drilling
// time runs from the start of the drill clock just before it, not from the
// Enter that began the drill, whatever naming the lesson for the history
// takes.
TEST(RunRecordOfDrill, ABigLessonIsReadLittleAndOnlyDrillingIsTimed) {
    std::string lesson;
    for (int i = 0; lesson.size() < (16u << 20); ++i) lesson += "fff jjj " + std::to_string(i) + "\n";
    RecordedRun run(lesson);
    Devices& devices = run.fake.devices();
    devices.files.readFile = [&run, read = devices.files.readFile](int handle, char* buffer, std::size_t capacity) {
        FileReadResult result = read(handle, buffer, capacity);
        run.fake.advance(static_cast<std::int64_t>(result.count));
        return result;
    };
    std::int64_t firstLineAt = -1;
    std::uint64_t readByThen = 0;
    devices.terminal.flush = [&run, &firstLineAt, &readByThen, flush = devices.terminal.flush] {
        flush();
        if (firstLineAt >= 0 || rowText(run.fake.terminal, 14).find("fff jjj 0") == std::string::npos) return;
        firstLineAt = run.fake.now();
        readByThen = run.fake.bytesRead;
    };
    run.fake.type("f", 60'000'000);
    run.fake.type(escKey);
    const std::int64_t escAt = run.fake.lastScriptedMicros();
    run.fake.type("\r");
    run.status = run.run();
    ASSERT_GE(firstLineAt, 0);
    EXPECT_LT(readByThen, 2u << 20);
    ASSERT_TRUE(run.record);
    // The clock starts before the first look at the line ends of the file
    // (64 KiB and a buffer more: 70 ms here), and drilling ends as the ESC
    // is taken.
    EXPECT_NEAR(run.record->drillSeconds, static_cast<double>(escAt - firstLineAt) / 1e6 + 0.070,
                0.01 + escapeWaitSeconds);
}

TEST(RunRecordOfDrill, RunsThatLeaveNoRecord) {
    struct NoRecordCase {
        const char* name;
        bool begin;  // Enter at the begin prompt
        std::string keys;
    };
    const std::vector<NoRecordCase> cases = {
        {"EscAtTheBeginPrompt", false, ""},
        {"OnlyEnters", true, "\r\r\r"},
        {"OnlyKeysThatAreNotJudged", true, "\t\x7f"},
    };
    for (const NoRecordCase& row : cases) {
        SCOPED_TRACE(row.name);
        RecordedRun run("abc\r\n", row.begin);
        run.fake.type(row.keys);
        run.finish();
        EXPECT_EQ(run.status, 0);
        EXPECT_FALSE(run.record);
    }
}

// The lesson can no longer be opened when the drill comes back to its top:
// the fatal stop ends the run, which is kept with that ending, its keys and
// the drilling up to the stop.
TEST(RunRecordOfDrill, TheFatalStopIsRecordedWithItsOwnEnding) {
    RecordedRun run("abc\r\n");
    run.fake.type("abc");
    run.fake.type("\r");
    int enters = 0;
    run.fake.onArrive = [&](const std::string& bytes) {
        if (bytes == "\r" && ++enters == 2) run.fake.drives['a']["keylrk.dta"].openError = "Disk not Ready";
    };
    run.status = run.run();
    EXPECT_EQ(run.status, 0);
    bool shown = false;
    for (int row = 1; row <= 25; ++row) shown = shown || rowText(run.fake.terminal, row).starts_with("Disk not Ready");
    EXPECT_TRUE(shown);
    ASSERT_TRUE(run.record);
    EXPECT_EQ(run.record->ending, RunEnding::Fatal);
    EXPECT_EQ(run.record->keystrokes, 3);
    EXPECT_EQ(run.record->lines, 1);
    EXPECT_EQ(keyCount(*run.record, 'b'), (KeyCount{1, 0}));
    EXPECT_DOUBLE_EQ(run.record->drillSeconds, static_cast<double>(run.fake.now() - 200'000) / 1e6);
}

// A run the platform ends (here the script running out, as a terminal that
// is gone would) still leaves its record as the exception passes through.
TEST(RunRecordOfDrill, ARunEndedByThePlatformLeavesItsRecord) {
    RecordedRun run("abc\r\n");
    run.fake.type("abd");
    run.fake.idleLimitMicros = 1'000'000;
    EXPECT_THROW(run.run(), fakes::ScriptExhausted);
    ASSERT_TRUE(run.record);
    EXPECT_EQ(run.record->keystrokes, 3);
    EXPECT_EQ(run.record->errors, 1);
    EXPECT_EQ(run.record->confusions, (std::map<std::pair<char, char>, std::int64_t>{{{'c', 'd'}, 1}}));
    // No line ended: the panel still shows the start-up screen's accuracy.
    EXPECT_EQ(run.record->accuracy, 100.0f);
    EXPECT_EQ(run.record->lines, 0);
    // Drilling ran from 0.2 s to the moment the platform gave up.
    EXPECT_DOUBLE_EQ(run.record->drillSeconds, static_cast<double>(run.fake.now() - 200'000) / 1e6);
}

TEST(RunLog, PausesAndTheEndOfDrilling) {
    RunLog log;
    EXPECT_EQ(drillMicros(log, 5'000), 0);
    logDrillStart(log, {}, 1'000);
    logPauseStart(log, 2'000);
    EXPECT_EQ(drillMicros(log, 2'500), 1'000);  // a pause under way counts as paused
    logPauseEnd(log, 4'000);
    logPauseEnd(log, 9'000);  // no pause under way: nothing changes
    EXPECT_EQ(drillMicros(log, 6'000), 3'000);
    logPauseStart(log, 7'000);
    logDrillEnd(log, 8'000);  // ends the pause too
    logDrillEnd(log, 20'000);
    EXPECT_EQ(drillMicros(log, 30'000), 4'000);
}

// Every line as shown, with each key typed for it timed from the line's
// start, pauses taken out and marked; the line on the screen when the run
// ends counts when keys were typed for it.
TEST(RunLog, EveryLineWithItsKeysTimedFromItsStart) {
    RunLog log;
    logDrillStart(log, {}, 1'000);
    logLineStart(log, "ab", 1'000);
    logKey(log, "a", 'a', 251'400);
    logPauseStart(log, 300'000);
    logPauseEnd(log, 800'000);
    logKey(log, "b", 'x', 900'000);
    logKey(log, "", 'b', 901'000);
    logLine(log);
    logLineStart(log, "cd", 1'000'000);
    logKey(log, "c", 'c', 1'100'000);
    const std::vector<LineRecord> expected = {
        {"ab", {{'a', 250, false}, {'x', 399, true}, {'b', 400, false}}, false},
        {"cd", {{'c', 100, false}}, true},
    };
    EXPECT_EQ(endRunLines(log), expected);
    EXPECT_EQ(log.record.lines, 1);
    // Every key counts in the true counts, past the line's end too.
    EXPECT_EQ(log.record.keysTyped, 4);
    EXPECT_EQ(log.record.errorsJudged, 2);
    // A line shown without a key typed for it is no line of the run.
    logLine(log);
    logLineStart(log, "ef", 1'200'000);
    EXPECT_EQ(endRunLines(log).size(), 2u);
}

// The issue every learner meets: one extra key early in a line. The panel
// counts 13 errors, key by key against its place, as the drill judges; the
// record counts one key too many and no key missed.
TEST(RunRecordOfDrill, OneExtraKeyIsNoMissedKey) {
    const std::string line = "fff jjj fff jjj fff jjj fff jjj";
    RecordedRun run(line + "\r\n");
    run.fake.type("fff jjjj" + line.substr(7));
    run.fake.type("\r");
    run.finish();
    ASSERT_TRUE(run.record);
    EXPECT_EQ(run.record->keystrokes, 32);
    EXPECT_EQ(run.record->errors, 13);
    EXPECT_EQ(rowText(run.fake.terminal, 2, 11, 16), formatField(countTemplate, 13.0f));
    EXPECT_TRUE(run.record->confusions.empty());
    EXPECT_EQ(keyCount(*run.record, 'j'), (KeyCount{12, 0}));
    EXPECT_EQ(keyCount(*run.record, ' '), (KeyCount{7, 0}));
}

// Past 2^24 keys the panel's single-precision count stands still; the log
// counts on in whole numbers.
TEST(RunLog, TrueCountsPastWhereSinglePrecisionStops) {
    RunLog log;
    float panel = 0;
    for (int key = 0; key < 16'777'220; ++key) {
        logKey(log, "a", key % 4 == 0 ? 'b' : 'a', key);
        panel = panel + 1.0f;
    }
    EXPECT_EQ(static_cast<std::int64_t>(panel), 16'777'216);
    EXPECT_EQ(log.record.keysTyped, 16'777'220);
    EXPECT_EQ(log.record.errorsJudged, 4'194'305);
}

}  // namespace
}  // namespace keylark
