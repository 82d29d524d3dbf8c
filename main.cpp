// keylark: a touch-typing drill for the text terminal. The command line is
// read and answered before the terminal is touched; the drill, when that is
// the answer, runs on the real terminal, and once the terminal is put back
// the run goes into the history. Everything else lives in the libraries.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "commands/commands.hpp"
#include "drill/driver.hpp"
#include "drill/screen_places.hpp"
#include "console/problem_line.hpp"
#include "platform/terminal_session.hpp"
#include "real_world.hpp"

namespace {

using namespace keylark;

// Prints what a command answers. An answer that cannot be written (a full
// disk, a closed pipe) is a failure, not a success: one line on standard
// error and status 1.
int printAnswer(const Answer& answer) {
    std::fputs(answer.standardOutput.c_str(), stdout);
    std::fputs(answer.standardError.c_str(), stderr);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fputs(problemLine("write error", std::strerror(errno)).c_str(), stderr);
        return 1;
    }
    return answer.exitStatus;
}

}  // namespace

int main(int argc, char** argv) {
    const CommandLine line = parseCommandLine(argc, argv);
    World world = realWorld();
    Answer answer = runCommand(line, world);
    const int status = printAnswer(answer);
    if (!answer.drill || status != answer.exitStatus) return status;
    DrillRun& drill = *answer.drill;
    std::optional<RunToStore> record;
    TerminalRun run = runProgramOnTerminal([&drill, &record](Devices& devices) {
        return runKeylark(devices, drill.settings, drill.lessonPath, drill.lesson, record);
    });
    // What is said after the end goes below the final panel, never over it;
    // standard error keeps the problems when it is not on the screen.
    const Answer ending = recordDrillRun(drill, record, run.ending, world.history);
    const bool shown = showLinesAfterFinalScreen(run, ending.linesAfterFinalScreen, belowFinalPanelRow);
    if (!shown || ending.linesAfterFinalScreen.empty() || !standardErrorIsRunTerminal())
        std::fputs(ending.standardError.c_str(), stderr);
    // The lesson goes before a signal that ended the run ends the process.
    drill.madeLesson = TemporaryLesson();
    finishTerminalRun(run);
    return run.exitStatus;
}
