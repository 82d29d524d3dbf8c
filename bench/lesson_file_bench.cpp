// A huge sparse lesson, as `truncate -s 2G` leaves one: a line, then a hole
// to 2 GiB. The file system stores no bytes for the hole, and the lesson's
// rules pass over its zeros, so nothing of it should cost the drill time.
// One pass of the drill over the file is one nextLessonLine after the first:
// the end of the file found past the hole, the file opened again, its line
// read. The target is well under 50 ms a pass; reading the hole through took
// seconds. The file's hash for the record of the run is timed too, and the
// hash of a lesson of 64 MiB of text without a carriage return in it.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "drill/driver.hpp"
#include "drill/lesson_file.hpp"
#include "fakes/fake_devices.hpp"
#include "fakes/temp_folder.hpp"
#include "platform/disk_files.hpp"

namespace {

using namespace keylark;

constexpr std::uintmax_t sparseSize = 2ULL << 30;

// The drill's lesson reader over the real file system, with the sparse file
// on drive a:, found and opened as the drill opens it.
struct SparseLesson {
    fakes::TempFolder folder{"keylark-bench"};
    fakes::FakeDevices fake;
    std::unique_ptr<Console> console;
    DrillState state;

    explicit SparseLesson(const std::string& line) {
        std::filesystem::path lesson = folder.write("keylrk.dta", line);
        std::filesystem::resize_file(lesson, sparseSize);
        fake.devices().files = diskFiles({folder.path.string()});
        console = std::make_unique<Console>(fake.devices());
        startConsole(*console);
        findLessonFiles(*console, state.lesson);
        openLessonFile(*console, state.lesson);
        nextLessonLine(*console, state.lesson);
    }

    // Whether the file system keeps the hole as a hole.
    bool sparse() const {
        struct stat status {};
        std::string path = (folder.path / "keylrk.dta").string();
        return stat(path.c_str(), &status) == 0 && static_cast<std::uintmax_t>(status.st_blocks) * 512 < sparseSize;
    }
};

void checkSparse(benchmark::State& state, const SparseLesson& lesson) {
    if (!lesson.sparse()) state.SkipWithError("the temporary folder's file system stores no holes");
}

// The line ends with CR LF (decided in the first buffer), or with LF alone:
// then the whole file must be known to hold no CR, which a reopen of the
// unchanged file takes from the decision made at the first open.
void sparseLessonPass(benchmark::State& state, const std::string& line) {
    SparseLesson lesson(line);
    checkSparse(state, lesson);
    for (auto _ : state) benchmark::DoNotOptimize(nextLessonLine(*lesson.console, lesson.state.lesson));
}
BENCHMARK_CAPTURE(sparseLessonPass, crLf, std::string("the quick brown fox\r\n"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(sparseLessonPass, lineFeed, std::string("the quick brown fox\n"))->Unit(benchmark::kMillisecond);

// The hash of the file for the record: its first and last half mebibyte,
// here a line and zeros of the hole, and its size.
void sparseLessonHash(benchmark::State& state) {
    SparseLesson lesson("the quick brown fox\r\n");
    checkSparse(state, lesson);
    for (auto _ : state) benchmark::DoNotOptimize(lessonFileHash(*lesson.console, lesson.state.lesson));
}
BENCHMARK(sparseLessonHash)->Unit(benchmark::kMillisecond);

// A lesson of 64 MiB of Unix text on drive a:, in the page cache: the drill
// opens it and shows its first line (the line ends decided on its first
// 64 KiB), and names it for the history (1.5 MiB of it hashed). Each takes
// a few milliseconds at most, whatever the size; reading the file through
// took 64 ms for the line ends and 120 ms for the hash, which grow with it.
struct TextLesson {
    fakes::TempFolder folder{"keylark-bench"};
    fakes::FakeDevices fake;
    std::unique_ptr<Console> console;
    DrillState state;

    TextLesson() {
        std::string text;
        for (int i = 0; text.size() < (1u << 20); ++i)
            text += "the quick brown fox jumps over " + std::to_string(i) + "\n";
        {
            std::ofstream out(folder.path / "keylrk.dta", std::ios::binary);
            for (int i = 0; i < 64; ++i) out << text;
        }
        fake.devices().files = diskFiles({folder.path.string()});
        console = std::make_unique<Console>(fake.devices());
        startConsole(*console);
        findLessonFiles(*console, state.lesson);
    }
};

void textLessonFirstLine(benchmark::State& state) {
    TextLesson lesson;
    for (auto _ : state) {
        openLessonFile(*lesson.console, lesson.state.lesson);
        benchmark::DoNotOptimize(nextLessonLine(*lesson.console, lesson.state.lesson));
        closeLessonFile(*lesson.console, lesson.state.lesson);
        // Forget the kept decision: every opening decides anew.
        lesson.state.lesson.reader.lineEnds.reset();
    }
}
BENCHMARK(textLessonFirstLine)->Unit(benchmark::kMillisecond);

void textLessonHash(benchmark::State& state) {
    TextLesson lesson;
    for (auto _ : state) benchmark::DoNotOptimize(lessonFileHash(*lesson.console, lesson.state.lesson));
}
BENCHMARK(textLessonHash)->Unit(benchmark::kMillisecond);

}  // namespace
