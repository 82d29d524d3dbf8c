// What the record of every drilled line costs: aligning one long line's keys
// with it (target under 50 us for 255 keys), the bytes the history keeps of
// a run of 40 lines (target under 8 KiB), and the review of that run drawn
// (target under 20 ms).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "progress/line_record.hpp"
#include "progress/review_text.hpp"
#include "progress/slip_alignment.hpp"
#include "progress/weak_lesson.hpp"
#include "typed_run.hpp"

namespace keylark {
namespace {

using bench::courseLines;
using bench::fortyLineRun;
using bench::typedLine;

// A lesson file's longest line, 255 characters, typed with a slip in about
// thirty keys; and typed all wrong, the widest band the alignment can need.
void alignLongLine(benchmark::State& state) {
    std::string asked;
    while (asked.size() < 255) asked += courseLines[asked.size() % courseLines.size()] + " ";
    asked.resize(255);
    SplitMix64 random{7};
    std::string typed = typedText(typedLine(asked, random));
    if (state.range(0) == 1) {
        typed.clear();
        for (std::size_t i = 0; i < 255; ++i) typed += static_cast<char>('0' + random.below(10));
    }
    for (auto _ : state) {
        LineAlignment alignment = alignKeys(asked, typed, false);
        benchmark::DoNotOptimize(alignment);
    }
    state.SetLabel(state.range(0) == 1 ? "every key wrong" : "a slip in thirty keys");
}
BENCHMARK(alignLongLine)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// What the history stores of a run of 40 lines: each line as asked and its
// typed keys' bytes. The figure is the counter "bytes".
void storedLinesOfARun(benchmark::State& state) {
    const std::vector<LineRecord> lines = fortyLineRun();
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (const LineRecord& line : lines) bytes += line.asked.size() + encodeTypedKeys(line).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(storedLinesOfARun)->Unit(benchmark::kMicrosecond);

// keylark --review of a run of 40 lines, as text at 80 columns in color and
// UTF-8, and as JSON.
void reviewOfARun(benchmark::State& state) {
    const std::vector<LineRecord> lines = fortyLineRun();
    for (auto _ : state) {
        const RunReview review = reviewRun(lines);
        std::string text = state.range(0) == 0
            ? reviewText(review, "Review of the last run", ReportStyle{80, true, true})
            : reviewJson(review);
        benchmark::DoNotOptimize(text);
    }
    state.SetLabel(state.range(0) == 0 ? "text" : "json");
}
BENCHMARK(reviewOfARun)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace keylark
