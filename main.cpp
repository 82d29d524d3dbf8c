// keylark: a touch-typing drill for the text terminal. The command line is
// read and checked before the terminal is touched; then the real platform
// runs the drill. Everything else lives in the libraries.
#include <cstdio>

#include "drill/launch.hpp"
#include "platform/file_platform.hpp"
#include "platform/progress_command.hpp"
#include "platform/terminal_platform.hpp"

int main(int argc, char** argv) {
    using namespace keylark;
    CommandLine line = parseCommandLine(argc, argv);
    // The progress report needs neither the terminal nor the lessons.
    if (line.ok() && line.action == CommandAction::Stats) return printStats(line.statsFormat);
    // The weak-key lesson is made in a temporary file, drilled as any lesson
    // file, and removed when main returns.
    WeakLessonPlan weak = line.ok() && line.weakKeys ? planWeakLesson(line.seed, driveFolder('d')) : WeakLessonPlan{};
    if (line.ok() && line.weakKeys) {
        std::fputs(weak.standardOutput.c_str(), stdout);
        std::fputs(weak.standardError.c_str(), stderr);
        if (weak.lesson.path().empty()) return weak.exitStatus;
        line.lessonFile = weak.lesson.path();
    }
    Platform files;
    installFilePlatform(files);
    LaunchPlan plan = planLaunch(line, files, driveFolder('d'));
    std::fputs(plan.standardOutput.c_str(), stdout);
    std::fputs(plan.standardError.c_str(), stderr);
    if (!plan.runsDrill) return plan.exitStatus;
    return runOnTerminal([&plan](Platform& platform) { return runKeylark(platform, plan.settings, plan.lessonPath); });
}
