/*
 * Prints the recorded history as a report or as exported records, and turns weak or named keys
 * into a temporary lesson file. printStats fills the style from the output's surroundings, sends
 * its text through the world's standard output and flushes once at the end. The lesson planners
 * gather words, read the recent keys, settle which keys count as practised and end in
 * writtenLesson, whose plan holds the file. Problems travel back as text and an exit status in the
 * returned Answer or WeakLessonPlan.
 */
#include "commands/progress_command.hpp"

#include <algorithm>
#include <charconv>

#include "commands/file_text.hpp"
#include "console/problem_line.hpp"
#include "progress/report.hpp"

namespace keylark {
namespace {

// Word lists and lessons larger than this are not word lists or lessons.
constexpr std::size_t largestWordFile = 32u << 20;

// The bytes of a file of a sensible size; none when it is missing, not a
// regular file, too large or unreadable.
std::optional<std::string> smallFileText(Console& console, const std::string& path) {
    std::string text;
    // The reason is dropped here, so callers see an unreadable file just as they see a missing one
    // and go on without its words.
    if (!readWholeFile(console, path, text, largestWordFile).empty()) return std::nullopt;
    return text;
}

// Every run as records, written as they are read, so that a long history
// never sits whole in memory.
Answer printRecords(World& world, ExportFormat format, const LayoutFilter& layout) {
    std::string pending = exportStart(format);
    bool any = false;
    bool written = true;
    // JSON carries each run's key counts and confusions; CSV stays one row
    // of the run's columns.
    const auto& readRuns = format == ExportFormat::Json && world.history.readEveryRunWithKeys
        ? world.history.readEveryRunWithKeys
        : world.history.readEveryRun;
    const HistoryRead read = readRuns(
        [&](const StoredRun& run) {
            // any is still false while the first run is handled, which is how exportRecord learns
            // that it has no record before it.
            pending += exportRecord(format, run, !any);
            any = true;
            // Records gather to 64 KiB before a write, so memory is bounded by that size and one
            // record rather than by the length of the history.
            if (pending.size() >= (64u << 10)) {
                // The write stands before && so that it is tried even after an earlier one failed,
                // while a single failure keeps written false to the end.
                written = world.standardOutput.write(pending) && written;
                pending.clear();
            }
        },
        layout);
    // A damaged history drops the pending records and the export's end; pieces already written
    // stay written, and the status of 1 tells that they are not the whole.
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
        // The whole variable must be a number: "120" gives 120, but "120x" stops before its end
        // and counts as 0, as do an empty value and one too large for an int. A negative number
        // parses, and fails the test for more than 0 below.
        if (problem != std::errc() || end != text.data() + text.size()) fromVariable = 0;
    }
    // The terminal's own width wins over COLUMNS; when neither is usable, the width ReportStyle
    // starts with stays.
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
        // A course that could not be read is left out without failing the report.
        if (course && course->courseProblem.empty()) read.report.course = course->progress;
        read.report.keyboard = keyboard;
        if (read.status == HistoryStatus::Damaged) return printing(problemLine(read.error), 1);
        const std::string text = read.status == HistoryStatus::Empty ? std::string(emptyHistoryText) + "\n"
                                                                     : reportText(read.report, style);
        answer.exitStatus = world.standardOutput.write(text) ? 0 : 1;
    }
    // Both branches need this flush: write may accept text that is only held back, so a full disk
    // can first show here. It then sets the status to 1 whatever the writes returned.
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

namespace {

// The words of the sentences of the bundled course's lessons, in the order
// of their names; of the bundled lesson when there is no course.
std::vector<std::string> courseSentenceWords(World& world, Console& console) {
    // Without a bundled folder there are no sentence words; callers take the empty list as a
    // normal result.
    if (!world.bundledFolder) return {};
    const std::string courseFolder = *world.bundledFolder + "/course";
    std::vector<std::string> lessons;
    for (const std::string& name : world.host.folderEntries(courseFolder))
        if (name.size() > 4 && name.ends_with(".dta")) lessons.push_back(courseFolder + "/" + name);
    // Sorting makes the order of the words independent of the order in which the folder lists its
    // entries.
    std::sort(lessons.begin(), lessons.end());
    if (lessons.empty()) lessons.push_back(*world.bundledFolder + "/keylrk.dta");
    std::string text;
    // The line end after each lesson keeps its last word from joining the first word of the next.
    // An unreadable lesson adds only that line end.
    for (const std::string& lesson : lessons) text += smallFileText(console, lesson).value_or("") + "\n";
    return sentenceWords(text);
}

std::vector<std::string> dictionaryWords(World& world, Console& console) {
    if (auto text = smallFileText(console, world.wordList)) return listWords(*text);
    return {};
}

// The lesson written in the world's temporary folder, or why it could not be.
WeakLessonPlan writtenLesson(World& world, const std::string& lesson, std::string keys) {
    WeakLessonPlan plan;
    std::string problem;
    // The 4 is the length of ".dta", which tells writeNewFile where the six X end.
    const std::string path = world.host.writeNewFile(world.temporaryFolder + "/keylark-weak-XXXXXX.dta", 4, lesson,
                                                     problem);
    if (path.empty()) {
        plan.standardError = problemLine("cannot write the weak-key lesson in " + quotedName(world.temporaryFolder),
                                         problem);
        plan.exitStatus = 1;
        return plan;
    }
    // The plan takes the file over together with the procedure that removes it, so the plan must
    // be kept, or its lesson moved on, while the path is in use.
    plan.lesson = TemporaryLesson(path, world.host.removeFile);
    plan.keys = std::move(keys);
    return plan;
}

WeakLessonPlan failedPlan(std::string standardError) {
    WeakLessonPlan plan;
    plan.standardError = std::move(standardError);
    plan.exitStatus = 1;
    return plan;
}

// The weak keys of the history in the words and among the keys practised.
WeakLessonPlan weakPlan(World& world, const LessonWords& words, const std::optional<KeySet>& courseKeys,
                        std::optional<std::uint64_t> seed, const std::string& layout) {
    // Ends in one of three ways: a failed plan with status 1, a message on standard output with
    // status 0 when there is nothing to drill, or a written lesson.
    WeakLessonPlan plan;
    const HistoryKeys history = world.history.readRecentKeys(layout);
    if (history.status == HistoryStatus::Damaged) return failedPlan(problemLine(history.error));
    if (history.status == HistoryStatus::Empty) {
        plan.standardOutput =
            "No runs recorded yet, so no weak keys to drill: start with the course "
            "(keylark --list shows its lessons).\n";
        return plan;
    }
    // Without course keys every key counts as practised and nothing is held back. With them, only
    // keys asked for in the recent runs or taught by the course pass, both as weak keys and in the
    // lesson's words.
    KeySet practised = KeySet::every();
    if (courseKeys) {
        practised = keysAsked(history.keys);
        practised.add(*courseKeys);
    }
    const std::vector<WeakKey> weak = weakKeys(history.keys, history.confusions, practised);
    if (weak.empty()) {
        plan.standardOutput = "No key was missed often enough yet to drill it: a key counts once it was asked for " +
            std::to_string(weakKeyMinimumAsked) + " times and missed " + std::to_string(weakKeyMinimumMissed) +
            " times in your last " + std::to_string(keyWindowRuns) + " runs.\n";
        return plan;
    }
    std::string keys;
    // Follows the order weakKeys returned, so the keys named in the plan match the list the lesson
    // text is made from.
    for (const WeakKey& key : weak) keys += key.character;
    // With 41 runs and no seed given, 41 is used; asking again before another run is recorded
    // passes the same seed.
    const std::uint64_t chosen = seed.value_or(static_cast<std::uint64_t>(history.runs));
    return writtenLesson(world, weakLessonText(weak, words, practised, chosen), std::move(keys));
}

}  // namespace

// Only the sentences and the dictionary are filled; the common words stay as LessonWords is
// constructed with them.
LessonWords lessonWords(World& world) {
    Console console(world.files);
    LessonWords words;
    words.sentences = courseSentenceWords(world, console);
    words.dictionary = dictionaryWords(world, console);
    return words;
}

std::vector<std::string> weakLessonWords(World& world) {
    Console console(world.files);
    std::vector<std::string> words = dictionaryWords(world, console);
    // The word list wins whenever it yields a word, so the course's files are read only when it
    // yields none.
    if (!words.empty()) return words;
    return courseSentenceWords(world, console);
}

WeakLessonPlan planWeakLesson(World& world, const std::vector<std::string>& words, std::optional<std::uint64_t> seed,
                              const std::string& layout) {
    LessonWords lists;
    // Both other lists are emptied because a new LessonWords may already hold words, and this
    // lesson is to use the caller's alone.
    lists.sentences.clear();
    lists.common.clear();
    lists.dictionary = words;
    return weakPlan(world, lists, std::nullopt, seed, layout);
}

WeakLessonPlan planWeakLesson(World& world, const LessonWords& words, std::string_view courseKeys,
                              std::optional<std::uint64_t> seed, const std::string& layout) {
    // Only the message is taken from noPlace's Answer; failedPlan sets the status itself.
    if (!world.history.noPlace.empty()) return failedPlan(noPlace(world).standardError);
    return weakPlan(world, words, KeySet::of(courseKeys), seed, layout);
}

WeakLessonPlan planNamedKeysLesson(World& world, std::string_view keys, const LessonWords& words,
                                   std::string_view courseKeys, std::optional<std::uint64_t> seed,
                                   const std::string& layout) {
    KeySet practised = KeySet::of(courseKeys);
    std::uint64_t runs = 0;
    // A history without a place is simply skipped: practised is then the course's keys alone and
    // the default seed is 0. An empty history is no obstacle either; only a damaged one stops the
    // plan.
    if (world.history.noPlace.empty()) {
        const HistoryKeys history = world.history.readRecentKeys(layout);
        if (history.status == HistoryStatus::Damaged) return failedPlan(problemLine(history.error));
        practised.add(keysAsked(history.keys));
        runs = static_cast<std::uint64_t>(history.runs);
    }
    // The named keys go in as given, even those not practised; practised is passed beside them for
    // the choice of words.
    return writtenLesson(world, namedKeysLessonText(keys, words, practised, seed.value_or(runs)), std::string(keys));
}

}  // namespace keylark
