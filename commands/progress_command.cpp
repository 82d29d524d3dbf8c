#include "commands/progress_command.hpp"

#include <algorithm>
#include <charconv>

#include "commands/file_text.hpp"
#include "console/problem_line.hpp"
#include "progress/report.hpp"
#include "progress/weak_lesson.hpp"

namespace keylark {
namespace {

// Word lists and lessons larger than this are not word lists or lessons.
constexpr std::size_t largestWordFile = 32u << 20;

// The bytes of a file of a sensible size; none when it is missing, not a
// regular file, too large or unreadable.
std::optional<std::string> smallFileText(Console& console, const std::string& path) {
    std::string text;
    if (!readWholeFile(console, path, text, largestWordFile).empty()) return std::nullopt;
    return text;
}

// Every run as records, written as they are read, so that a long history
// never sits whole in memory.
Answer printRecords(World& world, ExportFormat format, const LayoutFilter& layout) {
    std::string pending = exportStart(format);
    bool any = false;
    bool written = true;
    const HistoryRead read = world.history.readEveryRun(
        [&](const StoredRun& run) {
            pending += exportRecord(format, run, !any);
            any = true;
            if (pending.size() >= (64u << 10)) {
                written = world.standardOutput.write(pending) && written;
                pending.clear();
            }
        },
        layout);
    if (read.status == HistoryStatus::Damaged) return printing(problemLine(read.error), 1);
    pending += exportEnd(format, any);
    return printing("", world.standardOutput.write(pending) && written ? 0 : 1);
}

// The history's problem when it has no place, as the commands say it.
Answer noPlace(const World& world) {
    return printing(problemLine("the history has no place: " + world.history.noPlace), 1);
}

}  // namespace

ReportStyle reportStyleFor(const OutputSurroundings& surroundings) {
    ReportStyle style;
    int fromVariable = 0;
    if (surroundings.columns != nullptr) {
        const std::string_view text = surroundings.columns;
        const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), fromVariable);
        if (problem != std::errc() || end != text.data() + text.size()) fromVariable = 0;
    }
    if (surroundings.terminal && surroundings.terminalWidth > 0)
        style.width = surroundings.terminalWidth;
    else if (fromVariable > 0)
        style.width = fromVariable;
    const std::string_view term = surroundings.term != nullptr ? surroundings.term : "";
    const bool capable = surroundings.terminal && !term.empty() && term != "dumb";
    const bool noColor = surroundings.noColor != nullptr && surroundings.noColor[0] != '\0';
    // Colour only where the terminal type shows eight colours or more
    // (vt100 shows none); a world that cannot tell goes by the type alone.
    style.color = capable && !noColor && (!surroundings.terminalColors || surroundings.terminalColors() >= 8);
    style.utf8 = capable && surroundings.utf8Locale;
    return style;
}

Answer printStats(World& world, const ReportStyle& style, std::optional<ExportFormat> format, const CoursePath* course,
                  const std::optional<KeyboardLayout>& keyboard, const LayoutFilter& layout) {
    if (!world.history.noPlace.empty()) return noPlace(world);
    Answer answer;
    if (format) {
        answer = printRecords(world, *format, layout);
    } else {
        HistoryReport read = world.history.readReport(world.today, layout);
        if (course && course->courseProblem.empty()) read.report.course = course->progress;
        read.report.keyboard = keyboard;
        if (read.status == HistoryStatus::Damaged) return printing(problemLine(read.error), 1);
        const std::string text = read.status == HistoryStatus::Empty ? std::string(emptyHistoryText) + "\n"
                                                                     : reportText(read.report, style);
        answer.exitStatus = world.standardOutput.write(text) ? 0 : 1;
    }
    const std::string problem = world.standardOutput.flush();
    if (!problem.empty()) {
        answer.standardError += problemLine("cannot write the report: " + problem);
        answer.exitStatus = 1;
    }
    return answer;
}

Answer printStats(World& world, std::optional<ExportFormat> format) {
    return printStats(world, reportStyleFor(world.output), format);
}

Answer printStats(World& world, const CoursePath& course) {
    return printStats(world, reportStyleFor(world.output), std::nullopt, &course);
}

std::vector<std::string> weakLessonWords(World& world) {
    Console console(world.files);
    if (auto text = smallFileText(console, world.wordList)) {
        std::vector<std::string> words = listWords(*text);
        if (!words.empty()) return words;
    }
    if (!world.bundledFolder) return {};
    // The course's lessons, in the order of their names; the bundled lesson
    // when there is no course.
    const std::string courseFolder = *world.bundledFolder + "/course";
    std::vector<std::string> lessons;
    for (const std::string& name : world.host.folderEntries(courseFolder))
        if (name.size() > 4 && name.ends_with(".dta")) lessons.push_back(courseFolder + "/" + name);
    std::sort(lessons.begin(), lessons.end());
    if (lessons.empty()) lessons.push_back(*world.bundledFolder + "/keylrk.dta");
    std::string text;
    for (const std::string& lesson : lessons) text += smallFileText(console, lesson).value_or("") + "\n";
    return sentenceWords(text);
}

WeakLessonPlan planWeakLesson(World& world, const std::vector<std::string>& words, std::optional<std::uint64_t> seed,
                              const std::string& layout) {
    WeakLessonPlan plan;
    const HistoryKeys history = world.history.readRecentKeys(layout);
    if (history.status == HistoryStatus::Damaged) {
        plan.standardError = problemLine(history.error);
        plan.exitStatus = 1;
        return plan;
    }
    if (history.status == HistoryStatus::Empty) {
        plan.standardOutput =
            "No runs recorded yet, so no weak keys to drill: start with the course "
            "(keylark --list shows its lessons).\n";
        return plan;
    }
    const std::vector<WeakKey> weak = weakKeys(history.keys, history.confusions);
    if (weak.empty()) {
        plan.standardOutput = "No key was missed often enough yet to drill it: a key counts once it was asked for " +
            std::to_string(weakKeyMinimumAsked) + " times and missed " + std::to_string(weakKeyMinimumMissed) +
            " times in your last " + std::to_string(keyWindowRuns) + " runs.\n";
        return plan;
    }
    const std::string lesson = weakLessonText(weak, words, seed.value_or(static_cast<std::uint64_t>(history.runs)));
    std::string problem;
    const std::string path = world.host.writeNewFile(world.temporaryFolder + "/keylark-weak-XXXXXX.dta", 4, lesson,
                                                     problem);
    if (path.empty()) {
        plan.standardError = problemLine("cannot write the weak-key lesson in " + quotedName(world.temporaryFolder),
                                         problem);
        plan.exitStatus = 1;
        return plan;
    }
    plan.lesson = TemporaryLesson(path, world.host.removeFile);
    return plan;
}

WeakLessonPlan planWeakLesson(World& world, std::optional<std::uint64_t> seed, const std::string& layout) {
    if (!world.history.noPlace.empty()) {
        WeakLessonPlan plan;
        plan.standardError = noPlace(world).standardError;
        plan.exitStatus = 1;
        return plan;
    }
    return planWeakLesson(world, weakLessonWords(world), seed, layout);
}

}  // namespace keylark
