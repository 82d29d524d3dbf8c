#include "drill/driver.hpp"

#include "drill/diagnostics.hpp"
#include "drill/drill_clock.hpp"
#include "drill/key_reader.hpp"
#include "drill/lesson_file.hpp"
#include "drill/line_drill.hpp"
#include "drill/quit_screen.hpp"
#include "drill/start_up_screen.hpp"
#include "progress/run_lines.hpp"

namespace keylark {

namespace {

// From the start-up screen to the endless loop over lesson lines. Leaves only
// by ESC (QuitRequest), the missing-lesson report or a fatal error.
[[noreturn]] void runDrill(Console& console, DrillState& state) {
    drawStartUpScreen(console, state);
    findLessonFiles(console, state.lesson);
    writeText(console.screen, "", true);
    writeText(console.screen, "", true);
    beginPrompt(console, state);
    // The lesson is named for the history before the drill clock starts, so
    // that its reading is no part of the drilling time; it reads little even
    // of a file of gigabytes.
    state.runLog.record.lessonHash = lessonFileHash(console, state.lesson);
    state.drillStarted = true;
    drawInstruction(console, state);
    startDrillClock(console, state);
    logDrillStart(state.runLog, console.devices.clock.localTime(), console.devices.clock.monotonicMicros());
    showStart(console, state);
    openLessonFile(console, state.lesson);
    for (;;) drillLine(console, state, nextLessonLine(console, state.lesson));
}

void nameLesson(RunLog& log, const LessonIdentity& lesson) {
    log.record.lessonKind = lesson.kind;
    log.record.lessonNumber = lesson.number;
    log.record.lessonName = lesson.name;
}

// What the history keeps of the run as it ends now, with its ending: the
// farewell, or the fatal stop; none when no key was judged. The counters are the panel's; the
// accuracy and the words per minute are the values it last showed (a words
// per minute of 10,000 or more at its true figure, not the 9999.99 shown),
// and until the first line ends it shows the start-up screen's 100.00 %.
// The per-key counts are those of the lines aligned with the keys typed.
std::optional<RunToStore> recordOfRun(Console& console, DrillState& state) {
    RunLog& log = state.runLog;
    if (!log.began || state.keystrokes == 0) return std::nullopt;
    RunToStore record = log.record;
    record.ending = log.failed ? RunEnding::Fatal : RunEnding::Farewell;
    record.endedAt = console.devices.clock.localTime();
    record.drillSeconds = static_cast<double>(drillMicros(log, console.devices.clock.monotonicMicros())) / 1e6;
    record.keystrokes = static_cast<std::int64_t>(state.keystrokes);
    record.errors = static_cast<std::int64_t>(state.errors);
    record.accuracy = record.lines > 0 ? state.accuracy : 100.0f;
    record.wordsPerMinute = state.wordsPerMinute;
    recordRunLines(record, endRunLines(log));
    return record;
}

}  // namespace

int runKeylark(Devices& devices, const DrillSettings& settings, const std::optional<std::string>& lessonPath) {
    std::optional<RunToStore> record;
    return runKeylark(devices, settings, lessonPath, lessonIdentity(lessonPath), record);
}

int runKeylark(Devices& devices, const DrillSettings& settings, const std::optional<std::string>& lessonPath,
               const LessonIdentity& lesson, std::optional<RunToStore>& record) {
    Console console(devices);
    DrillState state;
    state.settings = settings;
    state.colors = drillColors(settings);
    state.lesson.chosenPath = lessonPath;
    nameLesson(state.runLog, lesson);
    try {
        try {
            startConsole(console);
            try {
                runDrill(console, state);
            } catch (const QuitRequest&) {
                logDrillEnd(state.runLog, console.devices.clock.monotonicMicros());
            }
            // ESC on the quit screen starts it over; each run replaces the
            // last, so nothing piles up however often it comes.
            for (;;) {
                try {
                    runQuitScreen(console, state);
                } catch (const QuitRequest&) {}
            }
        } catch (const FatalError& error) {
            state.runLog.failed = true;
            logDrillEnd(state.runLog, console.devices.clock.monotonicMicros());
            fatalStop(console, error.what());
        }
    } catch (const ProgramEnd& end) {
        record = recordOfRun(console, state);
        return end.exitStatus;
    } catch (...) {
        record = recordOfRun(console, state);
        throw;
    }
}

}  // namespace keylark
