#include "commands/commands.hpp"

#include "commands/launch.hpp"
#include "commands/progress_command.hpp"
#include "console/problem_line.hpp"

namespace keylark {

namespace {

// The weak-key lesson comes as a file of its own, but the history names it
// for what it drills.
const LessonIdentity weakLessonIdentity{LessonKind::Weak, std::nullopt, "weak keys"};

Answer weakLessonDrill(const CommandLine& line, World& world) {
    WeakLessonPlan plan = planWeakLesson(world, line.seed);
    if (plan.lesson.path().empty()) {
        Answer answer{std::move(plan.standardOutput), std::move(plan.standardError), plan.exitStatus, std::nullopt};
        return answer;
    }
    Answer answer = planLaunch(line, world.files, world.bundledFolder,
                               MadeLesson{plan.lesson.path(), weakLessonIdentity});
    if (answer.drill) answer.drill->madeLesson = std::move(plan.lesson);
    return answer;
}

}  // namespace

Answer runCommand(const CommandLine& line, World& world) {
    // The progress report needs neither the terminal nor the lessons.
    if (line.ok() && line.action == CommandAction::Stats) return printStats(world, line.statsFormat);
    Answer answer = line.ok() && line.weakKeys ? weakLessonDrill(line, world)
                                               : planLaunch(line, world.files, world.bundledFolder);
    if (answer.drill && answer.drill->lesson.kind == LessonKind::File) {
        const std::string absolute = world.host.absolutePath(answer.drill->lesson.name);
        if (!absolute.empty()) answer.drill->lesson.name = absolute;
    }
    return answer;
}

Answer recordDrillRun(const DrillRun& drill, std::optional<RunRecord> record, TerminalEnding ending,
                      HistoryAccess& history) {
    if (!drill.recordsRun || !record || ending == TerminalEnding::Failed) return {};
    if (ending == TerminalEnding::LostTerminal) record->ending = RunEnding::LostTerminal;
    if (ending == TerminalEnding::Signal) record->ending = RunEnding::Signal;
    const std::string problem = history.noPlace.empty() ? history.recordRun(*record) : history.noPlace;
    Answer answer;
    if (!problem.empty()) answer.standardError = problemLine("this run was not recorded: " + problem);
    return answer;
}

}  // namespace keylark
