#include "drill/driver.hpp"

#include "drill/diagnostics.hpp"
#include "drill/drill_clock.hpp"
#include "drill/key_reader.hpp"
#include "drill/lesson_file.hpp"
#include "drill/line_drill.hpp"
#include "drill/quit_screen.hpp"
#include "drill/start_up_screen.hpp"

namespace keylark {

namespace {

// From the start-up screen to the endless loop over lesson lines. Leaves only
// by ESC (QuitRequest), the missing-lesson report or a fatal error.
[[noreturn]] void runDrill(Console& console, DrillState& state) {
    drawStartUpScreen(console, state);
    findLessonFiles(console, state);
    writeText(console.screen, "", true);
    writeText(console.screen, "", true);
    beginPrompt(console, state);
    state.drillStarted = true;
    drawInstruction(console, state);
    startDrillClock(console, state);
    showStart(console, state);
    openLessonFile(console, state);
    for (;;) drillLine(console, state, nextLessonLine(console, state));
}

}  // namespace

int runKeylark(Platform& platform, const DrillSettings& settings, const std::optional<std::string>& lessonPath) {
    Console console(platform);
    DrillState state;
    state.settings = settings;
    state.colors = drillColors(settings);
    state.chosenLessonPath = lessonPath;
    try {
        try {
            startConsole(console);
            try {
                runDrill(console, state);
            } catch (const QuitRequest&) {
            }
            // ESC on the quit screen starts it over; each run replaces the
            // last, so nothing piles up however often it comes.
            for (;;) {
                try {
                    runQuitScreen(console, state);
                } catch (const QuitRequest&) {
                }
            }
        } catch (const FatalError& error) {
            fatalStop(console, error.what());
        }
    } catch (const ProgramEnd& end) {
        return end.exitStatus;
    }
}

}  // namespace keylark
