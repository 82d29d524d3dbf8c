// The learning path over a long history: the marks of the 25 lessons and the
// course position from 100,000 runs of course lessons (as the history query
// hands them over), and the lines after the final screen of one run; then
// the same through the front door, over a real SQLite file of 100,000 runs
// and a course of 26 lesson files on disk: keylark --next and keylark --list
// (the course read, the history's runs grouped, the marks), and the lines
// after the final screen as main asks for them. The target of the course
// position and the marks is under 50 ms, of the lines under 5 ms.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "commands/commands.hpp"
#include "commands/course_path.hpp"
#include "fakes/history_fixture.hpp"
#include "fakes/temp_folder.hpp"
#include "fakes/test_world.hpp"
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

// A course of 26 lessons of 44 lines on disk beside the bundled lesson, and
// a history of 100,000 runs of them in a real SQLite file, most below the
// pass mark, so that the last lessons stay open.
constexpr int diskLessons = 26;

struct LongCourseHistory {
    fakes::TempFolder folder{"keylark-bench-path"};
    std::filesystem::path history = folder.path / "history.sqlite3";
    std::filesystem::path bundled = folder.path / "share";
    LongCourseHistory() {
        const std::filesystem::path course = bundled / "course";
        std::filesystem::create_directories(course);
        std::ofstream index(course / "index.tsv");
        for (int i = 1; i <= diskLessons; ++i) {
            const std::string name = (i < 10 ? "0" : "") + std::to_string(i) + "-lesson-" + std::to_string(i) + ".dta";
            index << name << "\t\n";
            std::ofstream lesson(course / name);
            for (int line = 0; line < 44; ++line) lesson << "asdf jkl; fdsa ;lkj\r\n";
        }
        std::vector<fakes::FixtureRun> batch;
        for (int i = 0; i < historyRuns; ++i) {
            const auto lesson = 1 + (i * 7) % (diskLessons - 2);
            fakes::FixtureRun run{fakes::sampleRun(-i / 30, 8 + i % 12, i % 60, 240, 400, 8, 30), {}, {}};
            run.run.lessonKind = "course";
            run.run.lessonNumber = lesson;
            run.run.lessonName = "lesson-" + std::to_string(lesson);
            run.run.lines = 1 + i % 30;
            run.run.accuracy = static_cast<float>(80 + (i % 157) / 10.0);
            run.run.wordsPerMinute = static_cast<float>(20 + (i % 400) / 10.0);
            batch.push_back(run);
            if (batch.size() == 10'000 || i + 1 == historyRuns) {
                fakes::writeHistory(history, batch);
                batch.clear();
            }
        }
    }
};

const LongCourseHistory& longCourseHistory() {
    static const auto history = std::make_unique<LongCourseHistory>();
    return *history;
}

// keylark --next or --list from the command line to the answer.
void frontDoor(benchmark::State& state, const std::vector<std::string>& arguments) {
    const LongCourseHistory& longCourse = longCourseHistory();
    fakes::TestWorld test(longCourse.history.string(), longCourse.bundled.string());
    const CommandLine line = parseCommandLine(arguments);
    for (auto _ : state) {
        Answer answer = runCommand(line, test.world);
        if (answer.exitStatus != 0) state.SkipWithError(answer.standardError.c_str());
        benchmark::DoNotOptimize(answer);
    }
}

void nextLessonOfALongHistory(benchmark::State& state) { frontDoor(state, {"--next"}); }
BENCHMARK(nextLessonOfALongHistory)->Unit(benchmark::kMillisecond);

void markedListingOfALongHistory(benchmark::State& state) { frontDoor(state, {"--list"}); }
BENCHMARK(markedListingOfALongHistory)->Unit(benchmark::kMillisecond);

// The lines main asks for once the run is recorded, from the drill --next
// planned.
void linesAfterARunOfTheCourse(benchmark::State& state) {
    const LongCourseHistory& longCourse = longCourseHistory();
    fakes::TestWorld test(longCourse.history.string(), longCourse.bundled.string());
    Answer answer = runCommand(parseCommandLine(std::vector<std::string>{"--next"}), test.world);
    if (!answer.drill) {
        state.SkipWithError("no drill");
        return;
    }
    RunToStore record;
    record.lessonKind = LessonKind::Course;
    record.lines = 12;
    record.accuracy = 96.2f;
    record.wordsPerMinute = 41.5f;
    for (auto _ : state) {
        std::vector<std::string> lines = linesAfterRun(*answer.drill, record, TerminalEnding::Returned, "");
        benchmark::DoNotOptimize(lines);
    }
}
BENCHMARK(linesAfterARunOfTheCourse)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace keylark
