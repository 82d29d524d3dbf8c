#include "commands/commands.hpp"

#include "commands/course_path.hpp"
#include "commands/launch.hpp"
#include "commands/own_text.hpp"
#include "commands/progress_command.hpp"
#include "commands/review_command.hpp"
#include "console/problem_line.hpp"

namespace keylark {

namespace {

// The weak-key lesson comes as a file of its own, but the history names it
// for what it drills.
const LessonIdentity weakLessonIdentity{LessonKind::Weak, std::nullopt, "weak keys"};

// The learning path of a command line in a world: the pass rule in effect
// and the history's runs of the course.
LearningPath learningPath(const CommandLine& line, World& world) {
    LearningPath path;
    // The settings file joins here once it is read: until then its choices
    // are none.
    path.rule = passRuleInEffect(line, SettingChoices{});
    if (world.history.noPlace.empty()) path.readRuns = world.history.readCourseRuns;
    path.utf8 = reportStyleFor(world.output).utf8;
    return path;
}

// The drill of a lesson made for this run: of the weakest keys, or of the
// keys named with --keys.
Answer madeLessonDrill(const CommandLine& line, World& world) {
    const LearningPath path = learningPath(line, world);
    const std::string courseKeys = courseKeysTaught(world.files, world.bundledFolder, path);
    const LessonWords words = lessonWords(world);
    WeakLessonPlan plan = line.namedKeys ? planNamedKeysLesson(world, *line.namedKeys, words, courseKeys, line.seed)
                                         : planWeakLesson(world, words, courseKeys, line.seed);
    if (plan.lesson.path().empty()) {
        Answer answer;
        answer.standardOutput = std::move(plan.standardOutput);
        answer.standardError = std::move(plan.standardError);
        answer.exitStatus = plan.exitStatus;
        return answer;
    }
    const LessonIdentity identity = line.namedKeys
        ? LessonIdentity{LessonKind::Weak, std::nullopt, "keys " + *line.namedKeys}
        : weakLessonIdentity;
    Answer answer = planLaunch(line, world.files, world.bundledFolder, MadeLesson{plan.lesson.path(), identity});
    if (answer.drill) {
        answer.drill->madeLesson = std::move(plan.lesson);
        answer.drill->drilledKeys = std::move(plan.keys);
    }
    return answer;
}

}  // namespace

Answer runCommand(const CommandLine& line, World& world) {
    if (line.ok() && line.action == CommandAction::Review)
        return printReview(world, line.reviewRun, line.statsFormat == ExportFormat::Json);
    // The progress report needs neither the terminal nor the lessons.
    if (line.ok() && line.action == CommandAction::Stats) {
        if (line.statsFormat) return printStats(world, line.statsFormat);
        return printStats(world, readCoursePath(world.files, world.bundledFolder, learningPath(line, world)));
    }
    Answer answer = line.ok() && (line.weakKeys || line.namedKeys)
        ? madeLessonDrill(line, world)
        : planLaunch(line, world.files, world.bundledFolder, std::nullopt, learningPath(line, world));
    answer = withOwnText(std::move(answer), world);
    if (answer.drill && answer.drill->lesson.kind == LessonKind::File) {
        const std::string absolute = world.host.absolutePath(answer.drill->lesson.name);
        if (!absolute.empty()) answer.drill->lesson.name = absolute;
    }
    return answer;
}

Answer recordDrillRun(const DrillRun& drill, std::optional<RunToStore> record, TerminalEnding ending,
                      HistoryAccess& history) {
    if (!drill.recordsRun || !record || ending == TerminalEnding::Failed) return {};
    if (ending == TerminalEnding::LostTerminal) record->ending = RunEnding::LostTerminal;
    if (ending == TerminalEnding::Signal) record->ending = RunEnding::Signal;
    if (drill.lessonHash) record->lessonHash = *drill.lessonHash;
    const std::string problem = history.noPlace.empty() ? history.recordRun(*record) : history.noPlace;
    Answer answer;
    if (!problem.empty()) answer.standardError = problemLine(std::string(notRecordedWords) + problem);
    // Only the farewell screen leaves a final panel to write under.
    if (record->ending == RunEnding::Farewell)
        answer.linesAfterFinalScreen = linesAfterRun(drill, record, ending, answer);
    return answer;
}

}  // namespace keylark
