// What recording a run adds to the end of the program: the history opened
// (its folder, schema version and WAL mode looked at), one long run written
// with its key counts and a few hundred confusions in one transaction, and
// the connection closed, on a real file in a temporary folder. The history
// grows by one run each time, as it does over many days of practice.
#include <benchmark/benchmark.h>

#include <string>

#include "fakes/sample_run.hpp"
#include "fakes/temp_folder.hpp"
#include "history/history_store.hpp"

namespace keylark {
namespace {

// The whole of what main does once the terminal is put back.
void recordOneRun(benchmark::State& state) {
    fakes::TempFolder folder("keylark-history-bench");
    const std::string path = (folder.path / "keylark" / "history.sqlite3").string();
    const RunRecord run = fakes::sampleRun(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::string problem = recordRun(path, run);
        if (!problem.empty()) state.SkipWithError(problem.c_str());
    }
    state.counters["rows"] = static_cast<double>(keyCodeCount + run.confusions.size());
}
BENCHMARK(recordOneRun)->Arg(200)->Arg(600)->Unit(benchmark::kMillisecond);

// The transaction alone, on a history already open.
void writeOneRun(benchmark::State& state) {
    fakes::TempFolder folder("keylark-history-bench");
    const std::string path = (folder.path / "history.sqlite3").string();
    HistoryOpen history = openHistory(path, HistoryMode::ReadWrite);
    if (!history.ok()) {
        state.SkipWithError(history.error.c_str());
        return;
    }
    const RunRecord run = fakes::sampleRun(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(writeRun(*history.database, run));
}
BENCHMARK(writeOneRun)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace keylark
