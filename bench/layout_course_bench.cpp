// The course of a keyboard layout, as `--layout` makes it the first time:
// the layout's keymap compiled from the system's XKB data (readKeymap), and
// the course generated from its keys, the system word list and the bundled
// course's lessons (generateLayoutCourse: the list's hundred thousand words
// read and sorted into what the lessons draw on, then 26 lessons written).
// The target for the two together is well under 100 ms; a course is kept in
// the cache after its first run, so this is paid once per layout.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "commands/course.hpp"
#include "layouts/xkb_keymap.hpp"
#include "progress/layout_course.hpp"

namespace {

using namespace keylark;

namespace fs = std::filesystem;

std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The word list and the bundled course's lessons, read once.
struct Sources {
    std::string words = fileText(KEYLARK_WORD_LIST);
    std::vector<std::string> lessons;
    Sources() {
        const fs::path folder = fs::path(KEYLARK_SOURCE_DIR) / "lessons" / "course";
        const CourseIndex index = parseCourseIndex(fileText(folder / "index.tsv"));
        for (const CourseLesson& lesson : index.lessons) lessons.push_back(fileText(folder / lesson.fileName));
    }
    CourseSources view() const {
        CourseSources sources{words, {}};
        for (const std::string& lesson : lessons) sources.courseTexts.push_back(lesson);
        return sources;
    }
};

const Sources& sources() {
    static const Sources read;
    return read;
}

const char* const layouts[] = {"us(dvorak)", "us(colemak)", "gb", "de(nodeadkeys)"};

void readKeymapOf(benchmark::State& state) {
    const char* name = layouts[state.range(0)];
    state.SetLabel(name);
    for (auto _ : state) {
        KeymapReading reading = readKeymap(name);
        if (!reading.ok()) state.SkipWithError(reading.error.c_str());
        benchmark::DoNotOptimize(reading);
    }
}
BENCHMARK(readKeymapOf)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void generateCourseOf(benchmark::State& state) {
    const char* name = layouts[state.range(0)];
    state.SetLabel(name);
    const KeymapReading reading = readKeymap(name);
    if (!reading.ok()) {
        state.SkipWithError(reading.error.c_str());
        return;
    }
    const CourseSources view = sources().view();
    if (view.wordList.empty()) state.SkipWithError(KEYLARK_WORD_LIST " is missing (wamerican)");
    for (auto _ : state) {
        GeneratedCourse course = generateLayoutCourse(reading.layout, view);
        benchmark::DoNotOptimize(course);
    }
}
BENCHMARK(generateCourseOf)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
