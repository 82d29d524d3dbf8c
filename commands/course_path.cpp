#include "commands/course_path.hpp"

#include <algorithm>

namespace keylark {

PassRule passRuleInEffect(const CommandLine& line, const SettingChoices& fileChoices) {
    if (line.passRule) return *line.passRule;
    if (fileChoices.pass) return *fileChoices.pass;
    return PassRule{};
}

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

// The history's reason in what recordDrillRun answered, "PATH: reason".
std::string recordProblem(const Answer& recorded) {
    const std::string& text = recorded.standardError;
    const std::size_t at = text.find(notRecordedWords);
    std::string reason = at == std::string::npos ? text : text.substr(at + notRecordedWords.size());
    while (!reason.empty() && reason.back() == '\n') reason.pop_back();
    return reason;
}

}  // namespace

std::vector<std::string> linesAfterRun(const DrillRun& drill, const std::optional<RunToStore>& record,
                                       TerminalEnding ending, const Answer& recorded) {
    if (!record || ending == TerminalEnding::Failed) return {};
    FinishedRun run;
    run.lessonKind = drill.lesson.kind;
    run.recording = !drill.recordsRun    ? RunRecording::Off
        : recorded.standardError.empty() ? RunRecording::Recorded
                                         : RunRecording::Failed;
    if (run.recording == RunRecording::Failed) run.recordError = recordProblem(recorded);
    run.lines = record->lines;
    run.accuracy = record->accuracy;
    run.wordsPerMinute = record->wordsPerMinute;
    if (drill.lesson.kind != LessonKind::Course) return afterRunLines(run, drill.passRule, CourseProgress{});
    run.lessonNumber = drill.lesson.number.value_or(0);
    run.lessonName = drill.lesson.name;
    CourseProgress progress = drill.courseProgress.value_or(CourseProgress{});
    const auto mark = std::find_if(progress.marks.begin(), progress.marks.end(),
                                   [&](const LessonMark& each) { return each.number == run.lessonNumber; });
    if (mark != progress.marks.end()) run.lessonLines = mark->lineCount;
    if (run.recording == RunRecording::Recorded)
        countRun(progress, {run.lessonNumber, run.lines, run.accuracy, run.wordsPerMinute}, drill.passRule);
    return afterRunLines(run, drill.passRule, progress);
}

}  // namespace keylark
