// The drill's settings, its one record of run state, and the top-level flow.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "console/console.hpp"
#include "console/number_text.hpp"
#include "drill/lesson_file.hpp"
#include "drill/run_log.hpp"
#include "drill/status_panel.hpp"
#include "progress/run_record.hpp"

namespace keylark {

// Fixed at build time, but for errorBeepOff, which the command line's
// --no-beep can switch on.
struct DrillSettings {
    int normalForeground = 7;
    int normalBackground = 0;
    int brightOffset = 8;
    int blinkOffset = 16;
    bool showDiagnostics = false;
    bool errorBeepOff = false;
    bool keyNotesOff = true;
};

inline constexpr DrillSettings drillSettings{};

// The five colour pairs, always derived from the four colour settings.
struct DrillColors {
    ColorPair normalColors;
    ColorPair reverseColors;
    ColorPair brightColors;
    ColorPair blinkingReverseColors;
    ColorPair blinkingBrightColors;
};

constexpr DrillColors drillColors(const DrillSettings& s) {
    return {
        {s.normalForeground, s.normalBackground},
        {s.normalBackground, s.normalForeground},
        {s.normalForeground + s.brightOffset, s.normalBackground},
        {s.blinkOffset + s.normalBackground, s.normalForeground},
        {s.normalForeground + s.brightOffset + s.blinkOffset, s.normalBackground},
    };
}

// Fixed texts used by several parts of the drill.
inline constexpr std::string_view enterGlyph = "\x11\xC4\xD9";
inline constexpr std::string_view escText = "ESC";
inline constexpr std::string_view f1Text = "F1";
inline constexpr char cursorMark = '_';

// The run's one state record, zeroed at start and owned by the driver.
struct DrillState {
    DrillSettings settings = drillSettings;
    DrillColors colors = drillColors(drillSettings);

    KeyText key;
    bool drillStarted = false;

    // Drill clock.
    ClockTime start;
    ClockTime pauseStart;
    ClockTime pauseEnd;
    ClockTime pauseLength;
    ClockTime now;
    float elapsedSeconds = 0;
    float elapsedMinutes = 0;
    float accuracy = 0;
    float wordsPerMinute = 0;

    // Counters for the whole run.
    float keystrokes = 0;
    float errors = 0;
    float words = 0;

    int promptRow = 0;
    PanelWidths panelWidths = startingPanelWidths;

    // Lesson file.
    std::array<std::string, 2> lessonNames{"keylrk.dta  ", ""};
    int lastLessonIndex = 0;
    std::array<std::string, 2> lessonPaths;
    // A file chosen by its host path, drilled instead of searching the
    // table's names on the drives.
    std::optional<std::string> chosenLessonPath;
    bool lessonMissing = false;
    LessonReader lesson;

    // The line being drilled.
    std::string currentLine;
    float position = 0;
    float column = 0;
    bool inWord = false;
    std::string expected;

    // What the history keeps of the run, gathered as it goes.
    RunLog runLog;
};

// Thrown by the key reader when ESC is pressed: every wait and its callers are
// abandoned, and the driver runs the quit screen.
struct QuitRequest {};

// Runs the whole program on a platform and returns the exit status. With a
// lesson path the run drills that file instead of searching the drives for
// the lesson; it should have been surveyed first (surveyLessonFile).
int runKeylark(Platform& platform, const DrillSettings& settings = drillSettings,
               const std::optional<std::string>& lessonPath = std::nullopt);
// The same, leaving in record what the history keeps of the run, with the
// lesson under the given name, as control leaves the drill however it
// leaves: an exception of the platform (the terminal gone, a signal) passes
// on through with the record made. Its ending says farewell; the caller
// knows better when the drill did not return. No record is made of a run
// without a judged key, nor of one ended by the fatal stop.
int runKeylark(Platform& platform, const DrillSettings& settings, const std::optional<std::string>& lessonPath,
               const LessonIdentity& lesson, std::optional<RunRecord>& record);

}  // namespace keylark
