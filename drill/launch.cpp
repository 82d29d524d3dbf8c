#include "drill/launch.hpp"

#include "drill/lesson_file.hpp"

namespace keylark {

namespace {

LaunchPlan printing(std::string text, int exitStatus = 0) {
    LaunchPlan plan;
    plan.exitStatus = exitStatus;
    (exitStatus == 0 ? plan.standardOutput : plan.standardError) = std::move(text);
    return plan;
}

// One line on standard error naming the file and what is wrong with it.
LaunchPlan fileProblem(std::string_view path, std::string_view problem) {
    return printing(std::string(programName) + ": " + std::string(path) + ": " + std::string(problem) + "\n",
                    fileErrorStatus);
}

// The drill of a file, once it is seen to hold a line to drill.
LaunchPlan drillOf(const CommandLine& line, Platform& files, const std::optional<std::string>& path) {
    if (path) {
        Console console(files);
        LessonFileSurvey survey = surveyLessonFile(console, *path, 1);
        if (!survey.problem.empty()) return fileProblem(*path, survey.problem);
    }
    LaunchPlan plan;
    plan.runsDrill = true;
    plan.settings.errorBeepOff = plan.settings.errorBeepOff || line.noBeep;
    plan.lessonPath = path;
    return plan;
}

}  // namespace

LaunchPlan planLaunch(const CommandLine& line, Platform& files, const std::optional<std::string>& bundledFolder) {
    if (!line.ok()) return printing(usageErrorText(line.error), usageErrorStatus);
    switch (line.action) {
    case CommandAction::Help: return printing(usageText());
    case CommandAction::Version: return printing(versionText());
    case CommandAction::List: break;
    case CommandAction::Drill: break;
    }
    (void)bundledFolder;
    return drillOf(line, files, line.lessonFile);
}

}  // namespace keylark
