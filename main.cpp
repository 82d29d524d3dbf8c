// keylark: a touch-typing drill for the text terminal. The command line is
// read and checked before the terminal is touched; then the real platform
// runs the drill, and once the terminal is put back the run goes into the
// history. Everything else lives in the libraries.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "drill/launch.hpp"
#include "platform/file_platform.hpp"
#include "platform/history_store.hpp"
#include "platform/progress_command.hpp"
#include "platform/terminal_platform.hpp"

namespace {

using namespace keylark;

// Writes the run into the history. A run the drill made no record of, or one
// that failed, is not kept; one the history cannot take is one line on
// standard error, and changes nothing else.
void recordInHistory(std::optional<RunRecord>& record, const TerminalRun& run) {
    if (!record || run.ending == TerminalEnding::Failed) return;
    if (run.ending == TerminalEnding::LostTerminal) record->ending = RunEnding::LostTerminal;
    if (run.ending == TerminalEnding::Signal) record->ending = RunEnding::Signal;
    HistoryPath where = historyPath();
    std::string problem = where.ok() ? recordRun(where.path, *record) : where.error;
    if (!problem.empty()) std::fprintf(stderr, "keylark: this run was not recorded: %s\n", problem.c_str());
}

// Prints what a command answers. An answer that cannot be written (a full
// disk, a closed pipe) is a failure, not a success: one line on standard
// error and status 1.
int printAnswer(const std::string& output, const std::string& errors, int status) {
    std::fputs(output.c_str(), stdout);
    std::fputs(errors.c_str(), stderr);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "keylark: write error: %s\n", std::strerror(errno));
        return 1;
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine line = parseCommandLine(argc, argv);
    // The progress report needs neither the terminal nor the lessons.
    if (line.ok() && line.action == CommandAction::Stats) return printStats(line.statsFormat);
    // The weak-key lesson is made in a temporary file and drilled as any
    // lesson file.
    WeakLessonPlan weak = line.ok() && line.weakKeys ? planWeakLesson(line.seed, driveFolder('d')) : WeakLessonPlan{};
    if (line.ok() && line.weakKeys) {
        int status = printAnswer(weak.standardOutput, weak.standardError, weak.exitStatus);
        if (weak.lesson.path().empty() || status != weak.exitStatus) return status;
        line.lessonFile = weak.lesson.path();
    }
    Platform files = filesOnlyPlatform(diskFiles());
    LaunchPlan plan = planLaunch(line, files, driveFolder('d'));
    if (!plan.runsDrill) return printAnswer(plan.standardOutput, plan.standardError, plan.exitStatus);
    // The history names a file by where it is, whatever folder it was
    // named from.
    if (plan.lesson.kind == LessonKind::File) {
        std::error_code ignored;
        std::filesystem::path absolute = std::filesystem::absolute(plan.lesson.name, ignored);
        if (!absolute.empty()) plan.lesson.name = absolute.lexically_normal().string();
    }
    std::fputs(plan.standardError.c_str(), stderr);
    std::optional<RunRecord> record;
    TerminalRun run = runProgramOnTerminal([&plan, &record](Platform& platform) {
        return runKeylark(platform, plan.settings, plan.lessonPath, plan.lesson, record);
    });
    if (plan.recordsRun) recordInHistory(record, run);
    // The lesson goes before a signal that ended the run ends the process.
    weak.lesson = TemporaryLesson();
    finishTerminalRun(run);
    return run.exitStatus;
}
