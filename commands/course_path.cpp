/*
 * Matches the history's run groups to the course's lessons, and builds the few lines shown once a
 * drill has ended. For those lines, linesAfterRun has learningPathLines turn the drill and its
 * record into a FinishedRun for afterRunLines, then hands the result to withSlipLines if the
 * history took the run. An empty list means there is nothing to show, and the later steps pass it
 * on unchanged.
 */
#include "commands/course_path.hpp"

#include <algorithm>

#include "progress/review_text.hpp"
#include "progress/run_lines.hpp"

namespace keylark {

CourseProgress courseProgressFrom(std::span<const PathLesson> lessons, std::span<const CourseRunGroup> groups,
                                  const PassRule& rule) {
    std::vector<LessonRun> runs;
    runs.reserve(groups.size());
    for (const CourseRunGroup& group : groups) {
        auto lesson = std::find_if(lessons.begin(), lessons.end(),
                                   [&](const PathLesson& each) { return each.number == group.lessonNumber; });
        if (lesson == lessons.end() || lesson->name != group.lessonName) continue;
        runs.push_back({group.lessonNumber, group.lines, group.bestAccuracy, group.bestWordsPerMinute, group.runs});
    }
    return courseProgress(lessons, runs, rule);
}

namespace {

// The lines of the learning path alone, without the run's slips.
std::vector<std::string> learningPathLines(const DrillRun& drill, const std::optional<RunToStore>& record,
                                           TerminalEnding ending, std::string_view recordProblem) {
    if (!record || ending == TerminalEnding::Failed) return {};
    FinishedRun run;
    run.lessonKind = drill.lesson.kind;
    // recordsRun is tested first, so a run kept out of the history is Off whatever recordProblem
    // holds.
    run.recording = !drill.recordsRun ? RunRecording::Off
        : recordProblem.empty()       ? RunRecording::Recorded
                                      : RunRecording::Failed;
    if (run.recording == RunRecording::Failed) run.recordError = recordProblem;
    run.lines = record->lines;
    run.accuracy = record->accuracy;
    run.wordsPerMinute = record->wordsPerMinute;
    if (drill.lesson.kind != LessonKind::Course) return afterRunLines(run, drill.passRule, CourseProgress{});
    run.lessonNumber = drill.lesson.number.value_or(0);
    run.lessonName = drill.lesson.name;
    // A copy of the progress from before this run; countRun below changes only the copy.
    CourseProgress progress = drill.courseProgress.value_or(CourseProgress{});
    const auto mark = std::find_if(progress.marks.begin(), progress.marks.end(),
                                   [&](const LessonMark& each) { return each.number == run.lessonNumber; });
    if (mark != progress.marks.end()) run.lessonLines = mark->lineCount;
    // Only a recorded run is counted, so the progress shown does not run ahead of the history.
    if (run.recording == RunRecording::Recorded)
        countRun(progress, {run.lessonNumber, run.lines, run.accuracy, run.wordsPerMinute}, drill.passRule);
    return afterRunLines(run, drill.passRule, progress);
}

}  // namespace

std::vector<std::string> linesAfterRun(const DrillRun& drill, const std::optional<RunToStore>& record,
                                       TerminalEnding ending, std::string_view recordProblem) {
    std::vector<std::string> lines = learningPathLines(drill, record, ending, recordProblem);
    // A missing record gave empty lines, so past this return record holds a value.
    if (lines.empty() || !drill.recordsRun || !recordProblem.empty()) return lines;
    const std::optional<std::vector<LineRecord>> runLines = recordedLines(record->lineRecords);
    return withSlipLines(std::move(lines), drill.lesson.kind, runLines.value_or(std::vector<LineRecord>{}),
                         drill.drilledKeys);
}

std::vector<std::string> withSlipLines(std::vector<std::string> lines, LessonKind kind,
                                       const std::vector<LineRecord>& runLines, std::string_view drilledKeys) {
    if (lines.empty() || runLines.empty()) return lines;
    const RunReview review = reviewRun(runLines);
    if (kind == LessonKind::Course) {
        if (lines.size() < 2) return lines;
        const std::int64_t slips = review.counts.slips.total();
        if (slips == 0) return lines;
        const std::string count = slips == 1 ? "1 slip" : std::to_string(slips) + " slips";
        // With 3 slips the addition is 27 characters, so a second line of 40 becomes 67. If the
        // whole does not fit, the line stays as it was rather than being cut.
        const std::string joined = lines[1] + "; " + count + ": keylark --review";
        if (static_cast<int>(joined.size()) <= afterRunColumns) lines[1] = joined;
        return lines;
    }
    std::vector<std::string> shown{slipSentence(review)};
    if (!drilledKeys.empty()) {
        std::string keys = "Keys drilled:";
        // A blank would be invisible here, so it is spelled out: "be " gives "Keys drilled: b e
        // space".
        for (char key : drilledKeys)
            keys += std::string(" ") + (key == ' ' ? std::string("space") : std::string(1, key));
        shown.push_back(std::move(keys));
    }
    for (std::string& line : lines) shown.push_back(std::move(line));
    // The slip sentence comes first and is kept. With drilled keys only the first of the incoming
    // lines still fits; without them, the first two do.
    if (shown.size() > 3) shown.resize(3);
    for (std::string& line : shown)
        if (static_cast<int>(line.size()) > afterRunColumns) line.resize(static_cast<std::size_t>(afterRunColumns));
    return shown;
}

}  // namespace keylark
