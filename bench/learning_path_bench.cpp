// The learning path over a long history: the marks of the 25 lessons and the
// course position from 100,000 runs of course lessons (as the history query
// hands them over), and the lines after the final screen of one run. The
// target of the first is well under 50 ms.
#include <benchmark/benchmark.h>

#include <vector>

#include "progress/learning_path.hpp"

namespace keylark {
namespace {

constexpr int courseLessons = 25;
constexpr int historyRuns = 100'000;

std::vector<PathLesson> benchCourse() {
    std::vector<PathLesson> lessons;
    for (int i = 1; i <= courseLessons; ++i) lessons.push_back({i, "lesson-" + std::to_string(i), 44});
    return lessons;
}

// Runs spread over the lessons, most of them below the pass mark, so that
// every run is judged and the last lessons stay open.
std::vector<LessonRun> benchRuns() {
    std::vector<LessonRun> runs;
    runs.reserve(historyRuns);
    for (int i = 0; i < historyRuns; ++i) {
        const auto lesson = static_cast<std::int64_t>(1 + (i * 7) % (courseLessons - 2));
        const auto accuracy = static_cast<float>(80 + (i % 157) / 10.0);
        runs.push_back({lesson, 1 + i % 30, accuracy, static_cast<float>(20 + (i % 400) / 10.0)});
    }
    return runs;
}

void courseProgressOfALongHistory(benchmark::State& state) {
    const std::vector<PathLesson> lessons = benchCourse();
    const std::vector<LessonRun> runs = benchRuns();
    for (auto _ : state) {
        CourseProgress progress = courseProgress(lessons, runs, PassRule{});
        benchmark::DoNotOptimize(progress);
    }
}
BENCHMARK(courseProgressOfALongHistory)->Unit(benchmark::kMillisecond);

// The end of a run of a course lesson: its run counted in, then the lines.
void linesAfterTheFinalScreen(benchmark::State& state) {
    const CourseProgress before = courseProgress(benchCourse(), benchRuns(), PassRule{});
    FinishedRun run;
    run.lessonKind = LessonKind::Course;
    run.lessonNumber = 24;
    run.lessonName = "lesson-24";
    run.lessonLines = 44;
    run.lines = 12;
    run.accuracy = 96.2f;
    run.wordsPerMinute = 41.5f;
    for (auto _ : state) {
        CourseProgress progress = before;
        countRun(progress, {run.lessonNumber, run.lines, run.accuracy, run.wordsPerMinute}, PassRule{});
        std::vector<std::string> lines = afterRunLines(run, PassRule{}, progress);
        benchmark::DoNotOptimize(lines);
    }
}
BENCHMARK(linesAfterTheFinalScreen)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace keylark
