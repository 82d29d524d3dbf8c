// The number texts the drill rewrites on every keystroke and the clock text
// it rewrites on every empty poll of the key loop.
#include <benchmark/benchmark.h>

#include "console/number_text.hpp"

namespace keylark {
namespace {

// A keystroke counter in the count field, as the status panel shows it.
void formatCountField(benchmark::State& state) {
    float keystrokes = 1234;
    for (auto _ : state) {
        benchmark::DoNotOptimize(keystrokes);
        std::string text = formatField(countTemplate, keystrokes);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(formatCountField);

// An accuracy in percent, worked out step by step as the drill does.
void formatAccuracyField(benchmark::State& state) {
    float keystrokes = 1234;
    float errors = 31;
    for (auto _ : state) {
        benchmark::DoNotOptimize(keystrokes);
        benchmark::DoNotOptimize(errors);
        float accuracy = (keystrokes - errors) * 100 / keystrokes;
        std::string text = formatField(decimalTemplate, accuracy);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(formatAccuracyField);

// The clock text from one reading of the local time, in its last half second
// so that the carries run too.
void clockTextOfLocalTime(benchmark::State& state) {
    LocalTime time{2024, 12, 21, 23, 59, 59, 750'000};
    for (auto _ : state) {
        benchmark::DoNotOptimize(time);
        std::string text = clockText(time);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(clockTextOfLocalTime);

}  // namespace
}  // namespace keylark
