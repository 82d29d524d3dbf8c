// keylark --stats over a long history: 100,000 runs of ten years of daily
// practice, each with the key counts, confusions and forty lines a run of a
// few minutes leaves, written once into a real SQLite file; then the whole report (read
// and drawn), every run as CSV, and the keys of the weak-key lesson.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "fakes/history_fixture.hpp"
#include "fakes/temp_folder.hpp"
#include "fakes/test_world.hpp"
#include "commands/progress_command.hpp"
#include "commands/review_command.hpp"
#include "fakes/sample_run.hpp"
#include "history/history_store.hpp"
#include "progress/run_lines.hpp"
#include "typed_run.hpp"
#include "history/history_query.hpp"
#include "progress/report.hpp"
#include "progress/weak_lesson.hpp"

namespace keylark {
namespace {

constexpr int historyRuns = 100'000;
constexpr int historyDays = 3'650;
const std::string benchToday = fakes::sampleToday;

// Run number i of the long history: the days fill from ten years ago up to
// today, about 27 runs a day; each asks for 45 characters, misses about one
// key in thirty and confuses 15 pairs.
fakes::FixtureRun longHistoryRun(int i) {
    SplitMix64 random{static_cast<std::uint64_t>(i)};
    const int day = -historyDays + 1 + static_cast<int>(static_cast<long long>(i) * historyDays / historyRuns);
    const auto wordsPerMinute = static_cast<float>(20 + (i % 400) / 10.0);
    fakes::FixtureRun fixture;
    for (int k = 0; k < 45; ++k) {
        const char expected = static_cast<char>(firstKeyCode + (k * 2 + i) % static_cast<int>(keyCodeCount));
        const std::int64_t asked = 10 + static_cast<std::int64_t>(random.next() % 60);
        const std::int64_t missed = static_cast<std::int64_t>(random.next() % (asked / 15 + 1));
        fixture.keys.push_back({expected, asked, missed});
        fixture.run.keystrokes += asked;
        fixture.run.errors += missed;
        if (k < 15 && missed > 0)
            fixture.confusions.push_back({expected, static_cast<char>(expected == 'z' ? 'a' : expected + 1), missed});
    }
    StoredRun run = fakes::sampleRun(day, 8 + i % 12, i % 60, 240 + i % 600, fixture.run.keystrokes, fixture.run.errors,
                                     wordsPerMinute);
    if (i % 3 == 0) {
        run.lessonKind = lessonKindName(LessonKind::Course);
        run.lessonNumber = 1 + i % 20;
        run.lessonName = "lesson-" + std::to_string(1 + i % 20);
    }
    fixture.run = run;
    return fixture;
}

// The long history, written once for all the benchmarks of this program.
struct LongHistory {
    fakes::TempFolder folder{"keylark-bench-history"};
    std::string path = (folder.path / "history.sqlite3").string();
    LongHistory() {
        std::vector<fakes::FixtureRun> batch;
        for (int i = 0; i < historyRuns; ++i) {
            batch.push_back(longHistoryRun(i));
            if (batch.size() == 5'000 || i + 1 == historyRuns) {
                fakes::writeHistory(path, batch);
                batch.clear();
            }
        }
        // Forty lines to every run, as a run of a few minutes leaves them:
        // the report never reads them, and must not slow down for them.
        fakes::runSql(path, R"(
            WITH RECURSIVE line(number) AS (SELECT 1 UNION ALL SELECT number + 1 FROM line WHERE number < 40)
            INSERT INTO run_lines (run_id, line_number, asked, typed, ended_early)
            SELECT runs.id, line.number, printf('%.60c', 'a'), randomblob(150), 0 FROM runs, line)");
    }
};

const std::string& longHistory() {
    static const auto history = std::make_unique<LongHistory>();
    return history->path;
}

// The whole report of keylark --stats: every query and the text at 80 columns.
void statsReport(benchmark::State& state) {
    const std::string& path = longHistory();
    for (auto _ : state) {
        HistoryReport read = readProgressReport(path, benchToday);
        if (read.status != HistoryStatus::Read) state.SkipWithError(read.error.c_str());
        std::string text = reportText(read.report, ReportStyle{80, true, true});
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(statsReport)->Unit(benchmark::kMillisecond);

// keylark --stats --format=csv, written to /dev/null.
void statsCsv(benchmark::State& state) {
    const std::string& path = longHistory();
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> sink(std::fopen("/dev/null", "w"), std::fclose);
    fakes::TestWorld test(path);
    test.world.standardOutput.write = [&sink](std::string_view text) {
        return std::fwrite(text.data(), 1, text.size(), sink.get()) == text.size();
    };
    for (auto _ : state) {
        Answer answer = printStats(test.world, ReportStyle{}, ExportFormat::Csv);
        benchmark::DoNotOptimize(answer.exitStatus);
    }
}
BENCHMARK(statsCsv)->Unit(benchmark::kMillisecond);

// What keylark --weak reads and makes before the drill starts.
void weakKeysOfTheHistory(benchmark::State& state) {
    const std::string& path = longHistory();
    const std::vector<std::string> words = listWords("after\nbefore\nletter\nstart\ntree\nvalue\nzebra\n");
    for (auto _ : state) {
        HistoryKeys keys = readRecentKeys(path);
        std::string lesson = weakLessonText(weakKeys(keys.keys, keys.confusions), words, 1);
        benchmark::DoNotOptimize(lesson);
    }
}
BENCHMARK(weakKeysOfTheHistory)->Unit(benchmark::kMillisecond);

// keylark --review through the front door over the long history: the last
// run (a real one of 40 lines, recorded after the others) found among
// 100,000, its lines read from the file and decoded, aligned and drawn at 80
// columns in color, or as JSON.
void reviewOfTheLastRun(benchmark::State& state) {
    const std::string& path = longHistory();
    static const bool recorded = [&] {
        RunToStore run = fakes::sampleRun(0);
        run.startedAt.year = 2030;
        run.lessonKind = LessonKind::File;
        run.lessonNumber.reset();
        recordRunLines(run, bench::fortyLineRun());
        return recordRun(path, run).empty();
    }();
    if (!recorded) {
        state.SkipWithError("the run was not recorded");
        return;
    }
    const bool json = state.range(0) == 1;
    for (auto _ : state) {
        fakes::TestWorld test(path);
        Answer answer = printReview(test.world, ReportStyle{80, true, true}, std::nullopt, json);
        if (answer.exitStatus != 0) state.SkipWithError(answer.standardError.c_str());
        benchmark::DoNotOptimize(test.output);
    }
    state.SetLabel(json ? "json" : "text");
}
BENCHMARK(reviewOfTheLastRun)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace keylark
