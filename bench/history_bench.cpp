// What recording a run adds to the end of the program: the writer's turn
// taken, the history opened (its folder, schema version and WAL mode looked
// at), one long run written with its key counts, a few hundred confusions
// and its lines in one transaction, and the connection closed, on a real
// file in a temporary folder. The history grows by one run each time, as it
// does over many days of practice. Then a hundred runs ending at once, and
// the room a run's lines take.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fakes/sample_run.hpp"
#include "fakes/temp_folder.hpp"
#include "history/history_store.hpp"
#include "progress/run_lines.hpp"
#include "typed_run.hpp"

namespace keylark {
namespace {

// A run of lineCount lines of 60 characters, each typed as typedBytes bytes:
// the keys and their times as the line record keeps them, 150 for some two
// and a half bytes a key.
RunToStore runWithLines(int confusions, int lineCount, int typedBytes = 150) {
    RunToStore run = fakes::sampleRun(confusions);
    for (int line = 0; line < lineCount; ++line) {
        StoredLine stored;
        for (int i = 0; i < 60; ++i) stored.asked += static_cast<char>('a' + (line * 7 + i * 3) % 26);
        for (int i = 0; i < typedBytes; ++i) stored.typedKeys += static_cast<char>((line * 31 + i * 17) % 256);
        stored.endedEarly = line % 10 == 9;
        run.lineRecords.push_back(stored);
    }
    return run;
}

// A new history in folder, open for writing; the benchmark is skipped when
// it cannot be opened.
HistoryOpen openBenchHistory(benchmark::State& state, const fakes::TempFolder& folder) {
    HistoryOpen history = openHistory((folder.path / "history.sqlite3").string(), HistoryMode::ReadWrite);
    if (!history.ok()) state.SkipWithError(history.error.c_str());
    return history;
}

// The whole of what main does once the terminal is put back; the second
// argument is the run's lines.
void recordOneRun(benchmark::State& state) {
    fakes::TempFolder folder("keylark-history-bench");
    const std::string path = (folder.path / "keylark" / "history.sqlite3").string();
    const RunToStore run = runWithLines(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        std::string problem = recordRun(path, run);
        if (!problem.empty()) state.SkipWithError(problem.c_str());
    }
    state.counters["rows"] = static_cast<double>(keyCodeCount + run.confusions.size() + run.lineRecords.size());
}
BENCHMARK(recordOneRun)->Args({200, 0})->Args({600, 0})->Args({200, 40})->Unit(benchmark::kMillisecond);

// What the drill and main do with a run of 40 real lines as it ends: the
// lines aligned with the keys typed into the per-key counts, confusions and
// slips, and encoded (recordRunLines), then the run written as above.
void recordARunWithItsLines(benchmark::State& state) {
    fakes::TempFolder folder("keylark-history-bench");
    const std::string path = (folder.path / "keylark" / "history.sqlite3").string();
    const std::vector<LineRecord> lines = bench::fortyLineRun();
    RunToStore base = fakes::sampleRun(0);
    base.lessonKind = LessonKind::File;
    base.lessonNumber.reset();
    for (auto _ : state) {
        RunToStore run = base;
        recordRunLines(run, lines);
        std::string problem = recordRun(path, run);
        if (!problem.empty()) state.SkipWithError(problem.c_str());
    }
}
BENCHMARK(recordARunWithItsLines)->Unit(benchmark::kMillisecond);

// The alignment and encoding alone.
void alignTheLinesOfARun(benchmark::State& state) {
    const std::vector<LineRecord> lines = bench::fortyLineRun();
    for (auto _ : state) {
        RunToStore run;
        benchmark::DoNotOptimize(recordRunLines(run, lines));
    }
}
BENCHMARK(alignTheLinesOfARun)->Unit(benchmark::kMicrosecond);

// The bytes the lines of one 40-line run take in the history's pages (the
// pages of run_lines and its share of the free room in them), over a
// thousand runs; the argument is the bytes of each line's keys.
void storedBytesOfLines(benchmark::State& state) {
    fakes::TempFolder folder("keylark-history-bench");
    HistoryOpen history = openBenchHistory(state, folder);
    if (!history.ok()) return;
    const RunToStore run = runWithLines(200, 40, static_cast<int>(state.range(0)));
    constexpr int runs = 1'000;
    for (int i = 0; i < runs; ++i) writeRun(*history.database, run);
    std::int64_t bytes = 0;
    for (auto _ : state)
        bytes = sqlite::queryInteger(*history.database, "SELECT SUM(pgsize) FROM dbstat WHERE name = 'run_lines'");
    state.counters["bytes_per_run"] = static_cast<double>(bytes) / runs;
    std::size_t raw = 0;
    for (const StoredLine& line : run.lineRecords) raw += line.asked.size() + line.typedKeys.size();
    state.counters["raw_bytes_per_run"] = static_cast<double>(raw);
}
BENCHMARK(storedBytesOfLines)->Arg(150)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond);

// A hundred runs ending at the same moment into a history not made yet,
// each recorded by a process of its own; the time until the last has
// landed, and how many did.
void hundredRunsAtOnce(benchmark::State& state) {
    double recorded = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fakes::TempFolder folder("keylark-history-bench");
        const std::string path = (folder.path / "keylark" / "history.sqlite3").string();
        const RunToStore run = runWithLines(200, 40);
        int start[2];
        if (::pipe(start) != 0) {
            state.SkipWithError("pipe failed");
            return;
        }
        std::vector<pid_t> writers;
        for (int i = 0; i < 100; ++i) {
            const pid_t child = ::fork();
            if (child == 0) {
                ::close(start[1]);
                char go;
                if (::read(start[0], &go, 1) != 0) _exit(4);
                _exit(recordRun(path, run).empty() ? 0 : 1);
            }
            writers.push_back(child);
        }
        ::close(start[0]);
        state.ResumeTiming();
        ::close(start[1]);
        for (pid_t child : writers) ::waitpid(child, nullptr, 0);
        state.PauseTiming();
        HistoryOpen history = openHistory(path, HistoryMode::ReadOnly);
        recorded = history.ok()
            ? static_cast<double>(sqlite::queryInteger(*history.database, "SELECT count(*) FROM runs"))
            : 0;
        history = {};
        state.ResumeTiming();
    }
    state.counters["recorded"] = recorded;
}
BENCHMARK(hundredRunsAtOnce)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The transaction alone, on a history already open.
void writeOneRun(benchmark::State& state) {
    fakes::TempFolder folder("keylark-history-bench");
    HistoryOpen history = openBenchHistory(state, folder);
    if (!history.ok()) return;
    const RunToStore run = fakes::sampleRun(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(writeRun(*history.database, run));
}
BENCHMARK(writeOneRun)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace keylark
