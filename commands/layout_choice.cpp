#include "commands/layout_choice.hpp"

#include "commands/answer.hpp"
#include "commands/course.hpp"
#include "commands/file_text.hpp"
#include "commands/progress_command.hpp"
#include "console/problem_line.hpp"
#include "progress/layout_course.hpp"

namespace keylark {

namespace {

// Word lists and lessons larger than this are not word lists or lessons.
constexpr std::size_t largestSourceFile = 32u << 20;

// What a course is generated from: the world's word list and the bundled
// course's lessons in course order. Either may be missing; the generator
// makes do with what there is.
struct SourceTexts {
    std::string wordList;
    std::vector<std::string> courseTexts;
};

SourceTexts readSources(World& world) {
    SourceTexts sources;
    Console console(world.files);
    if (!readWholeFile(console, world.wordList, sources.wordList, largestSourceFile).empty()) sources.wordList.clear();
    if (!world.bundledFolder) return sources;
    const std::string folder = *world.bundledFolder + "/course";
    std::string indexText;
    if (!readWholeFile(console, folder + "/index.tsv", indexText).empty()) return sources;
    const CourseIndex index = parseCourseIndex(indexText);
    for (const CourseLesson& lesson : index.lessons) {
        std::string text;
        if (readWholeFile(console, folder + "/" + lesson.fileName, text, largestSourceFile).empty())
            sources.courseTexts.push_back(std::move(text));
    }
    return sources;
}

// The course of a layout kept in the cache: the one kept before, or one
// generated now and kept. The folder, or why there is none in problem.
std::string courseOfLayout(World& world, const KeyboardLayout& layout, std::string& problem) {
    if (auto kept = world.layouts.keptCourse(layout.name)) return *kept;
    const SourceTexts texts = readSources(world);
    CourseSources sources;
    sources.wordList = texts.wordList;
    for (const std::string& text : texts.courseTexts) sources.courseTexts.push_back(text);
    const GeneratedCourse course = generateLayoutCourse(layout, sources);
    std::vector<CourseFileText> files;
    files.reserve(course.lessons.size() + 1);
    files.push_back({"index.tsv", course.index});
    for (const GeneratedLesson& lesson : course.lessons) files.push_back({lesson.fileName, lesson.text});
    return world.layouts.keepCourse(layout.name, files, problem);
}

}  // namespace

ChosenLayout chooseLayout(World& world, const std::string& name, std::string_view where, LayoutUse use) {
    ChosenLayout chosen;
    chosen.name = name;
    const bool bundled = name == bundledLayout;
    // The bundled course needs no keymap; only the report reads the US one.
    if (use == LayoutUse::Name || (bundled && use == LayoutUse::Course) || !world.layouts.read) return chosen;
    LayoutReading reading = world.layouts.read(name, reportStyleFor(world.output).utf8);
    if (!reading.ok()) {
        // The US keyboard and course need no keymap: without the library
        // the bundled ones serve.
        if (bundled) return chosen;
        chosen.problem = problemLine(where, reading.error);
        chosen.exitStatus = usageErrorStatus;
        return chosen;
    }
    if (!reading.leftOut.empty() && !bundled) chosen.notes = problemLine(reading.leftOut);
    if (use == LayoutUse::Course && !bundled) {
        std::string problem;
        const std::string folder = courseOfLayout(world, reading.layout, problem);
        if (folder.empty()) {
            chosen.problem = problemLine("the course of " + name + " cannot be kept", problem);
            chosen.exitStatus = fileErrorStatus;
            return chosen;
        }
        chosen.courseFolder = folder;
    }
    chosen.keyboard = std::move(reading.layout);
    return chosen;
}

}  // namespace keylark
