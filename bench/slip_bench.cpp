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

namespace keylark {
namespace {

// Lines as long as the course's (44-59 characters on average, the prose
// lesson's the longest).
const std::vector<std::string> courseLines = {
    "The sun rose over the hills and the town woke up slowly.",
    "She packed a small bag, locked the door and walked away.",
    "fjfj jfjf dkdk kdkd slsl lsls a;a; ;a;a fjdk sla; jfkd",
    "A quick brown fox jumps over the lazy dog near the river.",
    "We met at 3:45 on the corner of Oak Street and 5th Avenue.",
    "Every morning he reads the paper and drinks a cup of tea.",
    "quip quit quiz quota equal equip squad squid square quest",
    "Kind words cost nothing, yet they are worth a great deal.",
};

// A learner at about 45 words a minute (a key every 150-400 ms, now and then
// a long think), who slips once in about thirty keys, every kind of slip,
// and pauses once in a while.
LineRecord typedLine(const std::string& asked, SplitMix64& random) {
    LineRecord line{asked, {}, false};
    std::int64_t atMs = 0;
    const auto type = [&](char key) {
        atMs += 150 + static_cast<std::int64_t>(random.below(250)) +
            (random.below(40) == 0 ? static_cast<std::int64_t>(random.below(2000)) : 0);
        line.typed.push_back({key, atMs, random.below(200) == 0});
    };
    for (std::size_t i = 0; i < asked.size(); ++i) {
        if (random.below(30) != 0) {
            type(asked[i]);
            continue;
        }
        switch (random.below(4)) {
        case 0: type(static_cast<char>('a' + random.below(26))); break;
        case 1: type(asked[i]), type(asked[i]); break;
        case 2: break;
        default:
            if (i + 1 < asked.size()) type(asked[i + 1]), type(asked[i]), ++i;
        }
    }
    line.endedEarly = line.typed.size() < asked.size();
    return line;
}

std::vector<LineRecord> fortyLineRun() {
    SplitMix64 random{2024};
    std::vector<LineRecord> lines;
    for (int i = 0; i < 40; ++i)
        lines.push_back(typedLine(courseLines[static_cast<std::size_t>(i) % courseLines.size()], random));
    return lines;
}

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
